/*
 * Checks the two importers that turn outside references into library songs: paths dropped as files
 * or folders, and the playlists of an iTunes export. The path tests build a folder tree, let
 * collectPaths walk it and compare the result with an independent source, then run whole imports
 * by calling prepareTarget, filling a Progress with callbacks and calling runJob, after which
 * counts, entries and refused files are read from the importer. The iTunes tests feed exports to
 * readExport and single locations to locationToPath. They need sox, find and Python on the machine
 * that runs them.
 */
#include "common/import/CPKItunesLibraryImporter.h"
#include "common/import/CPKPathListImporter.h"

#include "ImportTestSupport.h"
#include "common/library/CPKListData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
// Creates missing parent folders and replaces an existing file. The content is no real audio,
// which is enough where files are chosen by extension alone.
void touch (const fs::path& p, const std::string& content = "x")
{
    fs::create_directories (p.parent_path());
    std::ofstream (p) << content;
}

// A WAV of a tenth of a second made by sox.
void makeWav (const fs::path& p)
{
    fs::create_directories (p.parent_path());
    // ASSERT_EQ leaves only this helper. If sox fails, the calling test continues without the file
    // and stumbles over its counts later.
    ASSERT_EQ (plektra::test::runProgram ({ "sox", "-n", "-r", "44100", "-c", "2", "-b", "16", p.string(), "synth", "0.1", "sine", "440" }), 0);
}

// The yardstick for the folder walk, made without the importer's code. Without further options
// find does not follow links, and -type f lists plain files only, so linked songs and the contents
// of linked folders are absent here, while hidden files and folders are included.
std::set<std::string> findImportable (const fs::path& root)
{
    std::string out;
    EXPECT_EQ (plektra::test::runProgram ({ "find", root.string(), "-type", "f" }, &out), 0);
    // The ten of the import, and the open formats that the audio library reads as music as well.
    static const std::set<std::string> extensions { ".aif", ".aiff", ".wav", ".wave", ".mp3", ".m4a", ".wma", ".pkq", ".sieve", ".xml",
                                                    ".flac", ".ogg", ".oga", ".opus", ".dsf", ".dff" };
    std::set<std::string> files;
    // One path to a line, so the names in the test folder must not contain a line break.
    std::istringstream lines (out);
    for (std::string l; std::getline (lines, l);)
    {
        auto ext = fs::path (l).extension().string();
        // std::tolower is undefined for negative values, which a plain char can have for bytes
        // above 127; the unsigned parameter prevents that.
        std::transform (ext.begin(), ext.end(), ext.begin(), [] (unsigned char c) { return static_cast<char> (std::tolower (c)); });
        if (extensions.count (ext) != 0)
            files.insert (l);
    }
    return files;
}
} // namespace

