/*
 * Exercises the helpers that work out the program's folders, unique file names, file kinds and
 * importable files. The ApplicationFolders fixture points PLEKTRA_HOME at a folder of its own
 * before each test, so the config, data and music paths resolve below home. Tests that need files
 * lay them out with writeFile or create_directories first, then compare the returned path or kind
 * with what is on disk. The plain TEST cases do without the redirected home, because they judge
 * names alone or bring their own folder.
 */
#include "marlow_juce/common/CMBXApplicationFolders.h"
#include "marlow_juce/common/CMBXResource.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{
// Moves every platform folder into a fresh folder of its own for one test.
class ApplicationFolders : public testing::Test
{
protected:
    void SetUp() override
    {
        // Copied into a string before setenv runs, because the pointer from getenv may no longer
        // be valid once the environment changes.
        if (const char* old = std::getenv ("PLEKTRA_HOME"))
            savedHome = old;
        home = plektra::test::freshDir ("folders");
        setenv ("PLEKTRA_HOME", home.c_str(), 1);
    }

    // The variable is process-wide, so without this step later tests would still look into this
    // test's folder.
    void TearDown() override { setenv ("PLEKTRA_HOME", savedHome.c_str(), 1); }

    static juce::String text (const fs::path& p) { return juce::String (p.string()); }

    fs::path home;
    std::string savedHome;
};

// Writes the bytes unchanged, as the UTF-16 and malformed UTF-8 samples need. The parent folder
// has to exist already, since an ofstream creates files but no directories.
void writeFile (const fs::path& p, const std::string& content)
{
    std::ofstream out (p, std::ios::binary);
    out << content;
}
} // namespace

TEST_F (ApplicationFolders, ApplicationDataFolderAppendsCompanyAndProductAndCreatesOnlyWhenAsked)
{
    // The first flag chooses between config and data, the second asks for the folder to be made.
    // Here it is false, so not even the config level may appear.
    const auto perUser = CMBXResource::getApplicationDataFolder (true, false, "ALDOR", "Plektra");
    EXPECT_EQ (perUser, text (home / "config" / "ALDOR" / "Plektra"));
    EXPECT_FALSE (fs::exists (home / "config"));

    const auto allUsers = CMBXResource::getApplicationDataFolder (false, true, "ALDOR", "Plektra");
    EXPECT_EQ (allUsers, text (home / "data" / "ALDOR" / "Plektra"));
    EXPECT_TRUE (fs::is_directory (home / "data" / "ALDOR" / "Plektra"));

    // Empty levels are left out, not turned into empty path components.
    EXPECT_EQ (CMBXResource::getApplicationDataFolder (true, false, "", "Plektra"), text (home / "config" / "Plektra"));
    EXPECT_EQ (CMBXResource::getApplicationDataFolder (true, false, "ALDOR", ""), text (home / "config" / "ALDOR"));

    const auto music = CMBXResource::getMyMusicFolder (true, "ALDOR", "Plektra");
    EXPECT_EQ (music, text (home / "music" / "ALDOR" / "Plektra"));
    EXPECT_TRUE (fs::is_directory (home / "music" / "ALDOR" / "Plektra"));
}

TEST_F (ApplicationFolders, NamedFoldersCreateTheLevelsTheyShould)
{
    // The call makes the product folder but only names the Manuals level below it, so a caller
    // cannot take the returned path as an existing folder.
    const auto manuals = getManualsFolder();
    EXPECT_EQ (manuals, text (home / "data" / "ALDOR" / "Plektra" / "Manuals"));
    EXPECT_TRUE (fs::is_directory (home / "data" / "ALDOR" / "Plektra"));
    EXPECT_FALSE (fs::exists (home / "data" / "ALDOR" / "Plektra" / "Manuals"));

    EXPECT_EQ (getRhythmPatternsFolder(), text (home / "data" / "ALDOR" / "Plektra" / "Rhythm Patterns"));
    EXPECT_FALSE (fs::exists (home / "data" / "ALDOR" / "Plektra" / "Rhythm Patterns"));

    // Without the create flag the disk is not touched at all.
    EXPECT_EQ (getMyRippingsFolder (false), text (home / "music" / "ALDOR" / "Plektra" / "My Rippings"));
    EXPECT_EQ (getMyRecordingsFolder (false), text (home / "music" / "ALDOR" / "Plektra" / "My Recordings"));
    // Has to come before the two creating calls below, which make the music folder.
    EXPECT_FALSE (fs::exists (home / "music"));

    EXPECT_TRUE (fs::is_directory (getMyRippingsFolder (true).toStdString()));
    EXPECT_TRUE (fs::is_directory (getMyRecordingsFolder (true).toStdString()));
}

