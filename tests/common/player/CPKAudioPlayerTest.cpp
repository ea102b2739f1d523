/*
 * Checks the variable-rate ring by itself, then the players that feed from song files, the raw
 * take player, the converter that reads through it, and the creator that builds a player on its
 * own thread. Audio goes from a file or test signal into a buffer, comes out through read, and is
 * compared with a ramp by value or with a tone by level and pitch. Most player tests run
 * fillBuffer on the test's own thread, so the outcome doesn't depend on timing; the looping,
 * creation and concurrency tests use real threads and wait on conditions. Many of the songs are
 * written on the spot by sox and ffmpeg, so both programs must be installed.
 */
#include "PlayerTestUtil.h"

#include "common/audio/CPKRecordingConverter.h"
#include "common/library/CPKLibData.h"
#include "common/player/CPKAudioPlayerCreator.h"
#include "common/player/CPKAudioPlayerFactory.h"
#include "common/player/CPKFileReaderAudioPlayer.h"
#include "common/player/CPKRawPcmAudioPlayer.h"
#include "common/player/CPKVariableRateRing.h"
#include "common/player/CPKWMAudioPlayer.h"
#include "marlow_juce/common/CMBXApplicationFolders.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

using namespace playertest;

namespace
{
// A ramp that never repeats within a ring's length: a wrong index shows as a wrong value.
std::vector<float> ramp (int frames, float scale = 1.0e-5f)
{
    // The values restart after 50000 frames, so a caller that relies on distinct values must stay
    // below that; the longest ramp here has 30000 frames and peaks just under 0.3.
    std::vector<float> x (static_cast<size_t> (frames));
    for (int i = 0; i < frames; ++i)
        x[static_cast<size_t> (i)] = static_cast<float> (i % 50000) * scale;
    return x;
}

// Counts sign changes between neighbours inside [from, to). Zero counts as positive, so a wave
// that touches zero and goes on downwards counts once. The caller must keep to within x.size().
int zeroCrossings (const std::vector<float>& x, size_t from, size_t to)
{
    int n = 0;
    for (size_t i = from + 1; i < to; ++i)
        n += (x[i - 1] < 0.0f) != (x[i] < 0.0f);
    return n;
}

// Plays a ring out in blocks until it stops; returns the left channel.
std::vector<float> drain (CPKVariableRateRing& ring)
{
    // The ring needs no end mark: a block shorter than 512 means it ran dry. When the audio ends
    // exactly on a block boundary, one more read returns 0 and ends the loop.
    std::vector<float> all, l (512), r (512);
    float* out[] = { l.data(), r.data() };
    for (;;)
    {
        const int n = ring.read (out, 512);
        all.insert (all.end(), l.begin(), l.begin() + n);
        if (n < 512)
            return all;
    }
}

// Collects the left channel until the wanted number of frames has been delivered. The player must
// be playing and have that much audio to give, since empty reads are simply repeated without a
// limit.
std::vector<float> readAll (CPKAudioPlayer& p, int frames, int block = 512)
{
    std::vector<float> all, l (static_cast<size_t> (block)), r (l.size());
    float* out[] = { l.data(), r.data() };
    // A block that meets the reader thread writing is silent and moves nothing: only what a read
    // delivered counts.
    while (static_cast<int> (all.size()) < frames)
    {
        const int n = p.read (out, block);
        all.insert (all.end(), l.begin(), l.begin() + n);
    }
    // The last block usually overshoots: 20000 frames in blocks of 512 take 40 reads and 20480
    // frames, of which the surplus 480 are dropped.
    all.resize (static_cast<size_t> (frames));
    return all;
}

// Plays a player of the tests' one-second 440 Hz tone at half scale; past its first 5000 frames the
// tone's level and pitch must be the file's.
void expectTheTone (CPKAudioPlayer& p, int frames)
{
    // Filled before play and on this thread, so the first read already finds audio.
    p.fillBuffer();
    p.play();
    const auto heard = readAll (p, frames);
    // Leaves out the start, where an encoder's lead-in may still be heard. The frames argument
    // must be larger than this, or there is nothing to average.
    constexpr size_t from = 5000;
    double sum = 0.0;
    for (size_t i = from; i < heard.size(); ++i)
        sum += heard[i] * heard[i];
    // A sine with peak 0.5 has an RMS of 0.5 / sqrt (2), about 0.354. It crosses zero twice a
    // cycle: 30000 frames leave n = 25000, which at 44100 Hz gives 880 * 25000 / 44100, about 499
    // crossings.
    const auto n = static_cast<double> (heard.size() - from);
    EXPECT_NEAR (0.5 / std::sqrt (2.0), std::sqrt (sum / n), 0.03) << "the tone's level";
    EXPECT_NEAR (2.0 * 440.0 * n / rate, zeroCrossings (heard, from, heard.size()), 4) << "the tone's pitch";
}
} // namespace

