// Loading, completing and saving the library files.

#include "tests/common/library/LibraryManagerTestSupport.h"

#include "platform/SafeFile.h"
#include "platform/XmlReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using libtest::Library;
using libtest::idOf;
using M = CPKLibraryManager;

namespace
{
using libtest::readBytes;

void writeBytes (const juce::File& f, const std::string& bytes)
{
    ASSERT_TRUE (f.replaceWithData (bytes.data(), bytes.size()));
}

std::string canonical (const juce::File& f)
{
    std::string out;
    EXPECT_EQ (plektra::test::runProgram ({ "xmllint", "--c14n", f.getFullPathName().toStdString() }, &out), 0);
    return out;
}

// A library the user has worked on: songs, programs, a user list of references, a folder.
void fill (Library& lib)
{
    auto* folder = lib->createFolder ("Rock", juce::Uuid::null());
    auto* list = lib->findLibrary (lib->addLibrary ("Set list", "Local", folder->id, juce::Uuid::null()), nullptr, true);
    for (unsigned i = 1; i <= 5; ++i)
        lib.add ("Music", i, i % 2 == 0 ? list : nullptr, ("Song \xc3\xa4 & <" + std::to_string (i) + ">").c_str());
    lib.add ("Effect", 20, list);
    lib.add ("Sieve", 21);
    lib->moveItems (list->id, juce::Uuid::null(), { list->children.back()->id });
}
} // namespace

TEST (CPKLibraryManagerFiles, SaveLoadSaveGivesTheSameFile)
{
    const auto folder = libtest::freshFolder ("libroundtrip");
    const auto first = folder.getChildFile ("first.xml");
    const auto second = folder.getChildFile ("second.xml");
    {
        Library lib ("libroundtripsrc");
        fill (lib);
        ASSERT_TRUE (lib->saveToFile (first));
    }
    ASSERT_TRUE (first.copyFileTo (folder.getChildFile ("Libraries.xml")));
    {
        libtest::ResourceScope resources;
        CPKLibraryManager again (folder);
        EXPECT_EQ (again.initialise(), M::loadedNormally);
        ASSERT_TRUE (again.saveToFile (second));
    }
    EXPECT_EQ (canonical (first), canonical (second));

    // Order and attributes, element by element, by an independent reader.
    const std::string script = R"(
import sys, xml.etree.ElementTree as ET
a = list(ET.parse(sys.argv[1]).getroot().iter())
b = list(ET.parse(sys.argv[2]).getroot().iter())
assert len(a) == len(b), (len(a), len(b))
for x, y in zip(a, b):
    assert x.tag == y.tag and list(x.attrib.items()) == list(y.attrib.items()), (x.tag, x.attrib, y.attrib)
lists = [e for e in a if e.tag == 'Library' and e.get('Name') == 'Set list']
orders = [int(i.get('Order')) for i in lists[0].findall('Item')]
assert orders == list(range(len(orders))), orders
print(len(a))
)";
    std::string out;
    EXPECT_EQ (plektra::test::runProgram ({ "/usr/bin/python3", "-c", script, first.getFullPathName().toStdString(),
                                            second.getFullPathName().toStdString() },
                                          &out),
               0)
        << out;
}

TEST (CPKLibraryManagerFiles, ReferencesSurviveTheFileAndDeletedBuiltInNodesReturn)
{
    const auto folder = libtest::freshFolder ("libreturn");
    juce::Uuid listId, songId;
    {
        libtest::ResourceScope resources;
        CPKLibraryManager lib (folder);
        lib.initialise();
        listId = lib.addLibrary ("Mine", "Local", juce::Uuid::null(), juce::Uuid::null());
        auto e = libtest::xml ("<Item Type=\"Music\" Name=\"x\" ID=\"" + libtest::hexOf (7) + "\"/>");
        auto* song = lib.addItemFromXml (e.get(), lib.findLibrary (listId, nullptr, true), {});
        songId = song->id;
        EXPECT_TRUE (lib.removeNodeById (juce::Uuid (M::myDownloadsId), true));
        EXPECT_TRUE (lib.removeNodeById (juce::Uuid (M::guitarProgramsFolderId), true));
        ASSERT_TRUE (lib.saveToFile (lib.getLibraryFilePath (false)));
    }
    libtest::ResourceScope resources;
    CPKLibraryManager lib (folder);
    EXPECT_EQ (lib.initialise(), M::loadedNormally);
    auto* list = lib.findLibrary (listId, nullptr, true);
    ASSERT_NE (list, nullptr);
    ASSERT_EQ (list->children.size(), 1u);
    EXPECT_EQ (list->children[0]->owner, lib.findItem (songId, "Music", nullptr, false));
    EXPECT_NE (lib.findLibrary (juce::Uuid (M::myDownloadsId), nullptr, true), nullptr);
    EXPECT_NE (lib.findFolder (juce::Uuid (M::guitarProgramsFolderId), nullptr, true), nullptr);
    EXPECT_NE (lib.findLibrary (juce::Uuid (M::presetSieveProgramsId), nullptr, true), nullptr);
}