TEST_F (ApplicationFolders, ManualsAreFoundInTheDataFolderBesideTheProgramsOrInstalled)
{
    // The build tree: <build>/app/Plektra and <build>/share/plektra/Manuals. Installed:
    // <prefix>/lib/plektra/Plektra and <prefix>/share/plektra/Manuals.
    const auto build = home / "build";
    const auto prefix = home / "usr";
    fs::create_directories (build / "app");
    fs::create_directories (build / "share" / "plektra" / "Manuals");
    fs::create_directories (prefix / "lib" / "plektra");
    fs::create_directories (prefix / "share" / "plektra" / "Manuals");
    // Each file's content names the place it lies in, so manuals with the same file name can be
    // told apart by reading them.
    writeFile (build / "share" / "plektra" / "Manuals" / "Plektra_FX_G.pdf", "built");
    writeFile (build / "share" / "plektra" / "Manuals" / "Plektra_OM_E.pdf", "built");
    writeFile (prefix / "share" / "plektra" / "Manuals" / "Plektra_FX_G.pdf", "installed");
    writeFile (prefix / "share" / "plektra" / "Manuals" / "Plektra_OM_E.pdf", "installed");
    // The two program folders lie at different depths below their share folder: one level up from
    // build/app, but two levels up from usr/lib/plektra.
    const juce::File builtPrograms (text (build / "app"));
    const juce::File installedPrograms (text (prefix / "lib" / "plektra"));
    const auto contentOf = [] (const juce::File& f) { return f.loadFileAsString(); };

    EXPECT_EQ (findManual ("Plektra_FX_G", builtPrograms).getFullPathName(),
               text (build / "share" / "plektra" / "Manuals" / "Plektra_FX_G.pdf"));
    EXPECT_EQ (findManual ("Plektra_FX_G", installedPrograms).getFullPathName(),
               text (prefix / "share" / "plektra" / "Manuals" / "Plektra_FX_G.pdf"));
    // A language without a manual of its own gets the English one.
    EXPECT_EQ (contentOf (findManual ("Plektra_OM_J", builtPrograms)), "built");
    // Only the part after the last underscore changes in the fallback: Plektra_OM_J becomes
    // Plektra_OM_E.
    EXPECT_EQ (findManual ("Plektra_OM_J", installedPrograms).getFileName(), "Plektra_OM_E.pdf");
    // A manual in the manuals folder comes first.
    fs::create_directories (home / "data" / "ALDOR" / "Plektra" / "Manuals");
    // From here on Plektra_FX_G.pdf exists in the manuals folder too, so this step has to follow
    // the checks above, which expect the other copies.
    writeFile (home / "data" / "ALDOR" / "Plektra" / "Manuals" / "Plektra_FX_G.pdf", "own");
    EXPECT_EQ (contentOf (findManual ("Plektra_FX_G", installedPrograms)), "own");
    // None anywhere: the asked file in the manuals folder, which the caller reports as missing.
    EXPECT_EQ (findManual ("Plektra_ISG_S", installedPrograms).getFullPathName(),
               getManualsFolder() + "/Plektra_ISG_S.pdf");
}

TEST_F (ApplicationFolders, CreateDirectoryPathMakesEveryLevelAndKeepsExistingOnes)
{
    const auto deep = home / "a" / "b b" / "c";
    fs::create_directories (home / "a");
    writeFile (home / "a" / "keep.txt", "x");

    // Level a exists already and only the two below it are missing. The file in a shows that the
    // existing level is kept with its contents, and "b b" that a space does not split the path.
    createDirectoryPath (text (deep));
    EXPECT_TRUE (fs::is_directory (deep));
    EXPECT_TRUE (fs::exists (home / "a" / "keep.txt"));

    createDirectoryPath (text (deep)); // again: nothing happens, nothing fails
    EXPECT_TRUE (fs::is_directory (deep));

    // A level blocked by a file is ignored quietly.
    writeFile (home / "blocker", "");
    // A folder cannot be made below a regular file; the call has to return normally and leave the
    // file as it is.
    createDirectoryPath (text (home / "blocker" / "x"));
    EXPECT_TRUE (fs::is_regular_file (home / "blocker"));
    // An empty path has no level to make, so coming back from the call is the whole check.
    createDirectoryPath ("");
}