TEST (CPKPathListImporter, FolderWalkEqualsFindForTheTenExtensionsAndSurvivesALinkLoop)
{
    const auto root = plektra::test::freshDir ("pathlist");
    // Twenty files, of which seventeen are importable: notes.txt, no_extension and o.mid are not.
    // Mixed case, hidden names and nested folders are among the ones expected.
    for (const char* name : { "a.wav", "B.WAV", "c.Aiff", "d.aif", "e.wave", "f.mp3", "g.M4A", "h.wma", "i.pkq", "j.sieve", "k.xml",
                              ".hidden.wav", "notes.txt", "no_extension", "sub/deeper/l.mp3", "sub/.hiddendir/m.wav", "sub/n.flac", "sub/o.mid",
                              "p.dsf", "sub/q.DFF" })
        touch (root / name);
    // The link leads from sub back to the root. A walk that entered it would meet a.wav again as
    // sub/loop/a.wav, then once more one round deeper, and so on.
    fs::create_directory_symlink (root, root / "sub" / "loop");
    // Points to a song that the same folder already holds, so it must not bring in a second one.
    fs::create_symlink (root / "a.wav", root / "link.wav");
    juce::Array<juce::File> files;
    CPKPathListImporter::collectPaths ({ juce::String (root.string()) }, files);
    std::set<std::string> got;
    for (const auto& f : files)
        got.insert (f.getFullPathName().toStdString());
    // The set folds duplicates and the array does not, so equal sizes mean that no path was
    // collected twice.
    EXPECT_EQ (got.size(), size_t (files.size())) << "each file once";
    EXPECT_EQ (got, findImportable (root));

    // A file named directly is taken when importable; a text file and a missing path are not, and
    // each is noted with why, as are the files of a kind the library does not take in a folder.
    files.clear();
    std::vector<CPKFileImporter::NotTaken> passed;
    CPKPathListImporter::collectPaths ({ juce::String ((root / "B.WAV").string()), juce::String ((root / "notes.txt").string()), "/no/such" },
                                       files, {}, &passed);
    // Of the three paths given, B.WAV is taken. The other two are reported in the order they were
    // given, which the indexes below rely on.
    ASSERT_EQ (files.size(), 1);
    ASSERT_EQ (passed.size(), 2u);
    EXPECT_EQ (passed[0].file.getFileName(), "notes.txt");
    EXPECT_EQ (passed[0].reason, CPKFileImporter::NotTakenReason::kind);
    EXPECT_EQ (passed[1].file.getFullPathName(), "/no/such");
    EXPECT_EQ (passed[1].reason, CPKFileImporter::NotTakenReason::missing);
    // Both lists are emptied first, so the next checks do not depend on whether collectPaths
    // appends or replaces.
    passed.clear();
    files.clear();
    CPKPathListImporter::collectPaths ({ juce::String (root.string()) }, files, {}, &passed);
    std::set<std::string> passedNames;
    for (const auto& p : passed)
        passedNames.insert (p.file.getFileName().toStdString());
    // The two links were not collected either, yet they are not reported as refused: only real
    // files of an unsuitable kind are named.
    EXPECT_EQ (passedNames, (std::set<std::string> { "notes.txt", "no_extension", "o.mid" }));
}

