// The library's save path: the document written straight from the tree, the copy kept before a
// change's save returns, the library file written on the save queue's thread, and the quit.

#include "tests/common/library/LibraryManagerTestSupport.h"

#include "common/library/CPKLibraryWriter.h"
#include "platform/SafeFile.h"
#include "platform/XmlReader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>

#include <sys/stat.h>

using libtest::Library;
using M = CPKLibraryManager;

namespace
{
using libtest::readBytes;

// A tree with what the writer must escape or keep: markup characters, line ends and tabs in
// attributes, control characters, text beyond ASCII, an item with child elements and text, a
// reference list, a nested folder and an online library with this run's results.
void fillTricky (Library& lib)
{
    auto* folder = lib->createFolder ("Rock & \"Roll\" <live>", juce::Uuid::null());
    auto* inner = lib->createFolder ("Inner\tfolder", folder->id);
    auto* list = lib->findLibrary (lib->addLibrary ("Set\nlist", "Local", inner->id, juce::Uuid::null()), nullptr, true);
    const char* names[] = { "Plain", "\xc3\xa4\xc3\xb6\xc3\xbc & <tag> \"quoted\" 'single'", "\xe3\x82\xb9\xe3\x83\x8a\xe3\x83\x83\xe3\x83\x97",
                            "emoji \xf0\x9f\x8e\xb8", "line\r\nend\ttab", "ctrl\x01\x1f\x7f" };
    unsigned n = 1;
    for (const char* name : names)
    {
        auto* item = lib.add ("Music", n, n % 2 == 0 ? list : nullptr, "x");
        item->getXml()->setAttribute ("Name", juce::String::fromUTF8 (name));
        ++n;
    }
    auto* program = lib.add ("Effect", 40, list);
    auto* routing = program->getXml()->createNewChildElement ("Routing");
    routing->setAttribute ("Module", 3);
    auto* note = program->getXml()->createNewChildElement ("Note");
    note->addTextElement (juce::String::fromUTF8 ("a text\nwith <markup> & \xc3\xa4"));
    note->createNewChildElement ("Inside")->setAttribute ("Value", "1");
    lib.add ("Sieve", 41);
    if (auto* online = lib->findLibrary (juce::Uuid (M::topHitId), nullptr, true))
    {
        auto e = libtest::xml ("<Item Type=\"Music\" ID=\"" + libtest::hexOf (90) + "\" Name=\"found\"/>");
        lib->setOnlineResults (online, { CPKLibData::createFromXml (e.get()) });
    }
}

std::unique_ptr<juce::XmlElement> parsed (const std::string& bytes)
{
    juce::String why;
    auto e = plektra::platform::xml::parse (bytes.data(), bytes.size(), &why);
    EXPECT_NE (e, nullptr) << why;
    return e;
}
} // namespace

// The bytes are the tree the toolkit's copy of it gives (the writer of earlier builds), attribute
// for attribute; they are fewer than that writer's, with no attribute wrapped onto a line of its own;
// and a manager that loads them has the same tree again. The earlier writer's file still loads too.
TEST (CPKLibrarySavePath, TheDocumentIsTheTreeInFewerBytesAndLoadsBackTheSame)
{
    Library lib ("savepath-doc");
    fillTricky (lib);
    const auto before = lib->createLibraryDocument();
    const auto bytes = lib->writeLibraryText();
    auto back = parsed (bytes);
    ASSERT_NE (back, nullptr);
    EXPECT_TRUE (back->isEquivalentTo (before.get(), false)) << bytes;
    EXPECT_EQ (libtest::dump (*back), libtest::dump (*before));
    const auto earlier = before->toString();
    EXPECT_LT (bytes.size(), static_cast<size_t> (earlier.getNumBytesAsUTF8()));
    for (const auto& line : juce::StringArray::fromLines (juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size()))))
        EXPECT_TRUE (line.isEmpty() || line.startsWithChar ('<') || line.startsWith ("with") || line.startsWith ("a text"))
            << "a line that does not begin an element: " << line;
    EXPECT_EQ (bytes.find ("found"), std::string::npos) << "the online results were written";

    for (bool earlierWriter : { false, true })
    {
        SCOPED_TRACE (earlierWriter ? "the earlier writer's file" : "this writer's file");
        const auto other = libtest::freshFolder ("savepath-doc-back");
        const auto file = other.getChildFile ("Libraries.xml");
        if (earlierWriter)
            ASSERT_TRUE (file.replaceWithText (earlier));
        else
            ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        M again (other);
        EXPECT_EQ (again.initialise(), M::loadedNormally);
        const auto reloaded = again.createLibraryDocument();
        EXPECT_EQ (libtest::dump (*reloaded), libtest::dump (*before));
        EXPECT_EQ (again.writeLibraryText(), bytes);
    }
}

