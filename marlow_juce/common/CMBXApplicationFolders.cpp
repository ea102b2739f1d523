/*
 * Builds the program's folder paths, finds manuals, picks free file names and sorts files into
 * music, effect and Sieve kinds. Classification has two depths: isImportableExtension goes by the
 * extension alone, while detectFileKind may go on to the content, through the installed detector
 * or the root element of an XML file. Both take the extension from extensionOfPath, so they agree
 * on what counts as one. The detector pointer is the only state that changes here; while it is
 * null the probing step is skipped, so a kind that depends on it is found only after
 * setAudioFileTypeDetector has run.
 */
#include "marlow_juce/common/CMBXApplicationFolders.h"

#include "marlow_juce/common/CMBXResource.h"
#include "platform/XmlReader.h"

#include <atomic>
#include <filesystem>
#include <string>

namespace
{
// These two become folder levels in each path built below; changing either makes the program look
// elsewhere for files already stored.
const char* const brandCompany = "ALDOR";
const char* const brandProduct = "Plektra";

// In the order the file choosers list them.
const char* const musicExtensions[] = { ".aif", ".aiff", ".wav", ".wave", ".mp3", ".m4a", ".wma",
                                         ".flac", ".ogg", ".oga", ".opus", ".dsf", ".dff" };

std::atomic<AudioFileTypeDetector> audioFileTypeDetector { nullptr };

std::filesystem::path toFsPath (const juce::String& text)
{
    return std::filesystem::path (text.toStdString());
}

// The extension with its dot, as juce::File gives it, but for any path text (relative ones too).
juce::String extensionOfPath (const juce::String& path)
{
    // The folder part goes first, so a dot in a folder name is not taken for an extension:
    // "/a/b.c/song" gives the empty text, "/a/b.c/song.wav" gives ".wav".
    const auto name = path.fromLastOccurrenceOf ("/", false, false);
    const int dot = name.lastIndexOfChar ('.');
    return dot >= 0 ? name.substring (dot) : juce::String();
}

bool isMusicExtension (const juce::String& extension)
{
    for (const char* e : musicExtensions)
        if (extension.equalsIgnoreCase (e))
            return true;
    return false;
}

bool isImportableExtension (const juce::String& extension, const juce::String& libraryType)
{
    const bool untyped = libraryType.isEmpty();
    if ((untyped || libraryType == "Music") && isMusicExtension (extension))
        return true;
    if ((untyped || libraryType == "Effect" || libraryType == "EffectEx") && extension.equalsIgnoreCase (".pkq"))
        return true;
    if ((untyped || libraryType == "Sieve" || libraryType == "Sieve_200") && extension.equalsIgnoreCase (".sieve"))
        return true;
    // An ".xml" file passes only when no library type is given, since its kind stands in its
    // content, which is not read here.
    return untyped && extension.equalsIgnoreCase (".xml");
}

juce::String kindOfProgramXml (const juce::File& file)
{
    auto root = plektra::platform::xml::parseFile (file);
    if (root == nullptr)
        return {};
    for (int i = 0; i < root->getNumAttributes(); ++i)
    {
        // The first attribute whose name matches, ignoring case, decides: an unknown value there
        // gives the empty kind, and later attributes are not tried.
        if (! root->getAttributeName (i).equalsIgnoreCase ("Type"))
            continue;
        const auto type = root->getAttributeValue (i);
        if (type.equalsIgnoreCase (fileKindEffect))
            return fileKindEffect;
        if (type.equalsIgnoreCase (fileKindSieve))
            return fileKindSieve;
        return {};
    }
    return {};
}

int hexDigitValue (char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // A negative result marks a character that is no hexadecimal digit; localhostFileUrlToPath
    // relies on it to leave malformed escapes alone.
    return -1;
}

bool isDriveLocation (const juce::String& path)
{
    // The length test must stay first: it guarantees that both indexed characters exist.
    return path.length() >= 2 && juce::CharacterFunctions::isLetter (path[0]) && path[1] == ':';
}
} // namespace

juce::String getManualsFolder()
{
    return CMBXResource::getApplicationDataFolder (false, true, brandCompany, brandProduct) + "/Manuals";
}

juce::File findManual (const juce::String& fileName, const juce::File& programFolder)
{
    const auto programs = programFolder != juce::File()
                              ? programFolder
                              : juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    const juce::File folders[] = { juce::File (getManualsFolder()),
                                   programs.getChildFile ("../share/plektra/Manuals"),
                                   programs.getChildFile ("../../share/plektra/Manuals") };
    // The asked name comes first and folders are searched inside the name loop, so the asked
    // language in the last folder still beats English in the first. For "Plektra_OM_G" the last
    // "_" is at 10 and the length is 12, so "Plektra_OM_E" is added as second choice.
    juce::StringArray names { fileName };
    // The file names end in the language's letter after the last "_".
    if (const int cut = fileName.lastIndexOfChar ('_'); cut > 0 && fileName.length() == cut + 2 && ! fileName.endsWith ("E"))
        names.add (fileName.substring (0, cut + 1) + "E");
    for (const auto& name : names)
        for (const auto& folder : folders)
            if (const auto file = folder.getChildFile (name + ".pdf"); file.existsAsFile())
                return file;
    return folders[0].getChildFile (fileName + ".pdf");
}

juce::String getRhythmPatternsFolder()
{
    return CMBXResource::getApplicationDataFolder (false, true, brandCompany, brandProduct) + "/Rhythm Patterns";
}