// The setters return the factor they kept, which is how the test sees the clamping to 0.5 .. 2.0.
// NaN needs its own rule, because it compares false with both limits; it becomes 1.0.
TEST (CPKVariableRateRing, FactorsAreClampedAndAWriteWithoutAChannelIsRefused)
{
    CPKVariableRateRing ring (2);
    const struct
    {
        double asked, kept;
    } cases[] = { { 3.0, 2.0 }, { 0.1, 0.5 }, { 1.25, 1.25 }, { std::nan (""), 1.0 } };
    for (const auto& c : cases)
    {
        EXPECT_DOUBLE_EQ (c.kept, ring.setTempo (c.asked)) << c.asked;
        EXPECT_DOUBLE_EQ (c.kept, ring.setPitch (c.asked)) << c.asked;
    }
    std::vector<float> l (16);
    // A null channel makes the whole write fail with -1, not just that channel. With zero frames
    // the same array is accepted and 0 is returned, as nothing has to be read from it.
    const float* missing[] = { l.data(), nullptr };
    EXPECT_EQ (-1, ring.write (missing, 16));
    EXPECT_EQ (0, ring.write (missing, 0));
    // 8192 frames behind the reference stay for the heads.
    EXPECT_EQ (CPKVariableRateRing::capacity - 8192 - 1, CPKVariableRateRing (1).getWritableFrames());
}

TEST (CPKVariableRateRing, AtUnitFactorsTheQueuedAudioComesBackInOrderAndAShortReadStopsEarly)
{
    CPKVariableRateRing ring (2);
    const auto x = ramp (20000);
    const float* in[] = { x.data(), x.data() };
    ASSERT_EQ (20000, ring.write (in, 20000));
    // Filled with 7, far above the ramp's peak of 0.2, so a frame that read counts but doesn't
    // write fails the comparison below.
    std::vector<float> l (30000, 7.0f), r (30000, 7.0f);
    float* out[] = { l.data(), r.data() };
    const int n = ring.read (out, 30000);
    EXPECT_EQ (20000, n);
    // Both heads sit on the reference: the values are the input's, the window pair summing to
    // one within a third of a percent while they cross.
    for (int i = 0; i < n; ++i)
    {
        // The relative part covers the window pair's error; the small absolute part is for the
        // first sample, which is 0 and would otherwise have no tolerance.
        ASSERT_NEAR (x[static_cast<size_t> (i)], l[static_cast<size_t> (i)], 0.004f * std::abs (x[static_cast<size_t> (i)]) + 1e-7f) << i;
        // Both channels were given the same input and must be treated alike, so they are compared
        // without a tolerance.
        ASSERT_EQ (l[static_cast<size_t> (i)], r[static_cast<size_t> (i)]) << i;
    }
    EXPECT_DOUBLE_EQ (20000.0, ring.getOutputPosition());
}

// Four seconds of tone go in at once and the ring is played until dry. At tempo 0.5 eight seconds
// come out, at 2.0 two seconds, while the crossings per second stay the same.
TEST (CPKVariableRateRing, TempoChangesTheDurationAndKeepsThePitch)
{
    for (const double tempo : { 0.5, 0.8, 1.25, 2.0 })
    {
        SCOPED_TRACE (tempo);
        CPKVariableRateRing ring (1);
        ring.setTempo (tempo);
        const auto x = tone (441.0, 4.0, 0.5);
        const float* in[] = { x.data() };
        // The returned count isn't looked at here; a write that took only part of the tone would
        // show in the length below.
        ring.write (in, static_cast<int> (x.size()));
        const auto y = drain (ring);
        EXPECT_NEAR (x.size() / tempo, static_cast<double> (y.size()), 2.0);
        // 441 Hz: 882 crossings a second, whatever the tempo (grain seams may add a few).
        const size_t second = 44100;
        // Must stop the test on failure, because the count below indexes up to frame 45100. Even
        // the shortest result, 88200 frames at tempo 2.0, is long enough.
        ASSERT_GT (y.size(), second + 1000);
        EXPECT_NEAR (882, zeroCrossings (y, 1000, 1000 + second), 25);
    }
}