TEST (CPKLibraryManagerFiles, DamagedFilesAreKeptByteForByte)
{
    const std::string good = "<Root><Version Version=\"1.52.4\"/><Libraries ID=\"155835e1e168c622b9897ddb1a5038c1\"/></Root>";
    struct Case
    {
        const char* what;
        const char* file;
        std::string bytes;
        int expected;
    };
    const Case cases[] = {
        { "cut short", "Libraries.xml", "<Root><Libraries><Library ID=\"", M::damagedFileReplacedByTemplate },
        { "bad UTF-8", "Libraries.xml", "<Root Name=\"\xff\xfe\"><Libraries/></Root>", M::damagedFileReplacedByTemplate },
        { "wrong root", "Libraries.xml", "<Preferences><Libraries/></Preferences>", M::damagedFileReplacedByTemplate },
        { "second file damaged", "Libraries2.xml", "<Root", M::damagedFileReplacedByTemplate },
        { "auto-save copy damaged", ".Libraries.xml", std::string ("\x00\x01<Root/>", 9), M::damagedFileReplacedByTemplate },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Library lib ("libdamage"); // started from the template in its own folder
        const auto file = lib.folder.getChildFile (c.file);
        writeBytes (file, c.bytes);
        EXPECT_EQ (lib->initialise(), c.expected);
        const auto kept = lib->getDamagedFileBackup();
        ASSERT_TRUE (kept.existsAsFile());
        EXPECT_TRUE (kept.getFileName().contains ("damaged-"));
        EXPECT_EQ (readBytes (kept), c.bytes);
        EXPECT_FALSE (file.existsAsFile());
        EXPECT_NE (lib.node (M::allMusicId), nullptr); // the built-in tree stands
    }

    // A damaged copy newer than a good library file is kept aside as it was, and the library file is
    // what is loaded: the start says that, not that a new library was made.
    {
        Library lib ("libcopydamaged");
        lib.add ("Music", 3, nullptr, "in the good file");
        const auto file = lib.folder.getChildFile ("Libraries.xml");
        ASSERT_TRUE (lib->saveToFile (file));
        const auto copy = lib.folder.getChildFile (".Libraries.xml");
        const auto text = readBytes (file);
        const auto half = text.substr (0, text.size() / 2);
        writeBytes (copy, half);
        ASSERT_TRUE (copy.setLastModificationTime (file.getLastModificationTime() + juce::RelativeTime::seconds (60)));
        EXPECT_EQ (lib->initialise(), M::damagedAutosaveCopyKeptAside);
        EXPECT_NE (lib->findItem (idOf (3), "Music", nullptr, false), nullptr) << "the library file was not loaded";
        const auto kept = lib->getDamagedFileBackup();
        ASSERT_TRUE (kept.existsAsFile());
        EXPECT_TRUE (kept.getFileName().startsWith (".Libraries.damaged-")) << kept.getFileName();
        EXPECT_EQ (readBytes (kept), half);
        EXPECT_FALSE (copy.existsAsFile());
        EXPECT_EQ (readBytes (file), text) << "the good library file was touched";
        EXPECT_FALSE (lib->getLoadError().isEmpty());
    }

    // A good auto-save copy wins over the library file: result 2.
    Library lib ("libautosave");
    writeBytes (lib.folder.getChildFile ("Libraries.xml"), good);
    writeBytes (lib.folder.getChildFile (".Libraries.xml"), good);
    EXPECT_EQ (lib->initialise(), M::loadedFromAutosaveCopy);
}

TEST (CPKLibraryManagerFiles, StaleAutosaveCopyLosesToANewerLibraryFile)
{
    Library lib ("libstale");
    const auto autosave = lib.folder.getChildFile (".Libraries.xml");
    const auto file = lib.folder.getChildFile ("Libraries.xml");
    lib.add ("Music", 1, nullptr, "only in the copy");
    ASSERT_TRUE (lib->saveToFile (autosave));
    const auto written = readBytes (autosave);
    lib.add ("Music", 2, nullptr, "in the newer file");
    ASSERT_TRUE (lib->saveToFile (file));
    // The write of the file takes the copy away; a run killed between the two leaves it behind.
    EXPECT_FALSE (autosave.existsAsFile());
    writeBytes (autosave, written);
    ASSERT_TRUE (autosave.setLastModificationTime (file.getLastModificationTime() - juce::RelativeTime::seconds (60)));
    const auto copyBytes = readBytes (autosave);

    EXPECT_EQ (lib->initialise(), M::loadedNormally);
    EXPECT_NE (lib->findItem (idOf (2), "Music", nullptr, false), nullptr);
    EXPECT_FALSE (autosave.existsAsFile());
    const auto kept = lib->getStaleAutosaveBackup();
    ASSERT_TRUE (kept.existsAsFile());
    EXPECT_EQ (readBytes (kept), copyBytes);
}