TEST_F (ApplicationFolders, MakeUniqueFileNameSkipsTakenFilesAndFolders)
{
    const auto dir = plektra::test::freshDir ("unique");
    fs::create_directory (dir / "My Ripping CD 1");
    fs::create_directory (dir / "My Ripping CD 2");
    // Counting starts at the last argument and goes up until prefix, number and extension form a
    // free name. From 1 it passes the folders 1 and 2 and returns 3; from 7 it returns 7 at once,
    // since free numbers below the start are not considered. The result is the bare name without
    // the folder.
    EXPECT_EQ (makeUniqueFileName (text (dir), "My Ripping CD ", "", 1), "My Ripping CD 3");
    EXPECT_EQ (makeUniqueFileName (text (dir), "My Ripping CD ", "", 2), "My Ripping CD 3");
    EXPECT_EQ (makeUniqueFileName (text (dir), "My Ripping CD ", "", 7), "My Ripping CD 7");

    writeFile (dir / "Take 5.wav", "");
    // The extension is part of the comparison: Take 5.wav blocks 5 for .wav, while Take 5.aif is
    // still free.
    EXPECT_EQ (makeUniqueFileName (text (dir), "Take ", ".wav", 5), "Take 6.wav");
    EXPECT_EQ (makeUniqueFileName (text (dir), "Take ", ".aif", 5), "Take 5.aif");
}

TEST (CMBXApplicationFolders, LocalhostFileUrlBecomesAPath)
{
    // The host is matched in either case. The slash after it is dropped before a drive letter, so
    // /C:/ becomes C:/, but kept for /Users and for the double slash of a server path. A plain
    // plus turns into a space while %2B ends up as a plus, so pluses have to be replaced before
    // the escapes are decoded. Text without the prefix comes back unchanged.
    const struct
    {
        const char* location;
        const char* expected;
    } rows[] = {
        { "file://LOCALHOST/C:/x+y.mp3", "C:/x y.mp3" },
        { "file://localhost/C:/Music/a%20b.mp3", "C:/Music/a b.mp3" },
        { "file://localhost//server/share/a.mp3", "//server/share/a.mp3" },
        { "file://localhost/Users/me/Music/iTunes/a.m4a", "/Users/me/Music/iTunes/a.m4a" },
        { "file://localhost/home/me/Caf%C3%A9%2B1.mp3", "/home/me/Caf\xc3\xa9+1.mp3" }, // UTF-8 escapes; %2B stays a plus
        { "file://localhost/C:/100%.mp3", "C:/100%.mp3" },   // a lone "%" is kept
        { "file://localhost/C:/a%4.mp3", "C:/a%4.mp3" },     // so is one with a single hex digit
        { "/already/a/path.wav", "/already/a/path.wav" },
        { "", "" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.location);
        // The expected text is marked as UTF-8 because the plain juce::String constructor for
        // const char* is meant for ASCII only.
        EXPECT_EQ (localhostFileUrlToPath (row.location), juce::String (juce::CharPointer_UTF8 (row.expected)));
    }
}