// With both factors at 2 the tone plays like a tape at double speed: two seconds of 441 Hz become
// one second of 882 Hz, hence 1764 crossings. The tolerance is only 4, against 25 in the tempo
// test, so there is little room for grain seams.
TEST (CPKVariableRateRing, PitchResamplesWhenTempoFollows)
{
    CPKVariableRateRing ring (1);
    ring.setTempo (2.0);
    ring.setPitch (2.0);
    const auto x = tone (441.0, 2.0, 0.5);
    const float* in[] = { x.data() };
    ring.write (in, static_cast<int> (x.size()));
    const auto y = drain (ring);
    EXPECT_NEAR (x.size() / 2.0, static_cast<double> (y.size()), 2.0);
    EXPECT_NEAR (1764, zeroCrossings (y, 0, 44100), 4);
}

namespace
{
// Gives each test its own folder with a two-channel float WAV of 30000 frames. The members are
// initialised in the order they are declared, so scratch has to stay ahead of wav, which is built
// from its folder.
struct Files : ::testing::Test
{
    ScratchFolder scratch;
    // Right is the negative of left, so swapped or merged channels show as a wrong sign.
    std::vector<float> left = ramp (30000), right = ramp (30000, -1.0e-5f);
    juce::File wav = scratch.folder.getChildFile ("song.wav");

    void SetUp() override { writeFloatWav (wav, left, right); }
};
} // namespace

TEST_F (Files, TheFactoryPicksTheFormatThatOpensAndNothingForOtherFiles)
{
    const auto aiff = scratch.folder.getChildFile ("song.aif");
    ASSERT_EQ (0, plektra::test::runProgram ({ "sox", wav.getFullPathName().toStdString(), "-b", "16", aiff.getFullPathName().toStdString() }))
        << "sox (scripts/deps.sh installs it) writes the AIFF";
    // Carries a WAV's extension but no audio: the factory must go by whether a format opens the
    // file, not by its name.
    const auto text = scratch.folder.getChildFile ("notes.wav");
    text.replaceWithText ("not audio");

    auto w = createPlayerForFile (wav.getFullPathName(), rate);
    ASSERT_NE (nullptr, w);
    EXPECT_NE (nullptr, dynamic_cast<CPKWavAudioPlayer*> (w.get()));
    EXPECT_EQ (30000, w->getLengthFrames());
    EXPECT_EQ (30000, w->getRangeEnd());
    auto a = createPlayerForFile (aiff.getFullPathName(), rate);
    ASSERT_NE (nullptr, a);
    EXPECT_NE (nullptr, dynamic_cast<CPKAiffAudioPlayer*> (a.get()));
    EXPECT_EQ (30000, a->getLengthFrames());
    EXPECT_DOUBLE_EQ (2.0 * rate, a->getBitRate());
    EXPECT_EQ (nullptr, createPlayerForFile (text.getFullPathName(), rate));
    EXPECT_EQ (nullptr, createPlayerForFile (scratch.folder.getChildFile ("none.wav").getFullPathName(), rate));

    // Without a reader everything answers 0.
    CPKAiffAudioPlayer closed (text.getFullPathName(), rate);
    // Made directly instead of through the factory, which would return null for this file; the
    // object exists but has no reader.
    EXPECT_FALSE (closed.isOpen());
    float l[4], r[4];
    float* out[] = { l, r };
    EXPECT_EQ (0, closed.readFrames (out, 4));
    EXPECT_EQ (0, closed.seekFrames (10));
    EXPECT_EQ (0, closed.getLengthFrames());

    // The AIFF holds the same music at 16 bits.
    a->fillBuffer();
    a->play();
    // The absolute tolerance below is wider than for the float WAV: one 16-bit step is about
    // 3.1e-5, so 1e-4 allows some three steps of rounding. The left ramp is never negative, so no
    // abs is needed.
    const auto heard = readAll (*a, 20000);
    for (size_t i = 0; i < heard.size(); ++i)
        ASSERT_NEAR (left[i], heard[i], 0.004f * left[i] + 1.0e-4f) << i;
}