TEST (CPKLibraryManagerFiles, AFailedWriteKeepsTheOldFileAndSaysSo)
{
    Library lib ("libfull");
    const auto file = lib->getLibraryFilePath (false);
    ASSERT_TRUE (lib->saveToFile (file));
    const auto before = readBytes (file);
    lib.add ("Music", 1);

    // The disk is full: the writer's temporary file cannot be completed.
    lib->setFileWriter ([] (const juce::File&, const juce::String&, juce::String* error, int*)
                        {
                            *error = "No space left on device";
                            return false;
                        });
    EXPECT_FALSE (lib->saveToFile (file));
    EXPECT_EQ (readBytes (file), before);
    EXPECT_TRUE (lib.folder.findChildFiles (juce::File::findFiles, false, "*.tmp-*").isEmpty());
}

// Every write of the library reports a failure in one place: the first of a run of failures is told
// with the file and the system's reason, the next ones only logged; the quit writes again and tells
// once more, keeping the tree in the auto-save copy; a write that succeeds ends the run. The old file
// stays as it was throughout.
TEST (CPKLibraryManagerFiles, AFailedWriteIsToldOnceWithItsFileAndReasonAndAgainAtTheQuit)
{
    struct Case
    {
        const char* name;
        int errorNumber;
        // Makes the library file unwritable; the second undoes it.
        std::function<void (const juce::File&)> block, unblock;
    };
    std::vector<Case> cases {
        { "a full disk", ENOSPC, nullptr, nullptr },
        // The rename onto a folder fails, whoever runs the test (root may write a read-only file).
        { "a folder where the file should be", EISDIR,
          [] (const juce::File& f) { ASSERT_TRUE (f.deleteFile() && f.createDirectory()); },
          [] (const juce::File& f) { ASSERT_TRUE (f.deleteRecursively()); } },
    };
    if (::geteuid() != 0)
        cases.push_back ({ "a read-only file", EACCES, [] (const juce::File& f) { ::chmod (f.getFullPathName().toRawUTF8(), 0444); },
                           [] (const juce::File& f) { ::chmod (f.getFullPathName().toRawUTF8(), 0644); } });
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Library lib ("libtold");
        const auto file = lib->getLibraryFilePath (false);
        ASSERT_TRUE (lib->saveUserChange());
        // The file's write is the save queue's: read once it is done, not while it may still run.
        lib->waitForWrites();
        const auto before = readBytes (file);
        std::vector<M::SaveFailure> told;
        lib->setSaveFailureTeller ([&told] (const M::SaveFailure& f) { told.push_back (f); });
        bool full = c.block == nullptr;
        lib->setFileWriter ([&full] (const juce::File& target, const juce::String& text, juce::String* error, int* number) {
            if (full && target.getFileName() == "Libraries.xml")
            {
                *error = "No space left on device";
                *number = ENOSPC;
                return false;
            }
            return plektra::platform::safefile::writeAtomically (target, text, 0644, error, number);
        });
        if (c.block)
            c.block (file);

        // Each change is kept in the copy before its save returns; the library file's write,
        // on the save queue's thread, fails.
        lib.add ("Music", 1);
        EXPECT_TRUE (lib->saveUserChange());
        lib->waitForWrites();
        ASSERT_EQ (told.size(), 1u) << "the failure was not told at once";
        lib.add ("Music", 2);
        EXPECT_TRUE (lib->saveUserChange());
        lib->waitForWrites();
        ASSERT_EQ (told.size(), 1u) << "the second failure of the run is not told again";
        EXPECT_EQ (told[0].file, file);
        EXPECT_EQ (told[0].errorNumber, c.errorNumber) << told[0].detail;
        EXPECT_FALSE (told[0].atQuit);
        EXPECT_TRUE (lib->isUnsaved());
        if (c.block == nullptr)
        {
            EXPECT_EQ (readBytes (file), before);
        }

        // The quit: the file still cannot be written, so the tree goes into the auto-save copy.
        EXPECT_FALSE (lib->saveBeforeQuit());
        ASSERT_EQ (told.size(), 2u);
        EXPECT_TRUE (told[1].atQuit);
        EXPECT_EQ (told[1].errorNumber, c.errorNumber);
        const auto copy = lib->getAutosaveFile();
        EXPECT_EQ (told[1].keptIn, copy);
        EXPECT_NE (readBytes (copy).find (libtest::hexOf (2)), std::string::npos) << "the copy holds the last change";

        // Writable again: the next write ends the run, and a later failure is told again.
        if (c.unblock)
            c.unblock (file);
        full = false;
        EXPECT_TRUE (lib->saveUserChange());
        lib->waitForWrites();
        EXPECT_FALSE (lib->isUnsaved());
        EXPECT_TRUE (lib->saveBeforeQuit());
        EXPECT_EQ (told.size(), 2u) << "nothing left to tell at the quit";
        EXPECT_NE (readBytes (file).find (libtest::hexOf (2)), std::string::npos);
        EXPECT_FALSE (copy.existsAsFile()) << "the copy stayed once the file held the tree";
        full = true;
        lib.add ("Music", 3);
        EXPECT_FALSE (lib->saveToFile (file));
        EXPECT_EQ (told.size(), 3u);
        EXPECT_TRUE (lib.folder.findChildFiles (juce::File::findFiles, false, "*.tmp-*").isEmpty());
    }
}

