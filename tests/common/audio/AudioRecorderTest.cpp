/*
 * Records a computed test signal through the recorders for raw PCM, WAVE and AIFF, then checks the
 * files on disk with sox, ffprobe and direct byte reads. A test creates a recorder by format word,
 * pushes frames into its ring, and lets the recorder's own thread move them to the file between
 * start() and stop(). Files are examined after stop(), because that call writes out what still
 * waits in the ring. The signal is a function of frame and channel, so a decoded sample can be
 * compared with a freshly computed one. The disk-full cases fork a child that records under a
 * file-size limit, and the parent inspects what remains.
 */
#include "tests/common/audio/AudioTestUtil.h"

#include "common/audio/CPKAudioRecorder.h"
#include "common/audio/CPKRawPcmAudioRecorder.h"
#include "common/audio/CPKWavAudioRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace audiotest;
namespace fs = std::filesystem;

namespace
{
// ThreadSanitizer follows a forked child only when the parent had one thread: with more, the child
// dies as it starts the recorder's thread. ctest runs each test in a process of its own, which has
// one; a run of the whole executable in one process skips these after its first threads.
bool forkTestsRun()
{
#if defined(__SANITIZE_THREAD__)
    std::error_code error;
    // Linux lists one entry per thread in this directory. If it cannot be read, error is set and
    // the answer is false, so the test is skipped rather than run on a guess.
    const auto threads = std::distance (fs::directory_iterator ("/proc/self/task", error), fs::directory_iterator());
    return ! error && threads == 1;
#else
    return true;
#endif
}

// Pushes `frames` frames of the test signal the way the CD import does: it waits for room before
// each chunk, so nothing is lost.
void pushSignal (CPKAudioRecorder& r, int64_t frames, int chunk = 441)
{
    std::vector<float> l (static_cast<size_t> (chunk)), rr (static_cast<size_t> (chunk));
    for (int64_t done = 0; done < frames;)
    {
        const int n = static_cast<int> (std::min<int64_t> (chunk, frames - done));
        for (int i = 0; i < n; ++i)
        {
            l[static_cast<size_t> (i)] = signal (done + i, 0);
            rr[static_cast<size_t> (i)] = signal (done + i, 1);
        }
        // Before start() nothing empties the ring, so a caller that pushes first must stay within
        // its capacity or this loop never ends.
        while (r.getRing().getFreeSpace() < n)
        {
            // After a failed write the ring may never drain again; without this exit the wait
            // could spin forever.
            if (r.getWriteError() != 0)
                return;   // the recorder has ended the recording
            std::this_thread::yield();
        }
        const float* ch[] = { l.data(), rr.data() };
        const int taken = r.pushSamples (ch, n);
        if (taken == 0)
            return;   // the maximum length was reached
        // Advancing by what was taken, not by n, keeps the signal continuous: after a partial push
        // the next chunk is computed from the first frame that was not accepted.
        done += taken;
    }
}

void expectSignal (const std::vector<int16_t>& decoded, int64_t frames)
{
    // The samples are interleaved, so frame i of channel c sits at 2 * i + c. The size check comes
    // first because the loop indexes without bounds checks.
    ASSERT_EQ (decoded.size(), static_cast<size_t> (frames) * 2);
    for (int64_t i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ (decoded[static_cast<size_t> (2 * i + c)], expected16 (signal (i, c))) << "frame " << i << " channel " << c;
}

// Makes a whole recording in one call and returns the stopped recorder, so its error text and path
// can still be queried. A null result means creation was refused, and callers must check it.
std::unique_ptr<CPKAudioRecorder> record (const std::string& word, const fs::path& path, int64_t frames, double minutes = 0)
{
    auto r = createAudioRecorder (word, path.string(), 44100.0, 2, minutes);
    if (r == nullptr)
        return r;
    r->start();
    pushSignal (*r, frames);
    r->stop();
    return r;
}
} // namespace

TEST (CPKRawPcmAudioRecorder, SampleConversionClipsScalesAndTruncates)
{
    // The scale is 32767 in both directions, so -1.0 gives -32767 and not -32768. 0.5 scales to
    // 16383.5 and is cut towards zero to 16383, and -0.5 likewise to -16383. Values beyond full
    // scale clip, and NaN becomes silence.
    const std::pair<float, int16_t> cases[] = { { 1.0f, 32767 }, { -1.0f, -32767 }, { 0.5f, 16383 }, { -0.5f, -16383 },
                                                { 2.0f, 32767 }, { -2.0f, -32767 }, { 0.0f, 0 },       { 1e-6f, 0 },
                                                { std::numeric_limits<float>::quiet_NaN(), 0 } };
    for (auto [x, want] : cases)
    {
        SCOPED_TRACE (x);
        EXPECT_EQ (CPKRawPcmAudioRecorder::toPcm16 (x), want);
    }
}

TEST (CPKAudioRecorder, WavRecordingHasTheDocumentedHeaderAndReadsBackInSoxAndFfprobe)
{
    const auto path = plektra::test::freshDir ("wav") / "take.wav";
    // 44223 frames are 43 blocks of 1024 and a remainder of 191, so a lost last block would show
    // in the size.
    constexpr int64_t frames = 44100 + 123;   // not a multiple of the block size
    auto r = record ("WAVE", path, frames);
    ASSERT_NE (r, nullptr);
    EXPECT_EQ (r->getErrorText(), "");
    EXPECT_EQ (r->getFilePath().toStdString(), path.string());

    const auto bytes = readBytes (path);
    // A frame is two channels of two bytes: 4 * 44223 + 44 header bytes = 176936.
    ASSERT_EQ (bytes.size(), static_cast<size_t> (4 * frames + 44));
    // The RIFF size leaves out the 8 bytes of its own tag and length field, hence 36 rather than
    // 44. The data size at offset 40 counts the samples alone.
    EXPECT_EQ (le32 (bytes, 4), 4 * frames + 36);
    EXPECT_EQ (le32 (bytes, 40), 4 * frames);
    EXPECT_EQ (le32 (bytes, 16), 16u);
    EXPECT_EQ (le32 (bytes, 24), 44100u);
    EXPECT_EQ (le32 (bytes, 28), 44100u * 4);

    const auto probe = ffprobe (path);
    EXPECT_EQ (probe.at ("codec_name"), "pcm_s16le");
    EXPECT_EQ (probe.at ("channels"), "2");
    EXPECT_EQ (probe.at ("sample_rate"), "44100");
    EXPECT_EQ (probe.at ("duration_ts"), std::to_string (frames));
    EXPECT_EQ (soxInfo (path, "-s"), std::to_string (frames));
    expectSignal (soxDecode16 (path), frames);
    // Nothing is left beside it.
    EXPECT_EQ (std::distance (fs::directory_iterator (path.parent_path()), fs::directory_iterator()), 1);
}

TEST (CPKAudioRecorder, RawAndAiffRecordingsCarryTheSameSamples)
{
    constexpr int64_t frames = 30000;
    const auto dir = plektra::test::freshDir ("rawaiff");
    {
        SCOPED_TRACE ("PCM");
        auto r = record ("PCM", dir / "take.pcm", frames);
        ASSERT_NE (r, nullptr);
        EXPECT_EQ (fs::file_size (dir / "take.pcm"), static_cast<uintmax_t> (4 * frames));
        expectSignal (soxDecode16 (dir / "take.pcm", true), frames);
    }
    {
        SCOPED_TRACE ("AIFF");
        auto r = record ("AIFF", dir / "take.aiff", frames);
        ASSERT_NE (r, nullptr);
        EXPECT_EQ (r->getErrorText(), "");
        const auto probe = ffprobe (dir / "take.aiff");
        EXPECT_EQ (probe.at ("codec_name"), "pcm_s16be");
        EXPECT_EQ (probe.at ("channels"), "2");
        EXPECT_EQ (probe.at ("sample_rate"), "44100");
        EXPECT_EQ (soxInfo (dir / "take.aiff", "-s"), std::to_string (frames));
        // The audio library's writer rounds rather than truncates: allow one step.
        const auto decoded = soxDecode16 (dir / "take.aiff");
        ASSERT_EQ (decoded.size(), static_cast<size_t> (2 * frames));
        for (int64_t i = 0; i < frames; ++i)
            for (int c = 0; c < 2; ++c)
                ASSERT_NEAR (decoded[static_cast<size_t> (2 * i + c)], expected16 (signal (i, c)), 1) << i;
    }
}

TEST (CPKAudioRecorder, UnknownFormatWordsAndUnwritableFoldersGiveNoRecorder)
{
    const auto dir = plektra::test::freshDir ("words");
    // Format words match exactly and by case: "WAVE" is accepted elsewhere, while "WAV" and "wav"
    // are not.
    for (const char* word : { "wav", "pcm", "aiff", "WAV", "", "wma" })
    {
        SCOPED_TRACE (word);
        EXPECT_EQ (createAudioRecorder (word, (dir / "x").string(), 44100.0, 2, 0), nullptr);
    }
    // A refused word must fail before anything is created on disk.
    EXPECT_TRUE (fs::is_empty (dir));
    for (const char* word : { "PCM", "WAVE", "AIFF", "WMA" })
    {
        SCOPED_TRACE (word);
        EXPECT_EQ (createAudioRecorder (word, (dir / "missing" / "x").string(), 44100.0, 2, 0), nullptr);
    }
}

TEST (CPKAudioRecorder, AnExistingFileIsReplacedByANewRecordingNeverAppendedTo)
{
    const auto path = plektra::test::freshDir ("existing") / "take.wav";
    // The temporary stream closes at the end of this statement, so the old text is on disk before
    // the recorder is created.
    std::ofstream (path) << "an older file that must not stay in front of the new recording";
    auto r = record ("WAVE", path, 5000);
    ASSERT_NE (r, nullptr);
    EXPECT_EQ (fs::file_size (path), static_cast<uintmax_t> (4 * 5000 + 44));
    expectSignal (soxDecode16 (path), 5000);
}

TEST (CPKAudioRecorder, StoppingWritesEveryWaitingFrame)
{
    // 1500 frames waiting when the thread starts and is stopped at once: a block of 1024 and one
    // of 476 reach the file.
    const auto path = plektra::test::freshDir ("drain") / "take.pcm";
    auto r = createAudioRecorder ("PCM", path.string(), 44100.0, 2, 0);
    ASSERT_NE (r, nullptr);
    pushSignal (*r, 1500);
    r->start();
    r->stop();
    EXPECT_EQ (r->getFramesWritten(), 1500);
    expectSignal (soxDecode16 (path, true), 1500);
}

TEST (CPKAudioRecorder, AFullRingCountsAndReportsWhatItCouldNotTake)
{
    const auto path = plektra::test::freshDir ("full") / "take.pcm";
    auto r = createAudioRecorder ("PCM", path.string(), 44100.0, 2, 0);
    ASSERT_NE (r, nullptr);
    std::vector<float> l (70000, 0.25f), rr (70000, -0.25f);
    const float* ch[] = { l.data(), rr.data() };
    // The ring holds 65536 frames, so this push leaves 4464 behind. The next one adds 10, which
    // makes the 4474 in the error text.
    EXPECT_EQ (r->pushSamples (ch, 70000), CPKAudioRecorder::ringCapacity);
    EXPECT_EQ (r->pushSamples (ch, 10), 0);
    EXPECT_EQ (r->getDroppedFrames(), 70000 - CPKAudioRecorder::ringCapacity + 10);
    r->start();
    r->stop();
    EXPECT_EQ (r->getFramesWritten(), CPKAudioRecorder::ringCapacity);
    EXPECT_NE (r->getErrorText().indexOf ("4474 frames were lost"), -1) << r->getErrorText();
}

TEST (CPKAudioRecorder, TheMaximumLengthCutsTheBlockThatCrossesItAndAsksOnceToStop)
{
    // One minute is 60 * 44100 = 2646000 frames. A length of 0 stands for no maximum, as the
    // recordings made with 0 minutes show.
    EXPECT_EQ (createAudioRecorder ("PCM", (plektra::test::freshDir ("max1") / "a.pcm").string(), 44100.0, 2, 1.0)
                   ->getMaximumLength(),
               2646000);
    EXPECT_EQ (createAudioRecorder ("PCM", (plektra::test::freshDir ("max0") / "a.pcm").string(), 44100.0, 2, 0.0)
                   ->getMaximumLength(),
               0);

    const auto path = plektra::test::freshDir ("max") / "take.wav";
    auto r = createAudioRecorder ("WAVE", path.string(), 44100.0, 2, 0.01);   // 26460 frames
    ASSERT_NE (r, nullptr);
    ASSERT_EQ (r->getMaximumLength(), 26460);
    std::atomic<int> asked { 0 };
    // The counter is atomic because the recorder's thread runs this callback while the test thread
    // reads it.
    r->onRecordingMustStop = [&asked] { ++asked; };
    r->start();
    // 26 chunks of 1000 go in whole, the 27th is cut to 460, and the next push returns 0, which
    // ends pushSignal early.
    pushSignal (*r, 30000, 1000);
    EXPECT_TRUE (r->isMaximumReached());
    EXPECT_EQ (r->getFramesTaken(), 26460);
    std::vector<float> l (100), rr (100);
    const float* ch[] = { l.data(), rr.data() };
    EXPECT_EQ (r->pushSamples (ch, 100), 0);
    // The recorder's thread asks its owner to end the recording by itself.
    EXPECT_TRUE (waitUntil ([&asked] { return asked.load() > 0; }));
    r->stop();
    // Counted after stop(), so a second request made while stopping would be caught too.
    EXPECT_EQ (asked.load(), 1);
    EXPECT_EQ (r->getDroppedFrames(), 0) << "frames past the maximum are not a loss";
    EXPECT_EQ (soxInfo (path, "-s"), "26460");
    expectSignal (soxDecode16 (path), 26460);
}

// A disk that fills up during the recording: the child process records under a file-size limit,
// the parent checks what it left.
class RecorderDiskFull : public ::testing::TestWithParam<const char*>
{
};

TEST_P (RecorderDiskFull, IsReportedAndKeepsAValidPartialFile)
{
    if (! forkTestsRun())
        GTEST_SKIP() << "fork under ThreadSanitizer from a process of more than one thread";
    const std::string word = GetParam();
    const auto dir = plektra::test::freshDir ("diskfull");
    const bool raw = word == "PCM";
    const auto path = dir / (word == "AIFF" ? "take.aiff" : raw ? "take.pcm" : "take.wav");
    // In bytes: room for just under 50000 frames. The 300000 frames pushed below exceed that and
    // the ring together, so the write must fail before the pushing is done.
    constexpr rlim_t limit = 200000;
    const pid_t pid = fork();
    ASSERT_GE (pid, 0);
    if (pid == 0)
    {
        // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG, the
        // error checked below.
        std::signal (SIGXFSZ, SIG_IGN);
        rlimit rl { limit, limit };
        setrlimit (RLIMIT_FSIZE, &rl);
        auto r = createAudioRecorder (word, path.string(), 44100.0, 2, 0);
        // The child leaves through _exit so that it neither runs the parent's exit handlers nor
        // flushes output buffers copied by the fork. Each failure has its own code, which the
        // parent's status check prints.
        if (r == nullptr)
            _exit (2);
        std::atomic<bool> asked { false };
        r->onRecordingMustStop = [&asked] { asked = true; };
        r->start();
        pushSignal (*r, 300000);
        if (! waitUntil ([&asked] { return asked.load(); }))
            _exit (6);
        r->stop();
        if (r->getWriteError() != EFBIG)
            _exit (3);
        // pushSignal waits for room, so the loss counted here comes from the failed write and not
        // from an overfull ring.
        if (! asked || r->getDroppedFrames() <= 0 || r->getErrorText().isEmpty())
            _exit (4);
        if (r->getFilePath().toStdString() != path.string())
            _exit (5);
        _exit (0);
    }
    int status = 0;
    ASSERT_EQ (waitpid (pid, &status, 0), pid);
    // False if a signal killed the child, in which case there is no exit code to read.
    ASSERT_TRUE (WIFEXITED (status));
    ASSERT_EQ (WEXITSTATUS (status), 0);

    const auto size = fs::file_size (path);
    EXPECT_LE (size, limit);
    const auto kept = raw ? static_cast<long long> (size / 4) : std::stoll (soxInfo (path, "-s"));
    EXPECT_GT (kept, 30000);
    // Whole frames must remain even where the limit falls inside one. For AIFF, 199946 bytes after
    // the 54-byte header is 49986.5 frames, so at most 49986 can stay, giving 199998 bytes. For
    // raw files size / 4 rounds down, so equality proves that no part of a frame is left over.
    EXPECT_EQ (static_cast<uintmax_t> (kept) * 4 + (word == "AIFF" ? 54u : raw ? 0u : 44u), size)
        << "header sizes match the file";
    const auto decoded = soxDecode16 (path, raw);
    ASSERT_EQ (decoded.size(), static_cast<size_t> (2 * kept));
    for (int64_t i = 0; i < kept; ++i)
        for (int c = 0; c < 2; ++c)
            ASSERT_NEAR (decoded[static_cast<size_t> (2 * i + c)], expected16 (signal (i, c)), 1) << i;
}

// The parameters go straight to createAudioRecorder, so they must be its exact format words.
INSTANTIATE_TEST_SUITE_P (Formats, RecorderDiskFull, ::testing::Values ("WAVE", "AIFF", "PCM"));

TEST (CPKAudioRecorder, AFailedRecordingNeverReplacesAnExistingFile)
{
    if (! forkTestsRun())
        GTEST_SKIP() << "fork under ThreadSanitizer from a process of more than one thread";
    const auto dir = plektra::test::freshDir ("keepold");
    const auto path = dir / "take.wav";
    std::ofstream (path) << "the last good copy";
    const pid_t pid = fork();
    ASSERT_GE (pid, 0);
    if (pid == 0)
    {
        std::signal (SIGXFSZ, SIG_IGN);
        // 44100 frames need 176444 bytes as WAVE, well over this limit, so the recording is
        // certain to fail.
        rlimit rl { 50000, 50000 };
        setrlimit (RLIMIT_FSIZE, &rl);
        auto r = createAudioRecorder ("WAVE", path.string(), 44100.0, 2, 0);
        if (r == nullptr)
            _exit (2);
        r->start();
        pushSignal (*r, 44100);
        r->stop();
        // With an older file at the requested path, the recorder must report a different path for
        // the partial take, so the user can find it.
        _exit (r->getWriteError() == EFBIG && r->getFilePath().toStdString() != path.string() ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ (waitpid (pid, &status, 0), pid);
    ASSERT_TRUE (WIFEXITED (status));
    ASSERT_EQ (WEXITSTATUS (status), 0);
    std::string old;
    std::getline (std::ifstream (path), old);
    EXPECT_EQ (old, "the last good copy");
    // The partial recording stays beside it, complete and readable.
    int others = 0;
    // Whatever is not the old file must be the partial take. sox reads its length from the header,
    // so the header has to be valid despite the failure.
    for (auto& e : fs::directory_iterator (dir))
        if (e.path() != path)
        {
            ++others;
            EXPECT_GT (std::stoll (soxInfo (e.path(), "-s")), 1000) << e.path();
        }
    EXPECT_EQ (others, 1);
}