TEST_F (Files, WindowsMediaSongsComeThirdWithTheirOwnHeaderTexts)
{
    // A 440 Hz tone, one second, encoded by ffmpeg: the WAV and AIFF players refuse it, the Windows
    // Media player takes it.
    const auto tonePath = scratch.folder.getChildFile ("tone.wav").getFullPathName().toStdString();
    const auto wma = scratch.folder.getChildFile ("tone.wma");
    // Volume 0.5 gives the peak that expectTheTone checks the level against; the two have to
    // change together.
    ASSERT_EQ (0, plektra::test::runProgram ({ "sox", "-n", "-r", "44100", "-c", "2", "-b", "16", tonePath, "synth", "1", "sine", "440", "vol", "0.5" }));
    ASSERT_EQ (0, plektra::test::runProgram ({ "ffmpeg", "-nostdin", "-v", "error", "-y", "-i", tonePath, "-c:a", "wmav2", "-b:a", "128k",
                                               "-metadata", "title=Tone Song", wma.getFullPathName().toStdString() }))
        << "ffmpeg (scripts/deps.sh installs it) writes the WMA";

    auto p = createPlayerForFile (wma.getFullPathName(), rate);
    ASSERT_NE (nullptr, p);
    ASSERT_NE (nullptr, dynamic_cast<CPKWMAudioPlayer*> (p.get()));
    // Text 23 must return the title that was handed to ffmpeg above.
    EXPECT_EQ ("Tone Song", p->getText (23));
    EXPECT_NEAR (1.0, p->getLengthSeconds(), 0.1);
    // The tolerance is a tenth of a second in frames, the same as for the seconds above, since
    // encoding may lengthen the tone.
    EXPECT_NEAR (44100, p->getLengthFrames(), 4410);
    EXPECT_GT (p->getBitRate(), 100000.0);
    EXPECT_TRUE (p->getText (5).endsWith (" kbps"));
    EXPECT_EQ (0, p->getRangeStart());
    EXPECT_EQ (p->getLengthFrames(), p->getRangeEnd());

    // 20000 frames end well before the song's roughly 44100, so the range end plays no part.
    expectTheTone (*p, 20000);

    // A WMA at another rate than the player's is refused by every member.
    const auto wma48 = scratch.folder.getChildFile ("tone48.wma");
    ASSERT_EQ (0, plektra::test::runProgram ({ "ffmpeg", "-nostdin", "-v", "error", "-y", "-i", tonePath, "-ar", "48000", "-c:a", "wmav2",
                                               wma48.getFullPathName().toStdString() }));
    EXPECT_EQ (nullptr, createPlayerForFile (wma48.getFullPathName(), rate));
}