TEST (CPKLibraryManagerFiles, IdsAreCheckedAndItemsUpgraded)
{
    Library lib ("libids");
    const std::string text = std::string ("<Root><Version Version=\"1.52.3\"/><Libraries ID=\"155835e1e168c622b9897ddb1a5038c1\">")
                             + "<Folder ID=\"f073fb1f90c9214aa6466a5a26af966a\" Name=\"Local\">"
                             + "<Library ID=\"be83859c0879f25f413476996e41f87a\" MasterLibrary=\"Effect\">"
                             + "<Item Type=\"EffectEx\" ID=\"not-an-id\" Comment=\"Humbacking\" Order=\"7\"/>"
                             + "<Item Type=\"EffectEx\" ID=\"" + libtest::hexOf (5) + "\"/>"
                             + "<Item Type=\"EffectEx\" ID=\"" + libtest::hexOf (5) + "\"/>"
                             + "</Library>"
                             + "<Library ID=\"c17a240d2769d765f8cbcf04f5cfd2e2\" MasterLibrary=\"Sieve\">"
                             + "<Item Type=\"Chaff\" ID=\"" + libtest::hexOf (6) + "\"/></Library>"
                             + "<Library ID=\"" + libtest::hexOf (50) + "\" Name=\"User\">"
                             + "<Item ID=\"" + libtest::hexOf (60) + "\" OriginalID=\"" + libtest::hexOf (6) + "\"/>"
                             + "<Item ID=\"" + libtest::hexOf (61) + "\" OriginalID=\"" + libtest::hexOf (404) + "\"/>"
                             + "</Library></Folder></Libraries></Root>";
    writeBytes (lib->getLibraryFilePath (false), text);
    EXPECT_EQ (lib->initialise(), M::loadedNormally);
    EXPECT_EQ (lib->getDataVersion(), "1.52.3");

    auto* effects = lib.node (M::allEffectProgramsId);
    ASSERT_GE (effects->children.size(), 3u);
    const auto a = effects->children[0]->id, b = effects->children[1]->id, c = effects->children[2]->id;
    EXPECT_FALSE (a.isNull());
    EXPECT_EQ (b, idOf (5));
    EXPECT_NE (c, idOf (5)); // a duplicate is made unique
    EXPECT_NE (c, a);
    EXPECT_EQ (effects->children[0]->getXml()->getStringAttribute ("ID"), a.toString());
    EXPECT_FALSE (effects->children[0]->getXml()->hasAttribute ("Order"));
    // An older file gets the preset text fixes.
    EXPECT_EQ (effects->children[0]->getXml()->getStringAttribute ("Comment"), "Humbucker");

    auto* sieve = lib->findItem (idOf (6), "Sieve", nullptr, false);
    ASSERT_NE (sieve, nullptr);
    EXPECT_EQ (sieve->getXml()->getStringAttribute ("Type"), "Sieve");

    // A reference finds its master by OriginalID; one without a master and without data goes.
    auto* user = lib->findLibrary (idOf (50), nullptr, true);
    ASSERT_EQ (user->children.size(), 1u);
    EXPECT_EQ (user->children[0]->id, idOf (60));
    EXPECT_EQ (user->children[0]->owner, sieve);
    // Built-in nodes the file lacked were made again.
    EXPECT_NE (lib.node (M::myLibraryFolderId), nullptr);
    EXPECT_NE (lib.node (M::allMusicId), nullptr);
}

