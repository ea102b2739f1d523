// Writers facing a full disk (a file-size limit in a child process) or a full 32-bit size field.
#include "externals/Kelpie/library/CAiffFileRead.h"
#include "externals/Kelpie/library/CAiffFileWrite.h"
#include "externals/Kelpie/library/CWavFileRead.h"
#include "externals/Kelpie/library/CWavFileWrite.h"
#include "tests/externals/Kelpie/library/KelpieTestUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kelpie::test;

namespace
{
std::unique_ptr<CAudioFileWriteBase> makeWriter (bool aiff)
{
    if (aiff)
        return std::make_unique<CAiffFileWrite>();
    return std::make_unique<CWavFileWrite>();
}

std::unique_ptr<CAudioFileReadBase> makeFaultReader (bool aiff)
{
    if (aiff)
        return std::make_unique<CAiffFileRead>();
    return std::make_unique<CWavFileRead>();
}

// A ramp, so that a prefix of the file can be checked sample by sample.
std::vector<int32_t> ramp (uint32_t frames, int channel)
{
    std::vector<int32_t> v (frames);
    // The low 16 bits of each word stay zero, so a 16-bit file keeps the value exactly. The
    // channels sit 1000 apart, which makes a swap visible: frame 2 is 14 << 16 on the left and
    // 1014 << 16 on the right.
    for (uint32_t i = 0; i < frames; ++i)
        v[i] = static_cast<int32_t> (((i * 7 + static_cast<uint32_t> (channel) * 1000) % 65536) << 16);
    return v;
}

// Child exit codes of the size-limit run.
enum ChildResult
{
    // Distinct codes let the parent's assertion show which step failed, since a gtest failure
    // raised in the child would not reach the parent's results.
    childOk = 0,
    childCreateFailed = 10,
    childWriteNotShort = 11,
    childNoError = 12,
    childCloseSucceeded = 13
};
} // namespace

// The parameter picks the format: true writes AIFF, false WAV.
class WriterFault : public ::testing::TestWithParam<bool>
{
};