// Songs that neither WAV, AIFF nor Windows Media take: the QuickTime member takes MPEG-4 audio and WAV
// holding MP3, the PCM member what else the audio library reads; a song at another rate than the
// player's, which would play at the wrong speed and pitch, is refused by both.
TEST_F (Files, QuickTimeAndOtherPcmSongsComeAfterWindowsMediaAtThePlayersRateOnly)
{
    const auto tonePath = scratch.folder.getChildFile ("tone.wav").getFullPathName().toStdString();
    ASSERT_EQ (0, plektra::test::runProgram ({ "sox", "-n", "-r", "44100", "-c", "2", "-b", "16", tonePath, "synth", "1", "sine", "440", "vol", "0.5" }))
        << "sox (scripts/deps.sh installs it) writes the tone";
    enum class Member
    {
        quickTime,
        pcm,
        none
    };
    // Each row holds an output file, the ffmpeg options that encode it and the player expected to
    // take it; none means the factory must return null. The mono row copies one channel rather
    // than mixing two, so its level stays that of the source tone.
    const struct
    {
        const char* file;
        std::vector<std::string> codec;
        Member member;
    } rows[] = {
        { "aac.m4a", { "-c:a", "aac", "-b:a", "192k" }, Member::quickTime },
        { "alac.m4a", { "-c:a", "alac" }, Member::quickTime },
        { "mono.m4a", { "-af", "pan=mono|c0=c0", "-c:a", "aac", "-b:a", "128k" }, Member::quickTime },
        { "mp3.wav", { "-c:a", "libmp3lame", "-b:a", "192k" }, Member::quickTime },
        { "song.flac", { "-c:a", "flac" }, Member::pcm },
        { "song.ogg", { "-c:a", "libvorbis", "-q:a", "6" }, Member::pcm },
        { "low.mp3", { "-ar", "22050", "-c:a", "libmp3lame", "-b:a", "96k" }, Member::pcm }, // read at 44.1 kHz
        { "high.m4a", { "-ar", "48000", "-c:a", "aac" }, Member::none },
        { "high.flac", { "-ar", "48000", "-c:a", "flac" }, Member::none },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.file);
        const auto file = scratch.folder.getChildFile (row.file);
        // ffmpeg applies options to the next file named, so the codec options have to stand
        // between the input and the output path.
        std::vector<std::string> args { "ffmpeg", "-nostdin", "-v", "error", "-y", "-i", tonePath };
        args.insert (args.end(), row.codec.begin(), row.codec.end());
        args.push_back (file.getFullPathName().toStdString());
        ASSERT_EQ (0, plektra::test::runProgram (args)) << "ffmpeg (scripts/deps.sh installs it) writes the song";

        auto p = createPlayerForFile (file.getFullPathName(), rate);
        // The rows at 48000 Hz end here, before anything uses the null player.
        if (row.member == Member::none)
        {
            EXPECT_EQ (nullptr, p);
            continue;
        }
        ASSERT_NE (nullptr, p);
        if (row.member == Member::quickTime)
            EXPECT_NE (nullptr, dynamic_cast<CPKQTAudioPlayer*> (p.get()));
        else
            EXPECT_NE (nullptr, dynamic_cast<CPKPcmAudioPlayer*> (p.get()));
        // As ffprobe gives it: an MP3's length counts its encoder's padding frames.
        EXPECT_NEAR (1.0, p->getLengthSeconds(), 0.08);
        // Frames are counted at the player's rate, not the file's: the MP3 encoded at 22050 Hz
        // also has to report about 44100 frames a second.
        EXPECT_NEAR (rate * p->getLengthSeconds(), p->getLengthFrames(), 1.0);
        EXPECT_EQ (p->getLengthFrames(), p->getRangeEnd());
        EXPECT_GT (p->getBitRate(), 0.0);

        expectTheTone (*p, 30000);

        // The format's own seconds: a seek lands where it was asked and reads on from there.
        EXPECT_NEAR (0.5, p->seekSeconds (0.5), 1.0 / rate);
        EXPECT_NEAR (0.5, p->getPositionSeconds(), 1.0 / rate);
        // NaN isn't a position, so the seek goes to the start and returns 0.
        EXPECT_EQ (0.0, p->seekSeconds (std::nan ("")));
    }
}

// Plays frames 5000 to 9000 once, with no reader thread: the test calls fillBuffer itself wherever
// the reader's work is needed, first to queue the range and later to carry out the rewind.
TEST_F (Files, APlayWithoutLoopStopsPastTheRangeEndAndIsBackAtItsStart)
{
    auto p = createPlayerForFile (wav.getFullPathName(), rate);
    ASSERT_NE (nullptr, p);
    // The setters return the value they kept. Below, a start of 12000 is held at the end, 9000; an
    // end of 3000 is then held at that start, also 9000. This leaves an empty range, so both ends
    // are set again before playing.
    EXPECT_EQ (5000, p->setRangeStart (5000));
    EXPECT_EQ (9000, p->setRangeEnd (9000));
    // Each end is held on the other's side.
    EXPECT_EQ (9000, p->setRangeStart (12000));
    EXPECT_EQ (9000, p->setRangeEnd (3000));
    EXPECT_EQ (5000, p->setRangeStart (5000));
    EXPECT_EQ (9000, p->setRangeEnd (9000));
    EXPECT_EQ (5000, p->seek (5000));

    std::vector<float> l (512), r (512);
    float* out[] = { l.data(), r.data() };
    EXPECT_EQ (0, p->read (out, 512)) << "not playing: silence";
    p->fillBuffer();
    // Already true before play: it says that the whole range has been read into the buffer, not
    // that it has been heard.
    EXPECT_TRUE (p->isFinished());
    p->play();
    std::vector<float> heard;
    int n = 0;
    // The player is expected to stop by itself; the limit of 10000 frames ends the loop if it
    // keeps delivering audio past the range end.
    while (p->isPlaying() && heard.size() < 10000)
    {
        n = p->read (out, 512);
        heard.insert (heard.end(), l.begin(), l.begin() + n);
        // After a short read, the rest of the block must be zeroed by the player, or the previous
        // block's samples would be heard again.
        for (int i = n; i < 512; ++i)
            ASSERT_EQ (0.0f, l[static_cast<size_t> (i)]);
    }
    EXPECT_FALSE (p->isPlaying());
    // The range's 4000 frames must all be heard: seven full blocks make 3584, and the eighth holds
    // the remaining 416. Up to one block more is allowed, as the stop takes effect at a block's
    // end.
    ASSERT_GE (heard.size(), 4000u);
    EXPECT_LE (heard.size(), 4512u);
    for (size_t i = 0; i < 4000; ++i)
        ASSERT_NEAR (left[5000 + i], heard[i], 0.004f * left[5000 + i] + 1e-7f) << i;
    // The rewind is carried out off the audio thread; playing again starts at the range start.
    p->fillBuffer();
    // The position is counted in the song's frames, so it is the range start, not 0.
    EXPECT_DOUBLE_EQ (5000.0, p->getOutputPosition());
    p->play();
    p->read (out, 512);
    EXPECT_NEAR (left[5000], l[0], 0.004f * std::abs (left[5000]));
    EXPECT_NEAR (right[5100], r[100], 0.004f * std::abs (right[5100]));
}