// A library as large as a big collection, with IDs made by counting (they differ in their last
// bytes only): every reference reaches its own master, a repeated ID is made unique, an entry
// without master becomes one when it carries data and goes when it does not.
TEST (CPKLibraryManagerFiles, EveryReferenceOfALargeLibraryFindsItsMaster)
{
    Library lib ("liblarge");
    constexpr unsigned songs = 20000;
    std::string text = "<Root><Version Version=\"1.52.3\"/><Libraries ID=\"155835e1e168c622b9897ddb1a5038c1\">"
                       "<Folder ID=\"f073fb1f90c9214aa6466a5a26af966a\" Name=\"Local\">"
                       "<Library ID=\"" + std::string (M::allMusicId) + "\" MasterLibrary=\"Music\" Name=\"All Music\">";
    for (unsigned i = 1; i <= songs; ++i)
        text += "<Item Type=\"Music\" ID=\"" + libtest::hexOf (i) + "\" OriginalID=\"" + libtest::hexOf (i) + "\" Name=\"Song "
                + std::to_string (i) + "\"/>";
    text += "<Item Type=\"Music\" ID=\"" + libtest::hexOf (1) + "\" Name=\"Repeat\"/></Library>";
    text += "<Library ID=\"" + libtest::hexOf (1000000) + "\" Name=\"Every third\">";
    for (unsigned i = 3; i <= songs; i += 3)
        text += "<Item ID=\"" + libtest::hexOf (2000000 + i) + "\" OriginalID=\"" + libtest::hexOf (i) + "\"/>";
    text += "<Item ID=\"" + libtest::hexOf (3000001) + "\" OriginalID=\"" + libtest::hexOf (4000001)
            + "\" Type=\"Music\" Name=\"Carried\"/>";
    text += "<Item ID=\"" + libtest::hexOf (3000002) + "\" OriginalID=\"" + libtest::hexOf (4000002) + "\"/>";
    text += "</Library></Folder></Libraries></Root>";
    writeBytes (lib->getLibraryFilePath (false), text);
    EXPECT_EQ (lib->initialise(), M::loadedNormally);

    auto* music = lib.node (M::allMusicId);
    ASSERT_NE (music, nullptr);
    ASSERT_EQ (music->children.size(), songs + 2u);
    for (unsigned i = 1; i <= songs; ++i)
        ASSERT_EQ (music->children[i - 1]->id, idOf (i));
    const auto repeat = music->children[songs]->id;
    EXPECT_NE (repeat, idOf (1));
    EXPECT_EQ (music->children[songs]->getXml()->getStringAttribute ("ID"), repeat.toString());
    EXPECT_EQ (music->children[songs + 1]->id, idOf (4000001));

    auto* list = lib->findLibrary (idOf (1000000), nullptr, true);
    ASSERT_NE (list, nullptr);
    ASSERT_EQ (list->children.size(), songs / 3 + 1);
    for (unsigned k = 0; k < songs / 3; ++k)
    {
        const auto* entry = list->children[k];
        ASSERT_EQ (entry->id, idOf (2000000 + 3 * (k + 1)));
        ASSERT_NE (entry->owner, nullptr);
        ASSERT_EQ (entry->owner, music->children[3 * (k + 1) - 1]);
    }
    EXPECT_EQ (list->children.back()->owner, music->children[songs + 1]);
    EXPECT_EQ (list->children.back()->getXml()->getStringAttribute ("Name"), "Carried");
}