// DSF and DSDIFF songs enter the library as FLAC does, with the tags their files carry; what an
// import does not take (a text file, a damaged song, a path with nothing there) is named with why,
// in one notice however many there are.
TEST (CPKPathListImporter, DsdSongsComeInWithTheirTagsAndWhatIsNotTakenIsNamed)
{
    importtest::Program program;
    const auto root = plektra::test::freshDir ("pathlist-dsd");
    std::string made;
    // The script writes songs of half a second into the folder and prints a JSON object that maps
    // each path to the tags read back from it. That text is kept in made, which also serves as the
    // message when something fails.
    ASSERT_EQ (plektra::test::runProgram ({ PLEKTRA_PYTHON, (plektra::test::sourceDir() / "tests/common/import/make_dsd_songs.py").string(),
                                            (root / "songs").string(), "0.5" },
                                          &made),
               0)
        << made;
    touch (root / "songs" / "liner notes.txt", "words");
    // The extension is fine, so this file passes the choice by name and can only be refused when
    // its content is read. The text file above is refused by its extension already.
    touch (root / "songs" / "Broken.dsf", "DSD not really");
    CPKPathListImporter importer ({ juce::String ((root / "songs").string()), juce::String ((root / "gone.dff").string()) }, nullptr);
    // Has to come before runJob, since it settles the library that getTarget returns and the songs
    // go into.
    importer.prepareTarget();
    CPKFileImporter::Progress p;
    p.pauseMs = 0;
    // The job runs on the calling thread, so the results can be read as soon as it returns.
    importer.runJob (p);
    EXPECT_EQ (importer.getImportedCount(), 2);

    // The tags as the library stored them, beside what the independent reader found.
    const auto tags = juce::JSON::parse (juce::String (made));
    int songs = 0;
    for (auto* e : importer.getTarget()->children)
    {
        auto* xml = e->getXml();
        // The target is a shared library, so entries without XML or with a path outside the test
        // folder are passed over and not counted.
        if (xml == nullptr || ! xml->getStringAttribute ("Path").startsWith (juce::String ((root / "songs").string())))
            continue;
        ++songs;
        const auto path = xml->getStringAttribute ("Path");
        SCOPED_TRACE (path);
        // The full path is the key. An entry whose stored path differs in any character finds no
        // object, and the assertion stops before the null pointer is used.
        auto* expected = tags[juce::Identifier (path)].getDynamicObject();
        ASSERT_NE (expected, nullptr) << made;
        // The property names are the attribute names of the library entry. The loop covers what
        // the independent reader found; further attributes of the entry are not compared.
        for (const auto& [name, value] : expected->getProperties())
            EXPECT_EQ (xml->getStringAttribute (name.toString()), value.toString()) << name.toString();
        EXPECT_EQ (xml->getStringAttribute ("Kind"), path.endsWith (".dsf") ? "DSF" : "DSDIFF");
        EXPECT_NEAR (xml->getDoubleAttribute ("Time"), 0.5, 0.01);
    }
    EXPECT_EQ (songs, 2);

    std::map<std::string, CPKFileImporter::NotTakenReason> passed;
    for (const auto& n : importer.getNotTaken())
        passed[n.file.getFileName().toStdString()] = n.reason;
    using R = CPKFileImporter::NotTakenReason;
    // Comparing the whole map also shows that neither of the two good songs was reported. The map
    // is sorted by name, so the order of reporting plays no part.
    EXPECT_EQ (passed, (std::map<std::string, R> { { "liner notes.txt", R::kind }, { "Broken.dsf", R::unreadable }, { "gone.dff", R::missing } }));

    // One notice: each file with why, in the alert's language.
    const CMBXResource english (CMBXResource::embeddedFinder (1033), true);
    const auto notice = CPKFileImporter::describeNotTaken (importer.getNotTaken(), &english);
    EXPECT_EQ (notice.title, "Some files were not added to the library.");
    for (const char* line : { "liner notes.txt: not a kind of file the library takes", "Broken.dsf: not readable as a song: damaged, or not audio",
                              "gone.dff: no such file" })
        EXPECT_TRUE (notice.message.contains (line)) << notice.message;

    // Many: the first ones named, the rest counted.
    std::vector<CPKFileImporter::NotTaken> many;
    // The checks below fit a limit of 12: there are then 20 files, n0 to n11 are named, and the
    // remaining n12 to n19 make up the 8 in the last line. A different maxNamed needs other
    // numbers there.
    for (int i = 0; i < CPKFileImporter::maxNamed + 8; ++i)
        many.push_back ({ juce::File ("/drop/n" + juce::String (i) + ".txt"), R::kind });
    const CMBXResource german (CMBXResource::embeddedFinder (1031), true);
    const auto counted = CPKFileImporter::describeNotTaken (many, &german);
    EXPECT_TRUE (counted.message.contains ("n11.txt: keine Dateiart")) << counted.message;
    EXPECT_FALSE (counted.message.contains ("n12.txt"));
    EXPECT_TRUE (counted.message.endsWith ("und 8 weitere")) << counted.message;
    // With nothing refused the message is empty, so a caller can tell from it that there is
    // nothing to show.
    EXPECT_TRUE (CPKFileImporter::describeNotTaken ({}, &english).message.isEmpty());
}