TEST_F (Files, ALoopingPlayerWrapsFromTheRangeEndToItsStartOnItsOwnThread)
{
    auto p = createPlayerForFile (wav.getFullPathName(), rate);
    ASSERT_NE (nullptr, p);
    // Range, loop and position are all set before the thread starts, so it never queues audio from
    // outside the lap.
    p->setRangeEnd (3000);
    p->setRangeStart (1000);
    p->setLoop (true);
    p->seek (1000);
    p->startThread();
    // The count includes the 8192 frames kept behind the reference.
    ASSERT_TRUE (waitFor ([&] { return p->getBufferedFrames() > 8192 + 7000; }));
    p->play();
    // Heard frame 2000 is song frame 1000 again, and the last one, 6999, is song frame 1999; a
    // frame lost or doubled at a wrap would shift everything after it.
    const auto heard = readAll (*p, 7000, 256);
    EXPECT_TRUE (p->isPlaying());
    // Three and a half laps of 2000 frames.
    for (size_t i = 0; i < heard.size(); ++i)
        ASSERT_NEAR (left[1000 + i % 2000], heard[i], 0.004f * left[1000 + i % 2000] + 1e-7f) << i;
    // The buffer may still hold audio, but a stopped player delivers none of it.
    p->stop();
    std::vector<float> l (64), r (64);
    float* out[] = { l.data(), r.data() };
    EXPECT_EQ (0, p->read (out, 64));
}

TEST (CPKRawPcmAudioPlayer, ReadsLittleEndianStereoFramesAndIgnoresATornLastFrame)
{
    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("take.pcm");
    const uint8_t bytes[] = { 0x00, 0x40, 0x00, 0xC0, 0xFF, 0x7F, 0x00, 0x80, 0x01, 0x00, 0xFF, 0xFF, 0x12 };
    file.replaceWithData (bytes, sizeof bytes);
    CPKRawPcmAudioPlayer p (file.getFullPathName(), rate, 0);
    ASSERT_TRUE (p.isOpen());
    // Called by hand because this player is constructed directly; the range end is checked just
    // below.
    p.resetRange();
    // 13 bytes make three frames of 4 bytes each; the single byte left over counts neither here
    // nor in readFrames.
    EXPECT_EQ (3, p.getLengthFrames());
    EXPECT_EQ (3, p.getRangeEnd());
    EXPECT_EQ (juce::String(), p.getText (23));
    float l[8] {}, r[8] {};
    float* out[] = { l, r };
    ASSERT_EQ (3, p.readFrames (out, 8));
    // Samples are divided by 32768, so the most negative one gives exactly -1 while the largest
    // positive one stays just below 1.
    const float wantL[] = { 0.5f, 32767.0f / 32768.0f, 1.0f / 32768.0f }, wantR[] = { -0.5f, -1.0f, -1.0f / 32768.0f };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ (wantL[i], l[i]) << i;
        EXPECT_FLOAT_EQ (wantR[i], r[i]) << i;
    }
    EXPECT_EQ (0, p.readFrames (out, 8));
    // Reading at the end returns 0 but doesn't close the file: after a seek to frame 1, the two
    // remaining frames can be read.
    EXPECT_EQ (1, p.seekFrames (1));
    EXPECT_EQ (2, p.readFrames (out, 8));

    CPKRawPcmAudioPlayer missing (scratch.folder.getChildFile ("none.pcm").getFullPathName(), rate, 0);
    EXPECT_FALSE (missing.isOpen());
    EXPECT_EQ (0, missing.getLengthFrames());
    EXPECT_EQ (0, missing.readFrames (out, 8));
}

