// The MP4 genre table: its spellings and extensions, and that it is what its script makes.
#include "externals/Kelpie/library/ID3v1Genres.h"
#include "externals/Kelpie/library/util/Mp4GenreTable.h"
#include "tests/externals/Kelpie/library/KelpieTestUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

TEST (Mp4GenreTable, NamesWhereItDiffersAndBeyondTheId3v1List)
{
    // The table ends at index 148; 149 and -1 lie just outside it and must give a null pointer,
    // not an empty name.
    struct
    {
        int index;
        const char* name;
    } cases[] = {{0, "Blues"},          {80, "Folk"},          {81, "Folk/Rock"},        {82, "National folk"},
                 {84, "Fast-fusion"},    {117, "Powder Ballad"}, {123, "A Capella"},       {125, "Dance Hall"},
                 {126, "Goa"},           {128, "Club House"},    {133, "Afro-Punk"},       {136, "Christian Gangsta"},
                 {140, "Contemporary C"}, {146, "JPop"},         {147, "SynthPop"},        {148, "Unknown"}};
    for (const auto& c : cases)
        EXPECT_STREQ (kelpie::getMp4GenreName (c.index), c.name) << c.index;
    EXPECT_EQ (kelpie::getMp4GenreName (149), nullptr);
    EXPECT_EQ (kelpie::getMp4GenreName (-1), nullptr);

    // Everything not respelled is the ID3v1 list as the tag readers know it.
    for (int i = 0; i < kelpie::id3v1GenreCount; ++i)
    {
        // The five exceptions are spelled differently in the MP4 table and are covered by the
        // cases above. A further respelling has to be entered in both places.
        if (i != 81 && i != 82 && i != 84 && i != 117 && i != 123)
        {
            EXPECT_STREQ (kelpie::getMp4GenreName (i), kelpie::getID3v1GenreName (i)) << i;
        }
    }
}

TEST (Mp4GenreTable, CheckedInSourceIsWhatTheScriptWrites)
{
    const auto dir = plektra::test::sourceDir() / "externals/Kelpie/library/util";
    const auto fresh = plektra::test::freshDir ("genres") / "Mp4GenreTable.cpp";
    // The script takes its output path as an argument, so the fresh copy goes to a scratch
    // directory and the source tree stays untouched.
    ASSERT_EQ (plektra::test::runProgram ({"python3", (dir / "make_mp4_genre_table.py").string(), fresh.string()}), 0);
    // Compares bytes, so line endings and trailing spaces count too. After a change to the script,
    // its output must be checked in again.
    EXPECT_EQ (kelpie::test::readBytes (fresh), kelpie::test::readBytes (dir / "Mp4GenreTable.cpp"));
}