// A change's save keeps the change in the copy before it returns; the library file follows on the
// queue's thread, and the copy goes once the file holds it. Held at the library file's write (as a
// kill would find it), a start from the folder finds the change in the copy.
TEST (CPKLibrarySavePath, AChangeIsInTheCopyWhenTheSaveReturnsAndInTheFileAfter)
{
    Library lib ("savepath-copy");
    const auto file = lib->getLibraryFilePath (false);
    ASSERT_TRUE (lib->saveToFile (file));
    std::mutex gate;
    std::condition_variable opened;
    bool open = false;
    std::atomic<int> fileWrites { 0 };
    lib->setFileWriter ([&] (const juce::File& target, const juce::String& text, juce::String* error, int* number) {
        if (target == file)
        {
            std::unique_lock<std::mutex> hold (gate);
            opened.wait (hold, [&] { return open; });
            ++fileWrites;
        }
        return plektra::platform::safefile::writeAtomically (target, text, 0644, error, number);
    });
    for (unsigned n = 1; n <= 3; ++n)
    {
        lib.add ("Music", n);
        ASSERT_TRUE (lib->saveUserChange());
    }
    const auto copy = lib->getAutosaveFile();
    ASSERT_TRUE (copy.existsAsFile());
    EXPECT_EQ (readBytes (file).find (libtest::hexOf (3)), std::string::npos);
    {
        M started (lib.folder);
        EXPECT_EQ (started.initialise(), M::loadedFromAutosaveCopy);
        for (unsigned n = 1; n <= 3; ++n)
            EXPECT_NE (started.findItem (libtest::idOf (n), "Music", nullptr, false), nullptr) << n;
    }
    {
        std::lock_guard<std::mutex> hold (gate);
        open = true;
    }
    opened.notify_all();
    lib->waitForWrites();
    EXPECT_LE (fileWrites.load(), 2) << "the three changes were not written as one";
    EXPECT_NE (readBytes (file).find (libtest::hexOf (3)), std::string::npos);
    EXPECT_FALSE (copy.existsAsFile());
    EXPECT_TRUE (lib->saveBeforeQuit());
    lib->setFileWriter ({});
}