// Writes a raw take, converts it to WAV and has sox turn both into plain samples, so that headers
// don't enter the comparison.
TEST (CPKRawPcmAudioPlayer, ATakeConvertedThroughItMatchesTheRawSamples)
{
    ScratchFolder scratch;
    const auto raw = scratch.folder.getChildFile ("take.pcm");
    juce::MemoryOutputStream data;
    for (int i = 0; i < 70000; ++i)
    {
        // The left channel steps by 7 through the 16-bit range and, as 7 is odd, meets every value
        // within 65536 frames, both extremes included. The right one runs from 0 down to -29997,
        // so swapped channels can't match.
        data.writeShort (static_cast<short> ((i * 7) % 65536 - 32768));
        data.writeShort (static_cast<short> (-((i * 3) % 30000)));
    }
    raw.replaceWithData (data.getData(), data.getDataSize());
    const auto target = scratch.folder.getChildFile ("My Recording 1.wav");
    auto converter = createRecordingConverter ("WAVE", raw.getFullPathName(), target.getFullPathName(), nullptr, false);
    ASSERT_NE (nullptr, converter);
    // Has to come before convert, which does the reading.
    readRawTakeThroughPlayer (*converter);
    ASSERT_EQ (CPKAudioFileConverter::Outcome::completed, converter->convert()) << converter->getErrorText();
    // sox reads both back the same, sample for sample.
    std::string fromWav, fromRaw;
    ASSERT_EQ (0, plektra::test::runProgram ({ "sox", target.getFullPathName().toStdString(), "-t", "raw", "-" }, &fromWav));
    // A raw file has no header, so its rate, channels and sample format are spelled out; they must
    // agree with what writeShort wrote above, which is little-endian.
    ASSERT_EQ (0, plektra::test::runProgram ({ "sox", "-t", "raw", "-r", "44100", "-c", "2", "-e", "signed-integer", "-b", "16", "-L",
                                               raw.getFullPathName().toStdString(), "-t", "raw", "-" },
                                             &fromRaw));
    EXPECT_EQ (70000u * 4u, fromWav.size());
    // Compared inside EXPECT_TRUE, so a mismatch doesn't print 280000 bytes from each side.
    EXPECT_TRUE (fromWav == fromRaw);
}

namespace
{
// Receives the creator's result while the test waits on another thread, hence the mutex and the
// atomic count. It takes ownership of the player it is given and deletes it when the log goes.
struct CreationLog : CPKAudioPlayerCreatorListener
{
    std::mutex lock;
    std::vector<juce::String> failures;
    std::unique_ptr<CPKAudioPlayer> player;
    std::atomic<int> calls { 0 };
    void playerCreated (CPKAudioPlayerCreator*, CPKAudioPlayer* p, bool flag) override
    {
        std::lock_guard g (lock);
        player.reset (p);
        EXPECT_TRUE (flag);
        // Raised after the result has been stored, so whoever sees the count can rely on the
        // result being there.
        ++calls;
    }
    void playerCreationFailed (CPKAudioPlayerCreator*, const juce::String& message) override
    {
        std::lock_guard g (lock);
        failures.push_back (message);
        ++calls;
    }
};
} // namespace