// A library too large for one thread to read (its songs' nodes made on several, its text cut into
// pieces) gives the tree a small one gives: the songs in their order with their attributes, IDs
// mended as they always were (a repeat made unique on the node and its element, a missing or
// broken OriginalID made the ID), and the list's references on their masters.
TEST (CPKLibraryManagerFiles, ALargeLibraryIsReadAsASmallOneIs)
{
    constexpr unsigned songs = 45000;
    std::string text = "<Root><Version Version=\"1.52.3\"/><Libraries ID=\"155835e1e168c622b9897ddb1a5038c1\">"
                       "<Folder ID=\"f073fb1f90c9214aa6466a5a26af966a\" Name=\"Local\">"
                       "<Library ID=\"" + std::string (M::allMusicId) + "\" MasterLibrary=\"Music\" Name=\"All Music\">\n";
    auto song = [] (unsigned i) { return i == 7 ? juce::String (libtest::hexOf (i)).toUpperCase().toStdString() : libtest::hexOf (i); };
    for (unsigned i = 1; i <= songs; ++i)
    {
        const auto id = i % 1000 == 999 ? libtest::hexOf (i - 1) : song (i); // every thousandth repeats the one before
        text += "<Item Type=\"Music\" ID=\"" + id + "\"";
        if (i % 500 != 3)
            text += " OriginalID=\"" + (i % 500 == 4 ? std::string ("broken") : id) + "\"";
        text += " Name=\"Song " + std::to_string (i) + "\" Year=\"" + std::to_string (1960 + i % 3) + "\" Order=\"" + std::to_string (i) + "\"/>\n";
    }
    text += "</Library><Library ID=\"" + libtest::hexOf (1000000) + "\" Name=\"Every fifth\">\n";
    for (unsigned i = 5; i <= songs; i += 5)
        text += "<Item ID=\"" + libtest::hexOf (i % 1000 == 0 ? 2000005 : 2000000 + i) + "\" OriginalID=\"" + song (i) + "\" Order=\"" + std::to_string (i) + "\"/>\n";
    text += "</Library></Folder></Libraries></Root>";

    struct Read
    {
        std::vector<std::string> songs;                      // each song's ID, OriginalID and element
        std::vector<std::pair<std::string, size_t>> entries; // each entry's ID and its master's place
    };
    auto load = [&] (size_t pieceBytes)
    {
        const auto before = plektra::platform::xml::getLargeElementBytes();
        plektra::platform::xml::setLargeElementBytes (pieceBytes);
        Library lib ("liblargethreads");
        writeBytes (lib->getLibraryFilePath (false), text);
        EXPECT_EQ (lib->initialise(), M::loadedNormally);
        plektra::platform::xml::setLargeElementBytes (before);
        Read read;
        auto* music = lib.node (M::allMusicId);
        for (auto* node : music->children)
            read.songs.push_back (node->id.toString().toStdString() + " " + node->originalId.toString().toStdString() + " "
                                  + node->getXml()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).toStdString());
        auto* list = lib->findLibrary (idOf (1000000), nullptr, true);
        for (auto* entry : list->children)
        {
            const auto at = std::find (music->children.begin(), music->children.end(), entry->owner);
            read.entries.emplace_back (entry->id.toString().toStdString(), static_cast<size_t> (at - music->children.begin()));
        }
        return read;
    };
    const auto whole = load (size_t (1) << 40);
    auto inPieces = load (64 * 1024);
    // The fresh IDs of repeats are new at each load.
    ASSERT_EQ (inPieces.songs.size(), whole.songs.size());
    ASSERT_EQ (inPieces.entries.size(), whole.entries.size());
    for (size_t k = 0; k < whole.songs.size(); ++k)
        if ((k + 1) % 1000 != 999)
        {
            EXPECT_EQ (inPieces.songs[k], whole.songs[k]);
        }
    for (size_t k = 0; k < whole.entries.size(); ++k)
    {
        EXPECT_EQ (inPieces.entries[k].second, whole.entries[k].second);
        if (5 * (k + 1) % 1000 != 0)
        {
            EXPECT_EQ (inPieces.entries[k].first, whole.entries[k].first);
        }
    }

    ASSERT_EQ (whole.songs.size(), songs);
    std::set<std::string> ids;
    for (unsigned i = 1; i <= songs; ++i)
    {
        const auto& line = whole.songs[i - 1];
        const auto id = line.substr (0, 32), original = line.substr (33, 32);
        ASSERT_TRUE (ids.insert (id).second) << line;
        ASSERT_NE (line.find ("Name=\"Song " + std::to_string (i) + "\""), std::string::npos) << line;
        ASSERT_EQ (line.find ("Order="), std::string::npos) << line;
        if (i % 1000 == 999)
        {
            // A repeat: a fresh ID on the node and in its element, its OriginalID with it.
            EXPECT_NE (id, libtest::hexOf (i - 1));
            EXPECT_NE (line.find ("ID=\"" + id + "\""), std::string::npos) << line;
            EXPECT_EQ (original, id) << line;
            continue;
        }
        EXPECT_EQ (id, libtest::hexOf (i)) << line;
        EXPECT_EQ (original, id) << line;
        // The ID as written, a missing OriginalID the ID's text, a broken one the ID.
        EXPECT_NE (line.find ("ID=\"" + song (i) + "\""), std::string::npos) << line;
        if (i % 500 == 3)
        {
            EXPECT_NE (line.find ("OriginalID=\"" + song (i) + "\""), std::string::npos) << line;
        }
        if (i % 500 == 4)
        {
            EXPECT_NE (line.find ("OriginalID=\"" + libtest::hexOf (i) + "\""), std::string::npos) << line;
        }
    }
    // Each entry on its song; of the repeated entry IDs the first stays and the others are new.
    ASSERT_EQ (whole.entries.size(), songs / 5);
    std::set<std::string> entryIds;
    for (unsigned k = 0; k < songs / 5; ++k)
    {
        const unsigned i = 5 * (k + 1);
        EXPECT_EQ (whole.entries[k].second, i - 1);
        EXPECT_TRUE (entryIds.insert (whole.entries[k].first).second);
        if (i % 1000 != 0)
        {
            EXPECT_EQ (whole.entries[k].first, libtest::hexOf (2000000 + i));
        }
    }
}