// The quit: a tree the file already holds writes nothing (a read-only library is no reason for a
// box); a change no command saved is written; a file that cannot be written puts the tree in a copy
// that says why, in the settings folder or, when that refuses it too, in the fallback folder, and
// the next start loads it from there and says what happened.
TEST (CPKLibrarySavePath, TheQuitWritesWhatTheFileLacksAndKeepsACopyThatSaysWhy)
{
    struct Case
    {
        const char* name;
        bool folderRefuses;
    };
    for (const Case c : { Case { "the file refuses", false }, Case { "the folder refuses", true } })
    {
        SCOPED_TRACE (c.name);
        Library lib ("savepath-quit");
        const auto fallback = libtest::freshFolder ("savepath-quit-fallback").getChildFile ("Plektra");
        lib->setFallbackCopyFolders ({ fallback });
        const auto file = lib->getLibraryFilePath (false);
        lib.add ("Music", 1);
        ASSERT_TRUE (lib->saveBeforeQuit()) << "a change no command saved";
        EXPECT_NE (readBytes (file).find (libtest::hexOf (1)), std::string::npos);

        std::vector<M::SaveFailure> told;
        lib->setSaveFailureTeller ([&told] (const M::SaveFailure& f) { told.push_back (f); });
        std::atomic<int> writes { 0 };
        lib->setFileWriter ([&] (const juce::File& target, const juce::String& text, juce::String* error, int* number) {
            ++writes;
            if (target == file || (c.folderRefuses && target.getParentDirectory() == lib.folder))
            {
                *error = "Permission denied";
                *number = EACCES;
                return false;
            }
            return plektra::platform::safefile::writeAtomically (target, text, 0644, error, number);
        });
        EXPECT_TRUE (lib->saveBeforeQuit());
        EXPECT_EQ (writes.load(), 0) << "the quit wrote a file that holds the tree";
        EXPECT_TRUE (told.empty());

        lib.add ("Music", 2);
        EXPECT_FALSE (lib->saveBeforeQuit());
        ASSERT_EQ (told.size(), 1u);
        EXPECT_TRUE (told[0].atQuit);
        EXPECT_EQ (told[0].errorNumber, EACCES);
        const auto where = c.folderRefuses ? fallback.getChildFile (".Libraries.xml") : lib->getAutosaveFile();
        EXPECT_EQ (told[0].keptIn, where);
        ASSERT_TRUE (where.existsAsFile());
        lib->setFileWriter ({});
        lib->setSaveFailureTeller ({});

        M next (lib.folder);
        next.setFallbackCopyFolders ({ fallback });
        EXPECT_EQ (next.initialise(), M::loadedFromKeptCopy);
        EXPECT_EQ (next.getLoadedCopy(), where);
        EXPECT_EQ (next.getKeptCopyNotes().keptFor, file.getFullPathName());
        EXPECT_EQ (next.getKeptCopyNotes().keptErrorNumber, EACCES);
        EXPECT_NE (next.findItem (libtest::idOf (2), "Music", nullptr, false), nullptr);
        // Writable now: the start's save puts it in the file, and the copy goes.
        EXPECT_TRUE (next.saveUserChange());
        next.waitForWrites();
        EXPECT_NE (readBytes (file).find (libtest::hexOf (2)), std::string::npos);
        EXPECT_FALSE (where.existsAsFile());
        EXPECT_FALSE (lib->getAutosaveFile().existsAsFile());
    }
}

