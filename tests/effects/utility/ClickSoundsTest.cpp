/*
 * Guards the metronome's click sounds from generator to program. One test runs the Python
 * generator into a fresh folder and compares its output byte for byte with the committed PCM
 * files; the other looks up the embedded copies by voice name. Both lean on one table of byte
 * sizes, so a changed sound needs its new size entered there too.
 */
#include "effects/utility/CNQFXMetronomeVst.h"
#include "resources/EmbeddedResources.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
std::vector<char> readFile (const std::filesystem::path& p)
{
    // A file that can't be opened reads as an empty vector, so two missing files would compare
    // equal; the size check against the table catches that.
    std::ifstream f (p, std::ios::binary);
    return { std::istreambuf_iterator<char> (f), std::istreambuf_iterator<char>() };
}

struct ClickSize
{
    const char* file;
    std::size_t bytes;
};
const ClickSize kSizes[] = { { "CLICK_ACC", 17640 },     { "CLICK_NORMAL", 21418 },     { "SIDESTICK_ACC", 33520 },
                             { "SIDESTICK_NORMAL", 23924 }, { "COWBELL_ACC", 25480 },  { "COWBELL_NORMAL", 21660 },
                             { "HIHAT_ACC", 39494 },     { "HIHAT_NORMAL", 27758 } };
} // namespace

TEST (ClickSounds, GeneratorReproducesTheCommittedFiles)
{
    const auto out = plektra::test::freshDir ("clicks");
    const auto script = plektra::test::sourceDir() / "resources/generators/make_clicks.py";
    ASSERT_EQ (plektra::test::runProgram ({ "/usr/bin/python3", script.string(), out.string() }), 0);
    for (const auto& c : kSizes)
    {
        SCOPED_TRACE (c.file);
        const auto committed = readFile (plektra::test::sourceDir() / "resources/pcm" / (std::string (c.file) + ".pcm"));
        const auto fresh = readFile (out / (std::string (c.file) + ".pcm"));
        EXPECT_EQ (committed.size(), c.bytes);
        EXPECT_TRUE (committed == fresh);
    }
}

TEST (ClickSounds, EmbeddedUnderTheVoiceNamesWithTheirSizes)
{
    for (int v = 0; v < CNQFXMetronomeVst::kNumVoices; ++v)
    {
        const auto r = plektra::resources::find (CNQFXMetronomeVst::kVoiceResourceNames[v], "pcm");
        SCOPED_TRACE (CNQFXMetronomeVst::kVoiceResourceNames[v]);
        bool known = false;
        for (const auto& c : kSizes)
            known = known || r.bytes.size() == c.bytes;
        EXPECT_TRUE (known);
    }
    // Upper and lower case extensions must both resolve.
    EXPECT_EQ (plektra::resources::find ("Click_acc", "PCM").bytes.size(), 17640u);
    EXPECT_EQ (plektra::resources::find ("HiHat_normal", "pcm").bytes.size(), 27758u);
}
