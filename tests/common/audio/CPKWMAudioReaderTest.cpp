// The Windows Media player's reading side: which files open at which player rate, frames against
// ffmpeg's own 16-bit decode, the end of the stream, seeks, and the header attributes by number.
#include "common/audio/CPKWMAudioReader.h"

#include "tests/platform/media/MediaFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

namespace fs = std::filesystem;
namespace fx = plektra::test::media;

namespace
{
fs::path makeWma (const std::string& name, const std::vector<std::string>& args)
{
    // Static, so the directory is set up once and shared by later calls in the same process. File
    // names must therefore differ between calls.
    static const fs::path dir = plektra::test::freshDir ("wmaplayer");
    const fs::path p = dir / name;
    std::vector<std::string> argv = { "ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                      "sine=frequency=500:sample_rate=44100:duration=1.5" };
    // The extra arguments go after the input and before the output path, which makes ffmpeg apply
    // them to the output file.
    argv.insert (argv.end(), args.begin(), args.end());
    argv.push_back (p.string());
    EXPECT_EQ (plektra::test::runProgram (argv), 0) << "ffmpeg missing (scripts/deps.sh)";
    return p;
}

// ffmpeg's decode as 16-bit interleaved stereo, the form the player hands out.
std::vector<int16_t> decode16 (const fs::path& p)
{
    std::string out;
    EXPECT_EQ (plektra::test::runProgram ({ "ffmpeg", "-nostdin", "-v", "error", "-i", p.string(), "-f", "s16le",
                                            "-ac", "2", "-" },
                                          &out),
               0);
    std::vector<int16_t> v (out.size() / 2);
    std::memcpy (v.data(), out.data(), v.size() * 2);
    return v;
}

// The tagged fixture, ffmpeg's decode of it and a player at 44100 Hz with two channel buffers.
struct CPKWMAudioReaderAt44100 : ::testing::Test
{
    // Members are initialised in the order they are declared: ref and player need path, and ch
    // needs l and r. Keep that order.
    std::filesystem::path path = fx::fixture ("tone.wma");
    std::vector<int16_t> ref = decode16 (path);
    std::unique_ptr<CPKWMAudioReader> player = CPKWMAudioReader::create (path.string(), 44100.0);
    std::vector<float> l = std::vector<float> (3000), r = std::vector<float> (3000);
    // These pointers stay valid only while l and r are not resized. 3000 frames is the most a
    // single read may ask for.
    float* ch[2] = { l.data(), r.data() };

    // A fatal failure here keeps the test body from running, so the tests can use player without
    // checking it. Each test gets a new fixture and so a player at the start of the file.
    void SetUp() override { ASSERT_NE (player, nullptr); }
};
} // namespace

TEST (CPKWMAudioReader, OpensOnlyStereoAtThePlayersRate)
{
    const auto stereo = fx::fixture ("tone.wma");
    EXPECT_NE (CPKWMAudioReader::create (stereo.string(), 44100.0), nullptr);
    // 44100.7 would round to 44101, so accepting it means the fraction is cut off, not rounded.
    EXPECT_NE (CPKWMAudioReader::create (stereo.string(), 44100.7), nullptr) << "the rate counts in whole hertz";
    EXPECT_EQ (CPKWMAudioReader::create (stereo.string(), 48000.0), nullptr);
    // The rate matches here, so the single channel alone causes the refusal; the next file is
    // stereo and fails on its rate.
    EXPECT_EQ (CPKWMAudioReader::create (makeWma ("mono.wma", { "-ac", "1", "-c:a", "wmav2" }).string(), 44100.0), nullptr);
    EXPECT_EQ (CPKWMAudioReader::create (makeWma ("r48.wma", { "-ac", "2", "-ar", "48000", "-c:a", "wmav2" }).string(), 44100.0),
               nullptr);
    EXPECT_EQ (CPKWMAudioReader::create (fx::fixture ("tone.flac").string(), 44100.0), nullptr);
    EXPECT_EQ (CPKWMAudioReader::create ("/nonexistent/x.wma", 44100.0), nullptr);
}

TEST_F (CPKWMAudioReaderAt44100, FramesAreFfmpegs16BitSamplesScaledThenZeroAtTheEnd)
{
    // Counts samples in ref, not frames, and so moves on by two for each frame read.
    size_t at = 0;
    int worst = 0;
    for (;;)
    {
        const int n = player->readFrames (ch, 3000);
        for (int i = 0; i < n && at + 1 < ref.size(); ++i, at += 2)
        {
            // Exact multiples of 2^-15; ffmpeg and the decoder round the codec's floats alike but for ties.
            EXPECT_EQ (l[i] * 32768.0f, std::round (l[i] * 32768.0f));
            // The scaled values are whole numbers, so the casts to int lose nothing. One running
            // maximum covers both channels.
            worst = std::max ({ worst, std::abs (int (l[i] * 32768.0f) - ref[at]), std::abs (int (r[i] * 32768.0f) - ref[at + 1]) });
        }
        // A short read marks the end. Were the length a multiple of 3000, the last read would
        // return 0 and still end the loop here.
        if (n < 3000)
        {
            EXPECT_EQ (player->readFrames (ch, 3000), 0) << "after the end: nothing";
            break;
        }
    }
    // Fails if the player stops before ffmpeg's decode does.
    EXPECT_EQ (at, ref.size());
    EXPECT_LE (worst, 1);
    EXPECT_NEAR (player->getLengthSeconds(), std::stod (fx::probe (path).at ("format.duration")), 0.05);
    EXPECT_EQ (player->getLengthFrames(), int (player->getLengthSeconds() * 44100.0));
    // Gives 44100 for half a second, twice the 22050 frames that pass in that time.
    EXPECT_EQ (player->mapTime (0.5), 44100.0);
}

TEST_F (CPKWMAudioReaderAt44100, SeeksDeliverTheNewPositionAndTheSampleTimeFollows)
{
    ASSERT_EQ (player->readFrames (ch, 100), 100);
    EXPECT_EQ (player->getLastSampleTime(), 0u);
    // Jumps forward, back and forward again, so a seek cannot pass merely by reading on. The last
    // target lies about 2.7 seconds in.
    for (const int frame : { 50000, 4096, 120000 })
    {
        SCOPED_TRACE (frame);
        EXPECT_EQ (player->seekFrames (frame), frame);
        ASSERT_EQ (player->readFrames (ch, 100), 100);
        // Checks the left channel: frame 4096 starts at ref[8192]. One 16-bit step is allowed for
        // rounding.
        for (int i = 0; i < 100; ++i)
            EXPECT_NEAR (l[i] * 32768.0f, ref[size_t (frame + i) * 2], 1.0f) << i;
        // The position is still the seek target after 100 frames were read, so it names the start
        // of the last block and not its end.
        EXPECT_EQ (player->getPositionFrames(), frame);
        EXPECT_NEAR (player->getPositionSeconds(), frame / 44100.0, 1e-6);
    }
    // Seeking by time may land up to one frame away from the request.
    EXPECT_NEAR (player->seekSeconds (1.0), 1.0, 1.0 / 44100.0);
    ASSERT_EQ (player->readFrames (ch, 10), 10);
    EXPECT_NEAR (l[0] * 32768.0f, ref[44100 * 2], 1.0f);
}

TEST (CPKWMAudioReader, TextsByAttributeNumber)
{
    const auto path = makeWma ("tagged.wma", { "-ac", "2", "-c:a", "wmav2", "-b:a", "128k", "-metadata", "title=Tïtle",
                                               "-metadata", "artist=Author A", "-metadata", "album=Album B",
                                               "-metadata", "album_artist=Band C", "-metadata", "composer=Composer D",
                                               "-metadata", "genre=Blues", "-metadata", "comment=Described",
                                               "-metadata", "WM/Year=2004", "-metadata", "WM/BeatsPerMinute=101",
                                               "-metadata", "WM/ContentGroupDescription=Group E",
                                               "-metadata", "WM/Track=2" });
    auto player = CPKWMAudioReader::create (path.string(), 44100.0);
    ASSERT_NE (player, nullptr);
    // Numbers with no value in this file, and the out-of-range 99 and -1, give an empty string.
    // Number 30 is the file size in bytes, taken from the file itself because it depends on the
    // encoder. The title goes through fromUTF8 because it has a letter outside ASCII.
    const std::map<int, juce::String> expected = {
        { 1, "Album B" }, { 2, "Band C" }, { 3, "Author A" }, { 4, "101" }, { 5, "128 kbps" }, { 6, "" },
        { 7, "" }, { 8, "Composer D" }, { 11, "Described" }, { 16, "Blues" }, { 17, "Group E" },
        { 23, juce::String::fromUTF8 ("Tïtle") }, { 26, "" }, { 30, juce::String (int64_t (fs::file_size (path))) },
        { 39, "2" }, { 40, "2004" }, { 99, "" }, { -1, "" } };
    for (const auto& [number, text] : expected)
        EXPECT_EQ (player->getText (number), text) << number;
    // The number is in bits per second, while text 5 shows the same rate as "128 kbps".
    EXPECT_EQ (player->getBitRate(), 128000.0);
}
