#include "common/import/CPKItunesLibraryImporter.h"

#include "platform/XmlReader.h"

#include <set>

namespace
{
int hexValue (juce::juce_wchar c)
{
    if (c >= '0' && c <= '9')
        return static_cast<int> (c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<int> (c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<int> (c - 'A' + 10);
    return -1;
}

// The element after the "key" child whose text is `key`, in a property-list dictionary.
const juce::XmlElement* valueOf (const juce::XmlElement& dict, const juce::String& key)
{
    for (auto* child = dict.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        if (child->hasTagName ("key") && child->getAllSubText() == key)
            return child->getNextElement();
    return nullptr;
}
} // namespace

juce::String CPKItunesLibraryImporter::locationToPath (const juce::String& location)
{
    juce::String rest;
    if (location.startsWithIgnoreCase ("file://localhost/"))
        rest = location.substring (16);
    else if (location.startsWithIgnoreCase ("file:///"))
        rest = location.substring (7);
    else
        return {}; // another scheme, or a file on another host: nothing of this machine
    const auto utf8 = rest.toStdString();
    std::string bytes;
    for (size_t i = 0; i < utf8.size(); ++i)
    {
        if (utf8[i] == '%' && i + 2 < utf8.size() && hexValue (utf8[i + 1]) >= 0 && hexValue (utf8[i + 2]) >= 0)
        {
            bytes.push_back (static_cast<char> (hexValue (utf8[i + 1]) * 16 + hexValue (utf8[i + 2])));
            i += 2;
        }
        else
            bytes.push_back (utf8[i]);
    }
    // A zero byte would cut the path short of what the export names.
    if (bytes.find ('\0') != std::string::npos)
        return {};
    // "/C:/Music/x.mp3" is a Windows drive; "//server/share" keeps its double slash.
    auto path = juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size()));
    if (path.length() >= 3 && path[0] == '/' && juce::CharacterFunctions::isLetter (path[1]) && path[2] == ':')
        path = path.substring (1);
    if (path.isEmpty() || path == "/")
        return {};
    return path;
}

CPKItunesLibraryImporter::Collected CPKItunesLibraryImporter::readExport (const juce::File& file, const juce::String& playlist)
{
    Collected result;
    if (! file.existsAsFile())
        return result;
    // Through the checked reader: JUCE's own file parser follows a DOCTYPE's SYSTEM name, and an
    // export naming /dev/zero or a pipe there would hold the import thread for ever.
    auto root = plektra::platform::xml::parseFile (file);
    auto* top = root != nullptr ? root->getFirstChildElement() : nullptr;
    const auto* tracks = top != nullptr ? valueOf (*top, "Tracks") : nullptr;
    if (tracks == nullptr)
        return result;

    std::set<juce::String> wanted;
    if (const auto* playlists = valueOf (*top, "Playlists"))
        for (auto* list : playlists->getChildWithTagNameIterator ("dict"))
        {
            const auto* name = valueOf (*list, "Name");
            if (name == nullptr || name->getAllSubText() != playlist)
                continue;
            result.playlistFound = true;
            if (const auto* items = valueOf (*list, "Playlist Items"))
                for (auto* entry : items->getChildWithTagNameIterator ("dict"))
                    if (const auto* id = valueOf (*entry, "Track ID"))
                        wanted.insert (id->getAllSubText().trim());
        }

    for (auto* track : tracks->getChildWithTagNameIterator ("dict"))
    {
        if (result.playlistFound)
        {
            const auto* id = valueOf (*track, "Track ID");
            if (id == nullptr || wanted.count (id->getAllSubText().trim()) == 0)
                continue;
        }
        const auto* location = valueOf (*track, "Location");
        if (location == nullptr)
            continue;
        const auto path = locationToPath (location->getAllSubText());
        if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        {
            ++result.rejectedLocations;
            continue;
        }
        const juce::File f (path);
        if (f.existsAsFile())
            result.files.add (f);
        else
            ++result.missingFiles;
    }
    return result;
}