TEST_P (WriterFault, FullDiskIsReportedAndLeavesAValidShorterFile)
{
    const bool aiff = GetParam();
    const auto path = plektra::test::freshDir ("diskfull") / (aiff ? "r.aiff" : "r.wav");
    constexpr rlim_t limit = 100000;
    constexpr uint32_t frames = 44100; // 176400 bytes, far past the limit
    const auto left = ramp (frames, 0);
    const auto right = ramp (frames, 1);

    // The size limit and the ignored signal belong to a process, so a child takes them and the
    // test runner can go on writing its own files.
    const pid_t pid = fork();
    ASSERT_GE (pid, 0);
    if (pid == 0)
    {
        // Past the limit the kernel refuses writes with EFBIG instead of killing the process.
        std::signal (SIGXFSZ, SIG_IGN);
        rlimit rl {limit, limit};
        setrlimit (RLIMIT_FSIZE, &rl);
        auto w = makeWriter (aiff);
        if (w->create (path.wstring().c_str()) != 0)
            _exit (childCreateFailed);
        std::vector<int32_t> l = left, r = right;
        int32_t* ptrs[2] = {l.data(), r.data()};
        const uint32_t taken = w->writeInt (ptrs, frames);
        // The first call has to come back short and the next one has to take nothing, although its
        // 100 frames are a small block: the fault sticks once it has happened.
        if (taken >= frames || w->writeInt (ptrs, 100) != 0)
            _exit (childWriteNotShort);
        if (w->getWriteError() != EFBIG)
            _exit (childNoError);
        // close() reports the earlier fault with -1, yet it must still leave header sizes that fit
        // the samples on disk, which the parent checks below.
        if (w->close() != -1)
            _exit (childCloseSucceeded);
        // _exit skips the exit handlers and stdio buffers inherited from the test runner, which
        // would otherwise run or be flushed a second time.
        _exit (childOk);
    }
    int status = 0;
    ASSERT_EQ (waitpid (pid, &status, 0), pid);
    // False if a signal ended the child, as SIGXFSZ would by default.
    ASSERT_TRUE (WIFEXITED (status));
    ASSERT_EQ (WEXITSTATUS (status), childOk);

    const auto size = std::filesystem::file_size (path);
    EXPECT_LE (size, limit);
    auto reader = makeFaultReader (aiff);
    ASSERT_EQ (reader->open (path.wstring().c_str()), 0);
    const int64_t kept = reader->getLengthFrames();
    EXPECT_GT (kept, 20000);
    // Four bytes a frame behind a 44-byte WAV or 54-byte AIFF header. At most 24989 WAV frames fit
    // into 100000 bytes (44 + 99956), and equality also rules out a torn last frame or trailing
    // bytes.
    EXPECT_EQ (static_cast<uint64_t> (kept) * 4 + (aiff ? 54 : 44), size) << "header sizes match the file";
    EXPECT_EQ (soxInfo (path, "-s"), std::to_string (kept));
    const auto decoded = soxDecodeInt (path);
    ASSERT_EQ (decoded.size(), static_cast<size_t> (kept) * 2);
    for (int64_t i = 0; i < kept; ++i)
    {
        ASSERT_EQ (decoded[2 * i], left[i]) << i;
        ASSERT_EQ (decoded[2 * i + 1], right[i]) << i;
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, WriterFault, ::testing::Values (false, true),
                          [] (const auto& info) { return std::string (info.param ? "Aiff" : "Wav"); });

TEST (CWavFileWrite, SizeCapStopsTheRecordingCleanly)
{
    // The cap never lets the 32-bit RIFF size wrap, whatever the trailing chunks hold (at most 1024 cue
    // points and six INFO texts of 128 bytes).
    static_assert (36 + CWavFileWrite::maxDataBytes + 12 + 24 * 1024 + 12 + 6 * 138 <= 0xFFFFFFFFull);
    static_assert (46 + CAiffFileWrite::maxDataBytes + 8 + 10 + 7 * 1037 <= 0xFFFFFFFFull);

    for (const bool aiff : {false, true})
    {
        SCOPED_TRACE (aiff ? "aiff" : "wav");
        const auto path = plektra::test::freshDir ("cap") / (aiff ? "c.aiff" : "c.wav");
        auto w = makeWriter (aiff);
        w->setMaxDataBytes (4002); // not a whole frame: the cap rounds down to 1000 frames
        ASSERT_EQ (w->create (path.wstring().c_str()), 0);
        auto l = ramp (1500, 0), r = ramp (1500, 1);
        int32_t* ptrs[2] = {l.data(), r.data()};
        EXPECT_EQ (w->writeInt (ptrs, 1500), 1000u);
        EXPECT_TRUE (w->isLimitReached());
        EXPECT_EQ (w->writeInt (ptrs, 10), 0u);
        EXPECT_EQ (w->getLengthFrames(), 1000);
        // Reaching the cap is a normal end, so close() returns 0 here, where a failed disk write
        // gives -1.
        EXPECT_EQ (w->close(), 0);
        EXPECT_EQ (soxInfo (path, "-s"), "1000");
        auto reader = makeFaultReader (aiff);
        ASSERT_EQ (reader->open (path.wstring().c_str()), 0);
        EXPECT_EQ (reader->getLengthFrames(), 1000);
    }
}

TEST (CWavFileWrite, CreateOverAnOldFileLeavesNothingOfIt)
{
    const auto path = plektra::test::freshDir ("overwrite") / "o.wav";
    writeBytes (path, std::vector<uint8_t> (100000, 0xAB));
    CWavFileWrite w;
    ASSERT_EQ (w.create (path.wstring().c_str()), 0);
    auto l = ramp (100, 0), r = ramp (100, 1);
    int32_t* ptrs[2] = {l.data(), r.data()};
    ASSERT_EQ (w.writeInt (ptrs, 100), 100u);
    ASSERT_EQ (w.close(), 0);
    CWavFileRead reader;
    ASSERT_EQ (reader.open (path.wstring().c_str()), 0);
    EXPECT_EQ (reader.getLengthFrames(), 100);
    // A hundred frames need 400 bytes plus the headers; a size near 100000 would mean that the old
    // contents were not cut off.
    EXPECT_LT (std::filesystem::file_size (path), 1000u);
}

TEST (CAudioFileWriteBase, DiscardAndRenameActOnlyOnAnOpenFile)
{
    const auto dir = plektra::test::freshDir ("discard");
    CWavFileWrite w;
    // Without an open file there is nothing to delete or rename: discard() returns quietly and
    // renameFile() answers 1.
    w.discard();
    EXPECT_EQ (w.renameFile ((dir / "x.wav").wstring().c_str()), 1);
    ASSERT_EQ (w.create ((dir / "a.wav").wstring().c_str()), 0);
    w.discard();
    EXPECT_FALSE (std::filesystem::exists (dir / "a.wav"));
    // The same writer can create again after a discard.
    ASSERT_EQ (w.create ((dir / "b.wav").wstring().c_str()), 0);
    // The rename happens while the writer still has the file open.
    EXPECT_EQ (w.renameFile ((dir / "c.wav").wstring().c_str()), 0);
    EXPECT_FALSE (std::filesystem::exists (dir / "b.wav"));
    CWavFileRead r;
    EXPECT_EQ (r.open ((dir / "c.wav").wstring().c_str()), 4); // no frames: the empty data chunk is refused
}