TEST_F (ApplicationFolders, FileKindsFollowExtensionThenReaderThenXmlType)
{
    const auto dir = plektra::test::freshDir ("kinds");
    // The attribute's name and value are both matched in either case, so Type="effect" and
    // TYPE="Sieve" count. The value has to match as a whole: EffectEx gives no kind although it
    // begins with Effect.
    writeFile (dir / "effect.xml", "<Item Type=\"effect\" Name=\"x\"/>");
    writeFile (dir / "sieve.xml", "<?xml version=\"1.0\"?><Item TYPE=\"Sieve\"/>");
    writeFile (dir / "music.xml", "<Item Type=\"Music\"/>");
    writeFile (dir / "effectex.xml", "<Item Type=\"EffectEx\"/>");
    writeFile (dir / "notype.xml", "<Item/>");
    // The Type is a valid one, but the unclosed Child makes the document malformed, and that alone
    // takes the kind away.
    writeFile (dir / "broken.xml", "<Item Type=\"Effect\"><Child></Item>");
    writeFile (dir / "notes.txt", "hello");
    writeFile (dir / "riff.dat", "RIFF");
    fs::create_directory (dir / "folder");

    // The audio, .pkq and .sieve names here are never created on disk, so their extension alone
    // decides. An .xml file is judged by its content, which is why missing.xml has no kind.
    const struct
    {
        const char* name;
        const char* kind;
    } rows[] = {
        { "TRACK.WAV", "Music" },  { "a.aif", "Music" },     { "a.AIFF", "Music" },   { "a.wave", "Music" },
        { "a.mp3", "Music" },      { "a.M4A", "Music" },     { "a.wma", "Music" },    { "song.Pkq", "Effect" },
        { "x.SIEVE", "Sieve" },    { "effect.xml", "Effect" }, { "sieve.xml", "Sieve" }, { "music.xml", "" },
        { "effectex.xml", "" },    { "notype.xml", "" },     { "broken.xml", "" },    { "missing.xml", "" },
        { "notes.txt", "" },       { "riff.dat", "" },       { "folder", "" },        { "a.flac", "Music" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        EXPECT_EQ (detectFileKind (juce::File (text (dir / row.name))), row.kind);
    }

    // Once the audio library installs its probe, a file it recognises is a song whatever its name.
    const auto previous = getAudioFileTypeDetector();
    setAudioFileTypeDetector ([] (const juce::File& f) -> juce::String {
        return f.loadFileAsString().startsWith ("RIFF") ? "WAVE" : "";
    });
    // The same file had no kind in the table above; the probe alone makes the difference.
    EXPECT_EQ (detectFileKind (juce::File (text (dir / "riff.dat"))), "Music");
    EXPECT_EQ (detectFileKind (juce::File (text (dir / "notes.txt"))), "");
    // The probe answers with an empty string for this file, so the decision falls back to its Type
    // attribute.
    EXPECT_EQ (detectFileKind (juce::File (text (dir / "effect.xml"))), "Effect");
    // The probe outlives this test, so the earlier one is put back for later callers of
    // detectFileKind.
    setAudioFileTypeDetector (previous);
}

TEST_F (ApplicationFolders, XmlFileKindsAreReadThroughTheCheckedReader)
{
    const auto dir = plektra::test::freshDir ("xmlkinds");
    // The root carries a valid Type here and in the next two files, so an empty kind means that
    // the file was refused and not that its type was unknown.
    std::string deep = "<Item Type=\"Effect\">";
    for (int i = 0; i < 200000; ++i)
        deep += "<Child>";
    writeFile (dir / "deep.xml", deep); // would exhaust the parser's stack
    // 0xC3 opens a two-byte UTF-8 sequence, but a quote follows where the continuation byte
    // belongs.
    writeFile (dir / "badutf8.xml", "<Item Type=\"Effect\" Name=\"\xc3\"/>");
    // The parser expands an entity inside an entity without end.
    writeFile (dir / "entity.xml", "<!DOCTYPE Item [<!ENTITY t \"&t;&t;\">]><Item Type=\"Effect\">&t;</Item>");
    const std::u16string wide = u"<Item Type=\"Sieve\" Name=\"\u00e9\"/>";
    // FF FE is the byte-order mark of little-endian UTF-16. The loop therefore writes the low byte
    // of each unit first: U+00E9 becomes E9 00.
    std::string utf16 = "\xFF\xFE";
    for (char16_t c : wide)
    {
        utf16 += static_cast<char> (c & 0xFF);
        utf16 += static_cast<char> (c >> 8);
    }
    writeFile (dir / "utf16.xml", utf16);

    EXPECT_EQ (detectFileKind (juce::File (text (dir / "deep.xml"))), "");
    EXPECT_EQ (detectFileKind (juce::File (text (dir / "badutf8.xml"))), "");
    EXPECT_EQ (detectFileKind (juce::File (text (dir / "entity.xml"))), "");
    EXPECT_EQ (detectFileKind (juce::File (text (dir / "utf16.xml"))), "Sieve");
}

TEST (CMBXApplicationFolders, ImportableFilesDependOnTheLibraryType)
{
    // The extension is matched in either case but the library type is not: "music" and "effect"
    // accept nothing. EffectEx takes .pkq like Effect, and Sieve_200 takes .sieve like Sieve. An
    // empty type is the widest filter and even admits .xml, which a Music library refuses; a name
    // without an extension is turned down there too.
    const struct
    {
        const char* name;
        const char* type;
        bool importable;
    } rows[] = {
        { "a.wav", "Music", true },      { "a.MP3", "Music", true },      { "a.pkq", "Music", false },
        { "a.sieve", "Music", false },   { "a.xml", "Music", false },     { "a.pkq", "Effect", true },
        { "a.PKQ", "EffectEx", true },   { "a.wav", "Effect", false },    { "a.sieve", "Sieve", true },
        { "a.sieve", "Sieve_200", true }, { "a.pkq", "Sieve", false },    { "a.xml", "", true },
        { "a.txt", "", false },          { "a.wav", "", true },           { "a.pkq", "", true },
        { "a.sieve", "", true },         { "a.wav", "music", false },     { "a.pkq", "effect", false },
        { "a.wav", "Other", false },     { "noextension", "", false },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.name << " into '" << row.type << "'");
        // juce::File expects an absolute path, hence the prefix; the files themselves do not
        // exist.
        EXPECT_EQ (isImportableFile (juce::File ("/tmp/" + juce::String (row.name)), row.type), row.importable);
    }
}