// A library file an earlier build wrote (its attributes wrapped onto lines of their own) that the
// user made read-only: loaded, it holds the tree until the tree changes, so a quit after a run that
// changed nothing writes nothing and says nothing, however differently this build would write the
// same tree. A rename no command saved, or a song taken out without a word to the listeners, is
// written at the quit; the file refuses it, and the quit keeps the copy and says so. A file of an older version is not the tree the load made of it (presets
// come, the stamp moves on): the quit writes it. Root passes the file's mode, so the file writer
// refuses the library file as the system refuses others.
TEST (CPKLibrarySavePath, AReadOnlyFileOfAnEarlierBuildIsNoReasonForABoxWhenNothingChanged)
{
    struct Case
    {
        const char* name;
        bool rename;
        bool quietRemoval; // a song taken out without telling the listeners
        bool olderVersion; // the file's stamp is of an older version
    };
    for (const Case c : { Case { "nothing changed", false, false, false }, Case { "a rename no command saved", true, false, false },
                          Case { "a removal no listener heard of", false, true, false },
                          Case { "an older version's file", false, false, true } })
    {
        SCOPED_TRACE (c.name);
        Library lib ("savepath-earlier");
        auto* folder = lib->createFolder ("Band", juce::Uuid::null());
        const auto setId = lib->addLibrary ("Set list", "Local", folder->id, juce::Uuid::null());
        auto* list = lib->findLibrary (setId, nullptr, true);
        for (unsigned n = 1; n <= 4; ++n)
            lib.add ("Music", n, n % 2 == 0 ? list : nullptr, "song");
        lib.add ("Effect", 10, list);
        auto document = lib->createLibraryDocument();
        if (c.olderVersion)
        {
            if (auto* v = document->getChildByName ("Version"))
                v->setAttribute ("Version", "1.0.0");
            document->setAttribute ("PlektraVersion", "1.0.0");
        }
        const auto earlier = document->toString();
        ASSERT_NE (earlier.toStdString(), lib->writeLibraryText()) << "the fixture is this build's own writing";

        const auto other = libtest::freshFolder ("savepath-earlier-file");
        const auto file = other.getChildFile ("Libraries.xml");
        ASSERT_TRUE (file.replaceWithText (earlier));
        ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0444), 0);
        const auto before = readBytes (file);
        {
            M again (other);
            ASSERT_EQ (again.initialise(), M::loadedNormally);
            std::vector<M::SaveFailure> told;
            again.setSaveFailureTeller ([&told] (const M::SaveFailure& f) { told.push_back (f); });
            std::atomic<int> fileWrites { 0 };
            again.setFileWriter ([&] (const juce::File& target, const juce::String& text, juce::String* error, int* number) {
                if (target == file)
                {
                    ++fileWrites;
                    *error = "Permission denied";
                    *number = EACCES;
                    return false;
                }
                return plektra::platform::safefile::writeAtomically (target, text, 0644, error, number);
            });
            if (c.rename)
            {
                {
                    CMBXScopedLock guard (again.getTreeLock());
                    again.findLibrary (setId, nullptr, true)->getXml()->setAttribute ("Name", "Gig");
                }
                again.notifyLibraryContentsChanged (nullptr);
            }
            if (c.quietRemoval)
                again.removeItem (again.findItem (libtest::idOf (3), "Music", nullptr, true), false);
            const size_t toldBefore = told.size();
            const bool changed = c.rename || c.quietRemoval || c.olderVersion;
            EXPECT_EQ (again.saveBeforeQuit(), ! changed);
            const auto copy = again.getAutosaveFile();
            if (changed)
            {
                ASSERT_EQ (told.size(), toldBefore + 1);
                EXPECT_TRUE (told.back().atQuit);
                EXPECT_EQ (told.back().errorNumber, EACCES);
                EXPECT_EQ (told.back().keptIn, copy);
                ASSERT_TRUE (copy.existsAsFile());
                if (c.rename)
                {
                    EXPECT_NE (readBytes (copy).find ("Gig"), std::string::npos);
                }
                if (c.quietRemoval)
                {
                    EXPECT_EQ (readBytes (copy).find (libtest::hexOf (3)), std::string::npos);
                }
            }
            else
            {
                EXPECT_EQ (fileWrites.load(), 0) << "the quit wrote a file that holds the tree";
                EXPECT_TRUE (told.empty());
                EXPECT_FALSE (copy.existsAsFile());
                // Asked again, as a second quit would ask, the answer holds.
                EXPECT_TRUE (again.saveBeforeQuit());
                EXPECT_TRUE (told.empty());
            }
            again.setFileWriter ({});
            again.setSaveFailureTeller ({});
        }
        EXPECT_EQ (readBytes (file), before) << "the read-only file was replaced";
        ::chmod (file.getFullPathName().toRawUTF8(), 0644);
    }
}

// The browser generator's library of 200,000 songs and ten lists of 40,000 references (written by
// python3-lxml): its tree written (the long lists in pieces side by side) is, element for element,
// the toolkit's copy of the tree; loaded back, it writes the same bytes again.
TEST (CPKLibrarySavePath, TheLargeLibraryRoundTripsToTheSameTree)
{
    libtest::ResourceScope resources;
    const auto folder = libtest::freshFolder ("savepath-large");
    const auto file = folder.getChildFile ("Libraries.xml");
    const auto source = plektra::test::sourceDir();
    ASSERT_EQ (plektra::test::runProgram ({ "/usr/bin/python3", (source / "tests/common/panes/library/make_library.py").string(),
                                            (source / "resources/xml/Libraries2_Template.xml").string(),
                                            file.getFullPathName().toStdString(), "200000", "10", "11" }),
               0)
        << "the generator (python3-lxml) did not run";
    std::string bytes;
    {
        M first (folder);
        ASSERT_EQ (first.initialise(), M::loadedNormally);
        ASSERT_EQ (first.findMasterLibrary ("Music")->children.size(), 200000u);
        bytes = first.writeLibraryText();
        const auto copy = first.createLibraryDocument();
        auto back = parsed (bytes);
        ASSERT_NE (back, nullptr);
        EXPECT_TRUE (back->isEquivalentTo (copy.get(), false));
    }
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    M second (folder);
    ASSERT_EQ (second.initialise(), M::loadedNormally);
    EXPECT_TRUE (second.writeLibraryText() == bytes) << "the tree loaded back writes other bytes";
}