TEST (CPKPathListImporter, ALinkedSongIsImportedOnceAndALinkedFolderNeverEntered)
{
    importtest::Program program;
    const auto root = plektra::test::freshDir ("pathlist-links");
    const auto dropped = root / "dropped";
    makeWav (root / "elsewhere" / "linked.wav");
    makeWav (root / "elsewhere" / "folder" / "inside.wav");
    makeWav (dropped / "own.wav");
    fs::create_symlink (root / "elsewhere" / "linked.wav", dropped / "link one.wav");
    fs::create_symlink (root / "elsewhere" / "linked.wav", dropped / "link two.WAV");
    // A link to a song that lies in the dropped folder itself. The file has to win over the link,
    // whichever of the two the walk meets first.
    fs::create_symlink (dropped / "own.wav", dropped / "again.wav");
    // Its target is never created, so the link has a suitable name but nothing behind it.
    fs::create_symlink (root / "gone.wav", dropped / "dangling.wav");
    fs::create_directory_symlink (root / "elsewhere" / "folder", dropped / "linked folder");
    fs::create_directory_symlink (dropped, dropped / "loop");

    juce::Array<juce::File> files;
    CPKPathListImporter::collectPaths ({ juce::String (dropped.string()) }, files);
    std::vector<std::string> got;
    for (const auto& f : files)
        got.push_back (f.getFileName().toStdString());
    // The order of a directory walk is not fixed. Sorted, a name starting with "link" comes before
    // "own.wav", which the two indexes below use.
    std::sort (got.begin(), got.end());
    // One of the two links to the same song (the first the walk meets), the folder's own song; not
    // the link to it, the dangling link, nor what the linked folders hold.
    ASSERT_EQ (got.size(), 2u) << ::testing::PrintToString (got);
    EXPECT_EQ (got[1], "own.wav");
    EXPECT_TRUE (got[0] == "link one.wav" || got[0] == "link two.WAV") << got[0];

    // Through the import: the library holds the linked song once, beside the folder's own.
    CPKPathListImporter importer ({ juce::String (dropped.string()) }, nullptr);
    importer.prepareTarget();
    CPKFileImporter::Progress p;
    p.pauseMs = 0;
    importer.runJob (p);
    EXPECT_EQ (importer.getImportedCount(), 2);
    int songs = 0;
    // Counts all songs of the target without looking at their paths, so it relies on the library
    // of a new program holding none at the start.
    for (auto* e : importer.getTarget()->children)
        if (e->getXml() != nullptr && e->getXml()->getStringAttribute ("Type") == "Music")
            ++songs;
    EXPECT_EQ (songs, 2);
}

TEST (CPKPathListImporter, ImportsIntoAUserLibrarySelectsItsEntryAndWarnsForProgramFilesOfAnyCase)
{
    importtest::Program program;
    const auto root = plektra::test::freshDir ("pathlist-import");
    makeWav (root / "one.wav");
    makeWav (root / "nested" / "Two.WAV");
    // The two program files differ in the case of their extension and both hold plain text, so
    // each has to raise an alert and neither may leave an entry.
    touch (root / "broken.PKQ", "not a program");
    touch (root / "broken2.pkq", "not a program");
    const auto libraryId = program.library->addLibrary ("Mine", "Local", juce::Uuid::null(), juce::Uuid::null());
    auto* mine = program.library->findLibrary (libraryId, nullptr, true);
    ASSERT_NE (mine, nullptr);

    // Counts the change notices of all libraries. It is registered after the user library was
    // added, so that step is not counted.
    struct Heard : CPKLibraryListener
    {
        int contents = 0;
        void libraryContentsChanged (CPKLibraryManager*, CPKLibData*) override { ++contents; }
    } heard;
    program.library->addListener (&heard);
    CPKPathListImporter importer ({ juce::String (root.string()) }, mine);
    importer.prepareTarget();
    int alerts = 0;
    std::vector<juce::String> statuses;
    CPKFileImporter::Progress p;
    p.pauseMs = 0;
    p.setStatus = [&] (const juce::String& s) { statuses.push_back (s); };
    p.showIncompatibleProgramAlert = [&] { ++alerts; };
    importer.runJob (p);
    // The listener is destroyed before program at the end of the test, so it has to be taken off
    // the manager first, or the manager would keep a pointer to a dead object.
    program.library->removeListener (&heard);

    EXPECT_EQ (importer.getImportedCount(), 2);
    EXPECT_EQ (alerts, 2) << "both program files, whatever the case of the extension";
    // One notice for the whole run, not one for each of the two songs.
    EXPECT_EQ (heard.contents, 1);
    ASSERT_EQ (mine->children.size(), 2u);
    EXPECT_FALSE (importer.getLastImportedId().isNull());
    // An id that is not null could still belong to an entry of another library, so it is looked up
    // among the children of this one.
    bool isEntryOfMine = false;
    for (auto* e : mine->children)
        isEntryOfMine = isEntryOfMine || e->id == importer.getLastImportedId();
    EXPECT_TRUE (isEntryOfMine) << "the reference entry in the user library is selected";
    // Four files were offered, but only as many status texts are expected as there were songs
    // imported.
    EXPECT_EQ (statuses.size(), 2u);
}