TEST (CMBXApplicationFolders, ContainsImportableFileAcceptsFoldersAndImportableNames)
{
    const auto dir = plektra::test::freshDir ("contains");
    const juce::String folder (dir.string());

    EXPECT_FALSE (containsImportableFile ({}, ""));
    EXPECT_FALSE (containsImportableFile ({ "/x/a.txt", "/x/b.doc" }, ""));
    // One acceptable entry is enough, and the .txt beside it does not spoil the list.
    EXPECT_TRUE (containsImportableFile ({ "/x/a.txt", "/x/b.wav" }, "Music"));
    EXPECT_FALSE (containsImportableFile ({ "/x/a.txt", "/x/b.wav" }, "Effect"));
    // Nothing has been put into the folder, so it is accepted for being a folder and not for its
    // contents.
    for (const char* type : { "", "Music", "Effect", "EffectEx", "Sieve", "Sieve_200" })
    {
        SCOPED_TRACE (type);
        EXPECT_TRUE (containsImportableFile ({ "/x/a.txt", folder }, type));
    }
    // A path that merely looks like a folder does not count.
    EXPECT_FALSE (containsImportableFile ({ folder + "/not-there" }, "Music"));
}

TEST (CMBXApplicationFolders, SongItemPathsAreNeverChecked)
{
    // With a null item, code that looked into the item would crash here instead of returning
    // false.
    EXPECT_FALSE (checkSongItemPath (nullptr));
}

// A CD image's cue sheet is taken by a song library's drop (it opens the CD importer) but is never
// imported as a file itself.
TEST (CMBXApplicationFolders, CueSheetsAreDroppableOnSongLibrariesButNoImportableFile)
{
    for (const char* path : { "/x/disc.cue", "/x/Disc.CUE" })
    {
        SCOPED_TRACE (path);
        EXPECT_TRUE (isCdImageFile (juce::File (path)));
        // The empty type is the widest filter, so a refusal here leaves little chance of a cue
        // sheet passing as a file to import.
        EXPECT_FALSE (isImportableFile (juce::File (path), {}));
        EXPECT_TRUE (containsImportableFile ({ "/x/a.txt", path }, "Music"));
        EXPECT_TRUE (containsImportableFile ({ path }, ""));
        EXPECT_FALSE (containsImportableFile ({ path }, "Effect"));
    }
    // The last name has no dot, so "cue" is its whole name and not an extension.
    for (const char* path : { "/x/disc.bin", "/x/disc.toc", "/x/cue" })
        EXPECT_FALSE (isCdImageFile (juce::File (path))) << path;
}