TEST (CPKLibraryManagerFiles, PresetsMergeOnlyIntoOlderFiles)
{
    Library lib ("libpresets");
    auto* effects = lib.node (M::allEffectProgramsId);
    auto* presetList = lib.node (M::presetGuitarProgramsId);
    // A first start has the presets, each in its master library and as a reference in its list.
    const juce::Uuid initial ("5e3a8c1047d24b6f9a0d1c2e3f405161");
    auto* initialProgram = lib->findItem (initial, "Effect", nullptr, false);
    ASSERT_NE (initialProgram, nullptr);
    EXPECT_EQ (initialProgram->getXml()->getStringAttribute ("Name"), "INITIAL PROGRAM");
    ASSERT_FALSE (presetList->children.empty());
    EXPECT_EQ (presetList->children[0]->owner, initialProgram);
    EXPECT_NE (lib->findItem (juce::Uuid ("8b2f6d0e91c34a7d8e5f60718293a4b5"), "Sieve", nullptr, false), nullptr);
    const auto presets = effects->children.size();
    ASSERT_GT (presets, 1u);

    // The user deletes one preset and renames another; this version's file keeps both choices.
    auto* second = effects->children[1];
    const auto deletedId = second->id;
    lib->removeItem (second, false);
    initialProgram->getXml()->setAttribute ("Name", "Mine now");
    const auto file = lib->getLibraryFilePath (false);
    ASSERT_TRUE (lib->saveToFile (file));
    EXPECT_EQ (lib->initialise(), M::loadedNormally);
    EXPECT_EQ (lib->findItem (deletedId, "Effect", nullptr, false), nullptr);
    EXPECT_EQ (lib->findItem (initial, "Effect", nullptr, false)->getXml()->getStringAttribute ("Name"), "Mine now");

    // A file of an older version gets the presets it lacks, and still keeps what it has.
    auto text = readBytes (file);
    const auto at = text.find ("Version=\"1.52.4\"");
    ASSERT_NE (at, std::string::npos);
    text.replace (at, 16, "Version=\"1.0.0\"");
    writeBytes (file, text);
    EXPECT_EQ (lib->initialise(), M::loadedNormally);
    EXPECT_NE (lib->findItem (deletedId, "Effect", nullptr, false), nullptr);
    EXPECT_EQ (lib->findItem (initial, "Effect", nullptr, false)->getXml()->getStringAttribute ("Name"), "Mine now");
    EXPECT_EQ (lib.node (M::allEffectProgramsId)->children.size(), presets);
}

TEST (CPKLibraryManagerFiles, KeptPresetFilesAreWhatTheGeneratorWrites)
{
    const auto out = libtest::freshFolder ("libpresetgen");
    std::string log;
    ASSERT_EQ (plektra::test::runProgram ({ PLEKTRA_MAKE_PRESETS, out.getFullPathName().toStdString() }, &log), 0) << log;
    for (const char* name : { "PresetGuitarPrograms.xml", "PresetSievePrograms.xml", "PresetRhythmPatterns.xml" })
    {
        SCOPED_TRACE (name);
        const juce::File kept (juce::String ((plektra::test::sourceDir() / "resources" / "xml" / name).string()));
        EXPECT_EQ (readBytes (out.getChildFile (name)), readBytes (kept));
    }
}

namespace
{
juce::StringArray fileNames (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
        names.add (f.getFileName());
    return names;
}
} // namespace