TEST (CPKPathListImporter, CancelStopsBeforeTheNextFileAndStillNotifies)
{
    importtest::Program program;
    const auto root = plektra::test::freshDir ("pathlist-cancel");
    for (int i = 0; i < 4; ++i)
        makeWav (root / ("t" + std::to_string (i) + ".wav"));
    CPKPathListImporter importer ({ juce::String (root.string()) }, nullptr);
    importer.prepareTarget();
    ASSERT_NE (importer.getTarget(), nullptr) << "no library given: the master library of songs";
    int done = 0;
    CPKFileImporter::Progress p;
    p.pauseMs = 0;
    p.setProgress = [&] (double) { ++done; };
    // Ends the job through its own progress calls: after the second song done is 2, the question
    // before the third is answered with true, and two of the four songs are in.
    p.shouldExit = [&] { return done >= 2; };
    importer.runJob (p);
    EXPECT_EQ (importer.getImportedCount(), 2);
}

// iTunes exports written by python's plistlib, as the Windows and the Mac versions lay them out.
TEST (CPKItunesLibraryImporter, ExportsFromPlistlibGiveTheMusicPlaylistsLocalFiles)
{
    const auto dir = plektra::test::freshDir ("itunes");
    touch (dir / "My Song.mp3");
    touch (dir / "A+B.mp3");
    touch (dir / "Podcast.mp3");
    touch (dir / "Ünïcode song.m4a");
    // Takes the folder, the file to write and the name of the music playlist as arguments. Track
    // 104 points to a file that is never created, 103 stands only in the podcast list, 107 has no
    // location, and 108 has its scheme in capitals and no host. A location such as "My Song.mp3"
    // is written with %20 for the space.
    const std::string script = R"(
import plistlib, sys, urllib.parse
d = sys.argv[1]
def url(name, host='localhost'):
    # iTunes leaves a plus sign unescaped in its locations.
    return 'file://' + host + urllib.parse.quote(d + '/' + name, safe='/+')
tracks = {
  '101': {'Track ID': 101, 'Name': 'Song', 'Location': url('My Song.mp3')},
  '102': {'Track ID': 102, 'Name': 'Plus', 'Location': url('A+B.mp3')},
  '103': {'Track ID': 103, 'Name': 'Cast', 'Location': url('Podcast.mp3')},
  '104': {'Track ID': 104, 'Name': 'Gone', 'Location': url('Moved away.mp3')},
  '105': {'Track ID': 105, 'Name': 'Win', 'Location': 'file://localhost/C:/Music/My%20Song.mp3'},
  '106': {'Track ID': 106, 'Name': 'Remote', 'Location': 'file://server/share/a.mp3'},
  '107': {'Track ID': 107, 'Name': 'Stream'},
  '108': {'Track ID': 108, 'Name': 'Uni', 'Location': 'FILE:///' + urllib.parse.quote(d.lstrip('/') + '/Ünïcode song.m4a')},
}
lists = [{'Name': 'Podcasts', 'Playlist Items': [{'Track ID': 103}]},
         {'Name': sys.argv[3], 'Playlist Items': [{'Track ID': i} for i in (101, 102, 104, 105, 106, 107, 108)]}]
with open(sys.argv[2], 'wb') as f:
    plistlib.dump({'Major Version': 1, 'Tracks': tracks, 'Playlists': lists}, f)
)";
    const auto exportFile = dir / "iTunes Music Library.xml";
    ASSERT_EQ (plektra::test::runProgram ({ PLEKTRA_PYTHON, "-c", script, dir.string(), exportFile.string(), "Music" }), 0);
    // The name has to match the one given to the script as its last argument.
    const auto c = CPKItunesLibraryImporter::readExport (juce::File (juce::String (exportFile.string())), "Music");
    EXPECT_TRUE (c.playlistFound);
    std::vector<std::string> names;
    for (const auto& f : c.files)
        names.push_back (f.getFileName().toStdString());
    // The files keep the order of the playlist. Its seven items are all accounted for: three
    // files, one missing, two rejected, and the stream without a location, which enters neither
    // count.
    EXPECT_EQ (names, (std::vector<std::string> { "My Song.mp3", "A+B.mp3", "Ünïcode song.m4a" }));
    EXPECT_EQ (c.missingFiles, 1) << "the moved file";
    EXPECT_EQ (c.rejectedLocations, 2) << "a Windows drive and another host";

    // Without the playlist every track is taken (the podcast too).
    const auto all = CPKItunesLibraryImporter::readExport (juce::File (juce::String (exportFile.string())), "No Such List");
    EXPECT_FALSE (all.playlistFound);
    // The three files from above and Podcast.mp3.
    EXPECT_EQ (all.files.size(), 4);
    EXPECT_EQ (CPKItunesLibraryImporter::readExport (juce::File ("/no/such/export.xml"), "Music").files.size(), 0);

    // An export whose DOCTYPE names an endless file is refused at once, never read to its end.
    const auto endless = juce::File (juce::String ((dir / "endless.xml").string()));
    // A parser that followed the external DTD would read /dev/zero without end, so the essential
    // part of this check is that the call returns at all.
    ASSERT_TRUE (endless.replaceWithText ("<?xml version=\"1.0\"?><!DOCTYPE plist SYSTEM \"/dev/zero\"><plist><dict><key>Tracks</key><dict/></dict></plist>"));
    EXPECT_EQ (CPKItunesLibraryImporter::readExport (endless, "Music").files.size(), 0);
}