TEST_F (Files, TheCreatorHandsOverARunningPlayerOrSaysItFailedOnce)
{
    {
        // Declared before the creator, so it is destroyed after it and the listener pointer stays
        // valid for the creator's whole life.
        CreationLog log;
        CPKAudioPlayerCreator creator (scratch.folder.getChildFile ("none.wav").getFullPathName(), &log, rate, true);
        // Once the creator's thread has ended no further callback can come from it, so a count of
        // 1 means exactly one report.
        ASSERT_TRUE (waitFor ([&] { return ! creator.isThreadRunning(); }));
        EXPECT_EQ (1, log.calls.load());
        ASSERT_EQ (1u, log.failures.size());
        EXPECT_EQ ("Failed to create a player.", log.failures[0]);
    }
    {
        // A rhythm pattern is found in the rhythm-patterns folder.
        const juce::File folder (getRhythmPatternsFolder());
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (wav.copyFileTo (folder.getChildFile ("Beat.wav")));
        juce::XmlElement xml ("Item");
        xml.setAttribute ("Type", "Music");
        xml.setAttribute ("ID", juce::Uuid().toDashedString());
        // The item names its place by parent and relative path; the creator has to turn the two
        // into the full path of the copy made above.
        xml.setAttribute ("ParentPath", "Rhythm Patterns");
        xml.setAttribute ("Path", "/Beat.wav");
        CPKLibData* item = CPKLibData::createFromXml (&xml);
        ASSERT_NE (nullptr, item);
        CreationLog log;
        {
            CPKAudioPlayerCreator creator (item, &log, rate, true);
            item->release(); // the creator holds its own count
            ASSERT_TRUE (waitFor ([&] { return ! creator.isThreadRunning(); }));
            EXPECT_EQ (folder.getChildFile ("Beat.wav").getFullPathName(), creator.getPath());
        }
        // The creator is already gone at this point: the player belongs to the log and keeps
        // running without it.
        ASSERT_EQ (1, log.calls.load());
        ASSERT_NE (nullptr, log.player);
        EXPECT_TRUE (log.player->isThreadRunning());
        // The file has 30000 frames, and no wait comes before this check: the player must arrive
        // with its audio already buffered.
        EXPECT_GE (log.player->getBufferedFrames(), 30000);
    }
}

// The audio thread reads while the owner seeks, moves the range, loops, changes the factors and
// stops, and the reader thread fills: every block comes back whole and finite (ThreadSanitizer
// runs this too).
TEST_F (Files, ControlCallsWhileTheAudioThreadReadsAndTheReaderFills)
{
    auto p = createPlayerForFile (wav.getFullPathName(), rate);
    ASSERT_NE (nullptr, p);
    p->startThread();
    p->play();
    std::atomic<bool> done { false };
    std::atomic<long> blocks { 0 }, bad { 0 };
    // Captures by reference, so it must be joined before p, done or the counters go. Don't put an
    // ASSERT between here and the join: its early return would destroy a joinable std::thread,
    // which terminates the program.
    std::thread audio ([&] {
        std::vector<float> l (256), r (256);
        float* out[] = { l.data(), r.data() };
        while (! done.load())
        {
            const int n = p->read (out, 256);
            if (n < 0 || n > 256)
                ++bad;
            // Looks at the full 256 frames, not just the n delivered, because the device would
            // play the silent rest as well.
            for (int i = 0; i < 256; ++i)
                if (! std::isfinite (l[static_cast<size_t> (i)]) || ! std::isfinite (r[static_cast<size_t> (i)]))
                    ++bad;
            ++blocks;
        }
    });
    // 300 steps of at least 300 microseconds keep the calls coming for 90 ms or more, with each of
    // the six cases taken 50 times.
    for (int k = 0; k < 300; ++k)
    {
        switch (k % 6)
        {
        case 0: p->seek ((k * 997) % 30000); break;
        // With k below 300 the end moves between 20001 and 20295 and the start between 2 and 296,
        // so the range never becomes empty, though a seek may land outside it.
        case 1: p->setRangeEnd (20000 + k % 9000); break;
        case 2: p->setRangeStart (k % 15000); break;
        // Reached at k = 3, 9, 15, 21 and so on, where k % 4 is 3, 1, 3, 1: looping is switched on
        // and off in turn.
        case 3: p->setLoop (k % 4 == 3); break;
        // Tempo runs from 0.5 to 1.7 and pitch from 2.0 down to 0.8, all inside the limits, so no
        // factor is clamped.
        case 4: p->setTempo (0.5 + (k % 7) * 0.2); p->setPitch (2.0 - (k % 5) * 0.3); break;
        // Stops at k = 5, 17, 29 and plays again six steps later, so reads meet both states; the
        // last step, 299, is a play.
        default: k % 12 == 5 ? p->stop() : p->play(); break;
        }
        std::this_thread::sleep_for (std::chrono::microseconds (300));
    }
    done.store (true);
    audio.join();
    EXPECT_EQ (0, bad.load());
    // Shows that the audio thread really ran alongside the control calls; with hardly any blocks,
    // a bad count of 0 would prove nothing.
    EXPECT_GT (blocks.load(), 100);
    p.reset(); // stops the reader thread while it may be filling
}