// Saves killed before their rename leave "<file>.tmp-XXXXXX" behind. The first start after clears
// every one that no process holds open, newer than its file or beside none (a clean quit deletes the
// auto-save copy a killed auto-save was writing), and nothing that is not one of them.
TEST (CPKLibraryManagerFiles, StartRemovesTheLeftoversOfKilledSavesOnly)
{
    const auto folder = libtest::freshFolder ("libleftovers");
    {
        Library lib ("libleftoverssrc");
        fill (lib);
        ASSERT_TRUE (lib->saveToFile (folder.getChildFile ("Libraries.xml")));
    }
    const auto target = folder.getChildFile ("Libraries.xml");
    ASSERT_TRUE (target.copyFileTo (folder.getChildFile (".Libraries.xml")));
    const auto now = juce::Time::getCurrentTime();
    const auto before = now - juce::RelativeTime::minutes (10);
    const auto after = now + juce::RelativeTime::minutes (10);
    ASSERT_TRUE (target.setLastModificationTime (now));
    ASSERT_TRUE (folder.getChildFile (".Libraries.xml").setLastModificationTime (now));

    struct Case
    {
        const char* name;
        juce::Time written;
        bool removed;
    };
    const Case cases[] = {
        { "Libraries.xml.tmp-a1B2c3", before, true },    // a save killed before the last good one
        { "Libraries.xml.tmp-Zz9Yy8", before, true },
        { ".Libraries.xml.tmp-Q7w8E9", before, true },   // the auto-save copy's own
        { "Libraries.xml.tmp-NEWER1", after, true },     // newer than its file, yet nothing writes it
        { "Preferences.xml.tmp-Pr3f00", after, true },   // the settings' own, beside them
        { "Libraries.xml.tmp-abc", before, false },      // not six characters
        { "Libraries.xml.tmp-ab_c-1", before, false },   // not what the pattern makes
        { "Gone.xml.tmp-a1B2c3", before, true },         // no file of that name to replace
        { ".Gone.xml.tmp-h1dd3n", after, true },         // a killed auto-save's, its copy deleted since
        { "Libraries.xml.bak", before, false },
        { "notes.tmp-a1B2c3.txt", before, false },
    };
    for (const auto& c : cases)
    {
        const auto f = folder.getChildFile (c.name);
        ASSERT_TRUE (f.replaceWithText (juce::String ("partial ") + c.name));
        ASSERT_TRUE (f.setLastModificationTime (c.written));
    }
    // A link of the pattern to someone else's file is not a file of ours.
    const auto elsewhere = libtest::freshFolder ("libleftoversother").getChildFile ("theirs.txt");
    ASSERT_TRUE (elsewhere.replaceWithText ("theirs"));
    const auto link = folder.getChildFile ("Libraries.xml.tmp-L1nk00");
    ASSERT_EQ (::symlink (elsewhere.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (elsewhere.setLastModificationTime (before));
    // One that a process holds open is a save still running.
    const auto running = folder.getChildFile (".Libraries.xml.tmp-RuN123");
    ASSERT_TRUE (running.replaceWithText ("being written"));
    auto held = running.createInputStream();
    ASSERT_NE (held, nullptr);

    // And what the writer itself leaves when its process dies mid-write (here at the file size
    // limit), beside the library and beside its auto-save copy.
    juce::StringArray killedSaves;
    const auto partial = juce::String::repeatedString ("partial ", 1000);
    for (const auto& file : { target, folder.getChildFile (".Libraries.xml") })
    {
        const auto namesBefore = fileNames (folder);
        const pid_t child = ::fork();
        ASSERT_GE (child, 0);
        if (child == 0)
        {
            std::signal (SIGXFSZ, SIG_DFL);
            const rlimit small { 64, 64 };
            ::setrlimit (RLIMIT_FSIZE, &small);
            plektra::platform::safefile::writeAtomically (file, partial);
            ::_exit (0);
        }
        int status = 0;
        ASSERT_EQ (::waitpid (child, &status, 0), child);
        ASSERT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGXFSZ) << "the save was not cut off: " << status;
        auto left = fileNames (folder);
        for (const auto& name : namesBefore)
            left.removeString (name);
        ASSERT_EQ (left.size(), 1) << left.joinIntoString (", ");
        ASSERT_TRUE (folder.getChildFile (left[0]).setLastModificationTime (before));
        killedSaves.add (left[0]);
    }

    for (int start = 0; start < 2; ++start)
    {
        SCOPED_TRACE ("start " + std::to_string (start + 1));
        libtest::ResourceScope resources;
        CPKLibraryManager manager (folder);
        manager.initialise();
        for (const auto& c : cases)
            EXPECT_EQ (folder.getChildFile (c.name).existsAsFile(), ! c.removed) << c.name;
        for (const auto& name : killedSaves)
            EXPECT_FALSE (folder.getChildFile (name).existsAsFile()) << name;
        EXPECT_TRUE (running.existsAsFile()) << "the file of a save still running was removed";
        EXPECT_TRUE (link.isSymbolicLink());
        EXPECT_EQ (elsewhere.loadFileAsString(), juce::String ("theirs"));
        EXPECT_TRUE (target.existsAsFile());
    }
}
