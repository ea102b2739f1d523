// Finding a song entry of a list by the file it refers to.

#include "tests/common/library/LibraryManagerTestSupport.h"

#include <gtest/gtest.h>

using libtest::Library;
using M = CPKLibraryManager;

// The entry of the list asked, whose song's file is the one named; a file of a like name, another
// list, or no list at all finds none.
TEST (CPKLibraryManagerSongPath, TheEntryOfAListIsFoundByItsSongsFile)
{
    Library lib ("libsongpath");
    lib->setTagReader ([] (const juce::File&, juce::XmlElement&) { return true; });
    auto* recordings = lib->getLibrary (juce::Uuid (M::myRecordingsId), true);
    auto* allMusic = lib->getLibrary (juce::Uuid (M::allMusicId), true);
    ASSERT_NE (recordings, nullptr);
    const auto first = lib.folder.getChildFile ("My Recording 1.wav");
    const auto tenth = lib.folder.getChildFile ("My Recording 10.wav");
    auto* entry = lib->addAudioFile (first, recordings);
    ASSERT_NE (entry, nullptr);
    auto* other = lib->addAudioFile (tenth, allMusic);
    ASSERT_NE (other, nullptr);

    auto* found = lib->findSongByPath (first, recordings);
    ASSERT_NE (found, nullptr);
    EXPECT_EQ (found->getMaster(), entry->getMaster());
    EXPECT_EQ (found->parent, recordings);
    EXPECT_NE (lib->findSongByPath (first, allMusic), nullptr) << "the master is in All Music";
    EXPECT_EQ (lib->findSongByPath (tenth, recordings), nullptr) << "a song of All Music alone";
    EXPECT_EQ (lib->findSongByPath (lib.folder.getChildFile ("My Recording 1.wa"), recordings), nullptr);
    EXPECT_EQ (lib->findSongByPath (lib.folder.getChildFile ("My Recording 1.WAV"), recordings), nullptr);
    EXPECT_EQ (lib->findSongByPath (first, nullptr), nullptr);

    // A program entry carrying a "Path" is no song.
    auto program = libtest::xml ("<Item Type=\"Effect\" ID=\"" + libtest::hexOf (77) + "\" Name=\"P\" Path=\""
                                 + lib.folder.getChildFile ("p.wav").getFullPathName().toStdString() + "\"/>");
    ASSERT_NE (lib->addItemFromXml (program.get(), nullptr, { false, false }), nullptr);
    auto* programs = lib->findMasterLibrary ("Effect", nullptr);
    ASSERT_NE (programs, nullptr);
    EXPECT_EQ (lib->findSongByPath (lib.folder.getChildFile ("p.wav"), programs), nullptr);
}