TEST (CPKItunesLibraryImporter, LocationsBecomePathsByPercentEscapesOnly)
{
    // An empty path stands for a location that is refused.
    struct Row
    {
        const char* location;
        const char* path;
    };
    // A plus sign stays a plus and %2B becomes one, so A+B%2Bc gives A+B+c. The slash before a
    // drive letter is dropped, a double slash before a server name stays, and broken escapes such
    // as %zz are kept as written. Another host, another scheme and an escaped null character are
    // refused. The drive path is still returned here, so its rejection in the test above happens
    // in a later step of readExport.
    for (const auto& row : { Row { "file://localhost/C:/Music/My%20Song.mp3", "C:/Music/My Song.mp3" },
                             Row { "file://localhost//server/share/a.mp3", "//server/share/a.mp3" },
                             Row { "file://localhost/Users/me/A+B%2Bc.mp3", "/Users/me/A+B+c.mp3" },
                             Row { "FILE://LOCALHOST/Users/me/x.mp3", "/Users/me/x.mp3" },
                             Row { "file:///home/me/%C3%BC.mp3", "/home/me/\xc3\xbc.mp3" },
                             Row { "file:///home/me/bad%zz%4", "/home/me/bad%zz%4" },
                             Row { "file://server/share/a.mp3", "" },
                             Row { "http://localhost/a.mp3", "" },
                             Row { "file:///home/%00x.mp3", "" } })
        EXPECT_EQ (CPKItunesLibraryImporter::locationToPath (juce::String::fromUTF8 (row.location)), juce::String::fromUTF8 (row.path)) << row.location;
}
