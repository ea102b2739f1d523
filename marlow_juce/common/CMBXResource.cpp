#include "marlow_juce/common/CMBXResource.h"

#include "platform/XmlReader.h"
#include "resources/EmbeddedResources.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

namespace
{
constexpr int englishLanguage = 1033;

juce::String stringTableEntryText (const juce::XmlElement& e)
{
    for (int i = 0; i < e.getNumAttributes(); ++i)
        if (e.getAttributeName (i).equalsIgnoreCase ("Text"))
            return e.getAttributeValue (i);
    return {};
}
} // namespace

CMBXResource::CMBXResource() : CMBXResource (embeddedFinder (userInterfaceLanguage()), true)
{
}

CMBXResource::CMBXResource (Finder f, bool bytesOutlive) : finder (std::move (f)), embedded (bytesOutlive)
{
    // A missing or broken table is no error: every text then reads as empty.
    strings = loadXml ("LocalizableStrings", "xml");
}

CMBXResource::~CMBXResource() = default;

juce::String CMBXResource::getString (const juce::String& key) const
{
    if (strings == nullptr || key.isEmpty())
        return {};
    // The first entry wins: a few keys appear twice in the tables, with the same text.
    for (auto* child : strings->getChildIterator())
        if (! child->isTextElement() && child->getTagName().equalsIgnoreCase (key))
            return stringTableEntryText (*child);
    return {};
}

std::span<const unsigned char> CMBXResource::findBytes (const juce::String& name, const juce::String& type) const
{
    return finder != nullptr ? finder (name, type) : std::span<const unsigned char> {};
}

int CMBXResource::readResource (const juce::String& name, const juce::String& type, void* destination,
                                int bufferSize, int* totalSize) const
{
    const auto bytes = findBytes (name, type);
    const auto size = static_cast<int> (std::min<size_t> (bytes.size(), static_cast<size_t> (std::numeric_limits<int>::max())));
    if (totalSize != nullptr)
        *totalSize = size > 0 ? size : -1;
    if (size <= 0 || destination == nullptr || bufferSize <= 0)
        return 0;
    const int count = std::min (size, bufferSize);
    std::memcpy (destination, bytes.data(), static_cast<size_t> (count));
    return count;
}

int CMBXResource::readIntoBuffer (const juce::String& name, const juce::String& type)
{
    int size = 0;
    readResource (name, type, nullptr, 0, &size);
    if (size < 1)
        return 0;
    // Grown to the largest resource read so far and kept: the start-up reads hundreds of images.
    if (bufferCapacity < size)
    {
        buffer.free();
        buffer.malloc (static_cast<size_t> (size));
        bufferCapacity = size;
    }
    return readResource (name, type, buffer.get(), size);
}

std::unique_ptr<juce::XmlElement> CMBXResource::loadXml (const juce::String& name, const juce::String& type)
{
    const int size = readIntoBuffer (name, type);
    if (size <= 0)
        return nullptr;
    // The text ends at the first zero byte, as the resource compiler's terminated blocks did.
    const auto* start = buffer.get();
    const auto* zero = static_cast<const char*> (std::memchr (start, 0, static_cast<size_t> (size)));
    const auto length = zero != nullptr ? static_cast<size_t> (zero - start) : static_cast<size_t> (size);
    const auto text = juce::String::fromUTF8 (start, static_cast<int> (length));
    if (text.isEmpty())
        return nullptr;
    return plektra::platform::xml::parseText (text);
}

int CMBXResource::languageIdForLocale (const juce::String& localeName)
{
    const auto code = localeName.trim().upToFirstOccurrenceOf ("_", false, false)
                          .upToFirstOccurrenceOf (".", false, false)
                          .upToFirstOccurrenceOf ("@", false, false)
                          .upToFirstOccurrenceOf ("-", false, false)
                          .toLowerCase();
    if (code == "de")
        return 1031;
    if (code == "en")
        return 1033;
    if (code == "fr")
        return 1036;
    if (code == "ja")
        return 1041;
    if (code == "es")
        return 3082;
    return 0;
}

int CMBXResource::userInterfaceLanguage()
{
    // The first variable that is set decides, as for the C library's message catalogues; LANGUAGE
    // is a list of preferences, tried in order.
    for (const char* variable : { "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG" })
    {
        const char* value = std::getenv (variable);
        if (value == nullptr || *value == 0)
            continue;
        if (std::strcmp (variable, "LANGUAGE") == 0)
        {
            for (const auto& entry : juce::StringArray::fromTokens (value, ":", ""))
                if (const int id = languageIdForLocale (entry); id != 0)
                    return id;
            return englishLanguage;
        }
        const int id = languageIdForLocale (value);
        return id != 0 ? id : englishLanguage;
    }
    return englishLanguage;
}

CMBXResource::Finder CMBXResource::embeddedFinder (int language)
{
    return [language] (const juce::String& name, const juce::String& type) -> std::span<const unsigned char> {
        // A language whose table is not embedded falls back to English inside find().
        return plektra::resources::find (std::string_view (name.toRawUTF8()), std::string_view (type.toRawUTF8()),
                                         language)
            .bytes;
    };
}