juce::String getMyRippingsFolder (bool create)
{
    // Asked for without creation, so that a false `create` leaves the disk alone; otherwise
    // createDirectoryPath makes the missing parent levels together with the last one.
    const auto folder = CMBXResource::getMyMusicFolder (false, brandCompany, brandProduct) + "/My Rippings";
    if (create)
        createDirectoryPath (folder);
    return folder;
}

juce::String getMyRecordingsFolder (bool create)
{
    const auto folder = CMBXResource::getMyMusicFolder (false, brandCompany, brandProduct) + "/My Recordings";
    if (create)
        createDirectoryPath (folder);
    return folder;
}

void createDirectoryPath (const juce::String& path)
{
    if (path.isEmpty())
        return;
    // The overload taking an error code reports file system failures there instead of throwing.
    std::error_code ignored;
    std::filesystem::create_directories (toFsPath (path), ignored);
}

juce::String makeUniqueFileName (const juce::String& folder, const juce::String& baseName,
                                 const juce::String& extension, int firstNumber)
{
    const auto dir = toFsPath (folder);
    // Counting in 64 bits lets the number run past the largest int without overflow. With "Take",
    // ".wav" and 1, an existing "Take1.wav" leads to "Take2.wav".
    for (juce::int64 n = firstNumber;; ++n)
    {
        const auto name = baseName + juce::String (n) + extension;
        std::error_code ec;
        // exists() covers files and folders alike; an unreadable folder counts as free.
        if (! std::filesystem::exists (dir / name.toStdString(), ec))
            return name;
    }
}

juce::String localhostFileUrlToPath (const juce::String& location)
{
    // Undo the URL escapes on the UTF-8 bytes: "+" is a blank, "%hh" a byte.
    const std::string in = location.toStdString();
    std::string bytes;
    bytes.reserve (in.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        const char c = in[i];
        if (c == '+')
            bytes.push_back (' ');
        else if (c == '%' && i + 2 < in.size() && hexDigitValue (in[i + 1]) >= 0 && hexDigitValue (in[i + 2]) >= 0)
        {
            // "%20" gives 2 * 16 + 0 = 32, a blank. Bytes are collected before UTF-8 decoding
            // because one character may be spread over several escapes, as in "%C3%A9". A "%"
            // without two hexadecimal digits after it is copied as it is.
            bytes.push_back (static_cast<char> (hexDigitValue (in[i + 1]) * 16 + hexDigitValue (in[i + 2])));
            i += 2;
        }
        else
            bytes.push_back (c);
    }
    auto path = juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size()));

    const juce::String prefix ("file://localhost/");
    const bool hadPrefix = path.startsWithIgnoreCase (prefix);
    for (int at = path.indexOfIgnoreCase (prefix); at >= 0; at = path.indexOfIgnoreCase (prefix))
        path = path.replaceSection (at, prefix.length(), {});

    // Exports made on Windows name a drive ("C:/..."), which stays as it is; everything else was an
    // absolute path on the exporting machine, a network share keeping its double slash.
    if (hadPrefix && ! isDriveLocation (path))
        path = "/" + path;
    return path;
}

void setAudioFileTypeDetector (AudioFileTypeDetector detector) noexcept
{
    // The release store pairs with the acquire load in the getter, so a thread that sees the
    // pointer also sees what was written before it was installed.
    audioFileTypeDetector.store (detector, std::memory_order_release);
}

AudioFileTypeDetector getAudioFileTypeDetector() noexcept
{
    return audioFileTypeDetector.load (std::memory_order_acquire);
}

juce::String detectFileKind (const juce::File& file)
{
    const auto extension = extensionOfPath (file.getFullPathName());
    if (isMusicExtension (extension))
        return fileKindMusic;
    if (extension.equalsIgnoreCase (".pkq"))
        return fileKindEffect;
    if (extension.equalsIgnoreCase (".sieve"))
        return fileKindSieve;
    // The pointer is loaded once, so the null test and the call use the same detector even if
    // another thread replaces it. Known extensions have returned by now, so their files are never
    // probed.
    if (const auto detector = getAudioFileTypeDetector(); detector != nullptr && detector (file).isNotEmpty())
        return fileKindMusic;
    if (extension.equalsIgnoreCase (".xml"))
        return kindOfProgramXml (file);
    return {};
}

bool isImportableFile (const juce::File& file, const juce::String& libraryType)
{
    return isImportableExtension (extensionOfPath (file.getFullPathName()), libraryType);
}

juce::String songFilePatterns()
{
    juce::StringArray patterns { "*.aif", "*.aiff", "*.wav", "*.wave", "*.mp3", "*.m4a", "*.wma" };
    // These pass through the import rule, so the chooser offers them only while a music library
    // accepts them; the seven above are listed unconditionally.
    for (const char* more : { ".flac", ".ogg", ".oga", ".opus", ".dsf", ".dff" })
        if (isImportableExtension (more, "Music"))
            patterns.addIfNotAlreadyThere ("*" + juce::String (more));
    return patterns.joinIntoString (";");
}

bool isCdImageFile (const juce::File& file)
{
    return extensionOfPath (file.getFullPathName()).equalsIgnoreCase (".cue");
}

bool containsImportableFile (const juce::StringArray& paths, const juce::String& libraryType)
{
    for (const auto& path : paths)
    {
        std::error_code ec;
        // A folder counts for every library type, without a look at what it holds; an error while
        // asking counts as no folder.
        if (std::filesystem::is_directory (toFsPath (path), ec))
            return true;
        if (isImportableExtension (extensionOfPath (path), libraryType))
            return true;
        if ((libraryType.isEmpty() || libraryType == "Music") && isCdImageFile (juce::File (path)))
            return true;
    }
    return false;
}

// The node is not looked at, so null is accepted too.
bool checkSongItemPath (const CPKLibData*)
{
    return false;
}
