// DSF files: layout written, blocks and partial last groups read back, ranges, refusals, files cut
// short, write errors, and ffmpeg's decoding of what we write.
#include "externals/Kelpie/library/CDsfFileRead.h"
#include "externals/Kelpie/library/CDsfFileWrite.h"
#include "externals/Kelpie/library/CMultiString.h"
#include "externals/Kelpie/library/util/BinaryUtil.h"
#include "tests/externals/Kelpie/library/KelpieTestUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kelpie::test;

namespace
{
// Repeatable noise from a generator that wraps at 32 bits; the same seed gives the same bytes, so
// results can be compared with what was written.
std::vector<uint8_t> dsfPattern (size_t n, uint32_t seed)
{
    std::vector<uint8_t> v (n);
    uint32_t x = seed * 2654435761u + 1;
    for (auto& b : v)
    {
        x = x * 1664525u + 1013904223u;
        b = static_cast<uint8_t> (x >> 24);
    }
    return v;
}

// Works bit by bit and apart from the library, so the layout test does not check the writer with
// its own code: bit 0 moves to bit 7, and 0x69 becomes 0x96.
uint8_t reversed (uint8_t b)
{
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1 << i))
            r |= static_cast<uint8_t> (0x80 >> i);
    return r;
}

// Writes channels of DSD bytes (earliest sample in bit 7) through our writer.
std::filesystem::path writeDsf (const std::string& name, const std::vector<std::vector<uint8_t>>& data,
                                uint32_t rate = 2822400, const std::string& title = {})
{
    const auto path = plektra::test::freshDir ("dsf") / name;
    CDsfFileWrite w;
    // Rate, channel count and texts are all set before create.
    w.setSampleRate (rate);
    EXPECT_EQ (w.setNumChannels (static_cast<uint16_t> (data.size())), data.size());
    // Without a title the software text has to be cleared as well. It would otherwise count as
    // metadata, and the layout test expects a file with no tag.
    if (! title.empty())
        w.getMetaData().getField (CAudioMetaData::title)->setNarrow (title.c_str(), -1, false);
    else
        w.getMetaData().getField (CAudioMetaData::software)->clear();
    EXPECT_EQ (w.create (path.wstring().c_str()), 0);
    std::vector<uint8_t*> ptrs;
    // The writer takes pointers to bytes it could change, while data is const, so it gets a copy.
    auto copy = data;
    for (auto& c : copy)
        ptrs.push_back (c.data());
    // All channels must be as long as the first, because one length is passed for all of them.
    const auto bytes = static_cast<uint32_t> (data[0].size());
    EXPECT_EQ (w.writeDsd (ptrs.data(), bytes * 8), bytes * 8);
    EXPECT_EQ (w.getLengthFrames(), int64_t {bytes} * 8);
    EXPECT_EQ (w.close(), 0);
    return path;
}
} // namespace

TEST (CDsfFileWrite, LayoutOfASmallRecording)
{
    const auto l = dsfPattern (100, 1), r = dsfPattern (100, 2);
    const auto path = writeDsf ("small.dsf", {l, r});
    const auto f = readBytes (path);
    // Three headers of 28, 52 and 12 bytes make 92. Behind them each channel fills a whole block
    // of 4096 bytes, even for 100 bytes of sound.
    ASSERT_EQ (f.size(), 92u + 2 * 4096);
    EXPECT_EQ (std::string (f.begin(), f.begin() + 4), "DSD ");
    EXPECT_EQ (kelpie::unpackUIntLE (f.data() + 4, 8), 28u);
    EXPECT_EQ (kelpie::unpackUIntLE (f.data() + 12, 8), f.size());
    EXPECT_EQ (kelpie::unpackUIntLE (f.data() + 20, 8), 0u) << "no tag without metadata";
    EXPECT_EQ (kelpie::unpackUIntLE (f.data() + 32, 8), 52u);
    EXPECT_EQ (kelpie::unpackUIntLE (f.data() + 48, 4), 2u);
    EXPECT_EQ (kelpie::unpackUIntLE (f.data() + 52, 4), 2u);
    EXPECT_EQ (kelpie::unpackUIntLE (f.data() + 56, 4), 2822400u);
    // The sample count is the real one, 100 * 8, and not that of the padded blocks; it is what
    // tells a reader where the sound ends. The data chunk's size does count the padding and its
    // own 12 byte header.
    EXPECT_EQ (kelpie::unpackUIntLE (f.data() + 64, 8), 800u);
    EXPECT_EQ (kelpie::unpackUIntLE (f.data() + 72, 4), 4096u);
    EXPECT_EQ (kelpie::unpackUIntLE (f.data() + 84, 8), 12u + 2 * 4096);
    // The channels are stored block by block, so the right one starts 4096 bytes after the left.
    // Within a byte the earliest sample is in bit 0, hence the reversal.
    for (size_t j = 0; j < 100; ++j)
    {
        ASSERT_EQ (f[92 + j], reversed (l[j])) << j;
        ASSERT_EQ (f[92 + 4096 + j], reversed (r[j])) << j;
    }
    EXPECT_EQ (f[92 + 100], 0);
    EXPECT_EQ (f[92 + 4095], 0);
}

TEST (CDsfFileWrite, ChannelCountsAndWriteErrors)
{
    CDsfFileWrite w;
    // Returns the count in force: 0 and 3 are refused and leave 2.
    EXPECT_EQ (w.setNumChannels (0), 2);
    EXPECT_EQ (w.setNumChannels (3), 2);
    EXPECT_EQ (w.setNumChannels (1), 1);
    EXPECT_EQ (w.getBitsPerSample(), 1);

    const auto path = plektra::test::freshDir ("dsffull") / "cut.dsf";
    // The file size limit is set in a child process because it covers the whole process and, once
    // the hard limit is lowered, normally cannot be raised again.
    const pid_t pid = fork();
    ASSERT_GE (pid, 0);
    if (pid == 0)
    {
        // By default this signal ends the process when the limit is reached. Ignored, it lets the
        // write fail with EFBIG, which the writer must report.
        std::signal (SIGXFSZ, SIG_IGN);
        // Two groups end at 92 + 2 * 8192 = 16476 bytes and fit; a third would end at 24668 and
        // does not.
        rlimit rl {20000, 20000};
        setrlimit (RLIMIT_FSIZE, &rl);
        CDsfFileWrite c;
        // The child leaves through _exit so that it neither runs the rest of the tests nor flushes
        // output inherited from the parent. The codes 10 to 13 tell which check failed.
        if (c.create (path.wstring().c_str()) != 0)
            _exit (10);
        auto l = dsfPattern (20000, 3), r = dsfPattern (20000, 4);
        uint8_t* p[] = {l.data(), r.data()};
        const uint32_t taken = c.writeDsd (p, 20000 * 8);
        if (taken != 2 * 4096 * 8) // two whole groups fit below the limit
            _exit (11);
        if (c.getWriteError() != EFBIG)
            _exit (12);
        // Closing reports the earlier write error with -1, although the groups already written
        // stay usable, as the parent checks below.
        if (c.close() != -1)
            _exit (13);
        _exit (0);
    }
    int status = 0;
    ASSERT_EQ (waitpid (pid, &status, 0), pid);
    // A child ended by a signal has no exit code, so this has to be checked before the status is
    // taken apart.
    ASSERT_TRUE (WIFEXITED (status));
    ASSERT_EQ (WEXITSTATUS (status), 0);
    CDsfFileRead r;
    ASSERT_EQ (r.open (path.wstring().c_str()), 0);
    EXPECT_EQ (r.getLengthFrames(), 2 * 4096 * 8);
}

TEST (CDsfFileRead, PartialLastGroupRangesAndPositions)
{
    // 40000 samples: 5000 bytes per channel, a whole group and 904 bytes.
    const auto l = dsfPattern (5000, 5), r = dsfPattern (5000, 6);
    const auto path = writeDsf ("partial.dsf", {l, r}, 2822400, "Take");
    CDsfFileRead reader;
    ASSERT_EQ (reader.open (path.wstring().c_str()), 0);
    EXPECT_STREQ (reader.getFormatName(), "DSF");
    EXPECT_EQ (reader.getNumChannels(), 2);
    EXPECT_EQ (reader.getSampleRate(), 2822400u);
    EXPECT_EQ (reader.getLengthFrames(), 40000);
    EXPECT_STREQ (reader.getMetaData().getField (CAudioMetaData::title)->getNarrow(), "Take");

    // 1000 bytes more than a channel holds, to see the idle bytes behind the last sample. They
    // must replace the zeros set here and also the padding stored in the file.
    std::vector<uint8_t> a (6000, 0), b (6000, 0);
    uint8_t* p[] = {a.data(), b.data()};
    EXPECT_EQ (reader.readDsd (p, 6000 * 8, 0), 40000u);
    EXPECT_TRUE (std::equal (l.begin(), l.end(), a.begin()));
    EXPECT_TRUE (std::equal (r.begin(), r.end(), b.begin()));
    EXPECT_EQ (a[5000], 0x96);
    EXPECT_EQ (b[5999], 0x96);
    EXPECT_EQ (reader.readDsd (p, 800, 0), 0u);

    // A range can only start at a group, 4096 * 8 = 32768 samples. For 5000 the start is therefore
    // 0, and the position takes up the difference. An end of 0 means the end of the file.
    ASSERT_EQ (reader.setRange (5000, 0), 0);
    EXPECT_EQ (reader.getRangeStartFrames(), 0);
    EXPECT_EQ (reader.getPositionFrames(), 5000);
    EXPECT_EQ (reader.getLengthFrames(), 40000);
    // Offset 8 is byte 1 of the buffer, and position 5000 is byte 625 of the recording.
    EXPECT_EQ (reader.readDsd (p, 80, 8), 80u);
    EXPECT_EQ (a[1], l[625]);

    // 33000 lies in the second group, so the start is 32768 and the position 232. The end is not
    // rounded: 36000 - 32768 = 3232 samples.
    ASSERT_EQ (reader.setRange (33000, 36000), 0);
    EXPECT_EQ (reader.getRangeStartFrames(), 32768);
    EXPECT_EQ (reader.getPositionFrames(), 33000 - 32768);
    EXPECT_EQ (reader.getLengthFrames(), 36000 - 32768);
    EXPECT_EQ (reader.setPositionFrames (1000), 1000);
    EXPECT_EQ (reader.getLengthFrames(), 36000 - 32768);
    // From position 1000 there are 2232 samples left, 279 whole bytes, and the first is byte 4096
    // + 125.
    EXPECT_EQ (reader.readDsd (p, 6000 * 8, 0), (36000u - 32768 - 1000) / 8 * 8);
    EXPECT_EQ (a[0], l[4096 + 125]);

    // Float reading: +-1 per sample, in place in the caller's arrays.
    reader.setRange (0, 0);
    std::vector<float> fl (64), fr (64);
    float* fp[] = {fl.data(), fr.data()};
    EXPECT_EQ (reader.readFloat (fp, 32, 16), 32u);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ (fl[16 + k], (l[0] & (0x80 >> k)) ? 1.0f : -1.0f) << k;
}

TEST (CDsfFileRead, RefusalsAndFilesCutShort)
{
    const auto l = dsfPattern (8192, 7), r = dsfPattern (8192, 8);
    const auto path = writeDsf ("two.dsf", {l, r});
    auto f = readBytes (path);
    const auto dir = plektra::test::freshDir ("dsfbad");
    CDsfFileRead reader;
    // Each row changes one header field: offset, new value, width in bytes and the result of open.
    // Block size, channel count, rate, bits per sample and format id are checked, while the
    // channel type at 48 is not. The last row writes the regular chunk id "fmt " and must still
    // open.
    struct
    {
        size_t at;
        uint32_t value;
        int bytes;
        int expected;
    } edits[] = {{72, 2048, 4, 4}, {52, 3, 4, 4}, {48, 7, 4, 0}, {56, 44100, 4, 4}, {60, 8, 4, 4}, {44, 1, 4, 4},
                 {28, 0x20746d66, 4, 0}};
    for (const auto& e : edits)
    {
        // Starts again from the intact file, so that each refusal has a single cause.
        auto g = f;
        kelpie::packUIntLE (g.data() + e.at, e.value, static_cast<unsigned> (e.bytes));
        writeBytes (dir / "edit.dsf", g);
        EXPECT_EQ (reader.open ((dir / "edit.dsf").wstring().c_str()), e.expected) << e.at;
    }

    // Cut inside the second group: channel 0 complete, 100 bytes of channel 1. The first group is
    // read whole, the second gives 100 bytes per channel, then idle bytes, never the first group's.
    auto cut = f;
    // The header still promises two full groups; the length has to follow from what the file
    // holds.
    cut.resize (92 + 2 * 4096 + 4096 + 100);
    writeBytes (dir / "cut.dsf", cut);
    ASSERT_EQ (reader.open ((dir / "cut.dsf").wstring().c_str()), 0);
    std::vector<uint8_t> a (9000, 0), b (9000, 0);
    uint8_t* p[] = {a.data(), b.data()};
    // Channel 1 sets the limit: its block has only 100 bytes, so the further 3996 bytes of channel
    // 0 are not delivered.
    EXPECT_EQ (reader.readDsd (p, 9000 * 8, 0), (4096u + 100) * 8);
    EXPECT_EQ (a[4096 + 99], l[4096 + 99]);
    EXPECT_EQ (b[4096 + 99], r[4096 + 99]);
    EXPECT_EQ (b[4096 + 100], 0x96);
    EXPECT_EQ (a[4096 + 100], 0x96);
    EXPECT_EQ (reader.readDsd (p, 800, 0), 0u) << "a read of nothing ends the request";

    // A data size far beyond the file and a huge sample count: only what the file holds.
    auto big = f;
    // Both values are 15 below the largest signed 64-bit number, so adding just the 92 header
    // bytes would overflow.
    kelpie::packUIntLE (big.data() + 84, 0x7FFFFFFFFFFFFFF0ull, 8);
    kelpie::packUIntLE (big.data() + 64, 0x7FFFFFFFFFFFFFF0ull, 8);
    writeBytes (dir / "big.dsf", big);
    ASSERT_EQ (reader.open ((dir / "big.dsf").wstring().c_str()), 0);
    EXPECT_LE (reader.getLengthFrames(), 2 * 4096 * 8);
    EXPECT_EQ (reader.readDsd (p, 9000 * 8, 0), static_cast<uint32_t> (reader.getLengthFrames()));

    // 50 bytes end inside the second header, which runs from 28 to 80: that is not a valid file
    // (4), while a missing one gives 2.
    writeBytes (dir / "tiny.dsf", std::vector<uint8_t> (f.begin(), f.begin() + 50));
    EXPECT_EQ (reader.open ((dir / "tiny.dsf").wstring().c_str()), 4);
    EXPECT_EQ (reader.open ((dir / "none.dsf").wstring().c_str()), 2);
}

TEST (CDsfFileWrite, FfmpegDecodesTheToneWeWrite)
{
    // A 1 kHz sine at half scale through a second-order sigma-delta loop, 0.25 s of stereo, the right
    // channel 6 dB lower.
    const uint32_t rate = 2822400;
    // 705600 samples are 88200 bytes per channel, or 21 whole blocks and 2184 bytes, so the
    // decoder also meets a partly filled last group.
    const size_t samples = rate / 4;
    std::vector<std::vector<uint8_t>> data (2, std::vector<uint8_t> (samples / 8, 0));
    for (int c = 0; c < 2; ++c)
    {
        const double amp = c == 0 ? 0.5 : 0.25;
        double i1 = 0, i2 = 0, y = 0;
        for (size_t n = 0; n < samples; ++n)
        {
            const double x = amp * std::sin (2 * M_PI * 1000.0 * n / rate);
            i1 += x - y;
            i2 += i1 - y;
            // The sign of the second integrator is the output sample, and it is fed back into both
            // integrators in the next step. This keeps the average of the bits close to the sine.
            y = i2 >= 0 ? 1.0 : -1.0;
            if (y > 0)
                data[c][n / 8] |= static_cast<uint8_t> (0x80 >> (n % 8));
        }
    }
    const auto path = writeDsf ("tone.dsf", data);
    // Leaves out the first 2000 frames, where the decoder's filter settles. The peak bin k of the
    // windowed spectrum lies at k * 44100 / length Hz.
    static const char* const script = R"(
import sys, subprocess, numpy as np
raw = subprocess.run(['ffmpeg', '-v', 'error', '-i', sys.argv[1], '-f', 'f32le', '-ac', '2', '-ar', '44100', '-'],
                     check=True, capture_output=True).stdout
x = np.frombuffer(raw, dtype='<f4').reshape(-1, 2)[2000:]
for c in range(2):
    s = x[:, c] * np.hanning(len(x))
    spec = np.abs(np.fft.rfft(s))
    k = int(np.argmax(spec))
    print(f'freq{c}={k * 44100 / len(s):.1f}')
    print(f'rms{c}={np.sqrt(np.mean(x[:, c] ** 2)):.4f}')
)";
    std::string out;
    // The test ends here if the script fails, since there would be no values to look at.
    ASSERT_EQ (plektra::test::runProgram ({"/usr/bin/python3", "-c", script, path.string()}, &out), 0)
        << "ffmpeg or numpy missing";
    std::map<std::string, double> m;
    std::istringstream lines (out);
    for (std::string line; std::getline (lines, line);)
        if (const auto eq = line.find ('='); eq != std::string::npos)
            m[line.substr (0, eq)] = std::stod (line.substr (eq + 1));
    EXPECT_NEAR (m["freq0"], 1000.0, 10.0);
    EXPECT_NEAR (m["freq1"], 1000.0, 10.0);
    // A half-scale sine has an RMS of 0.354; the decoder's own gain is taken out by the ratio.
    EXPECT_GT (m["rms0"], 0.1);
    EXPECT_NEAR (m["rms0"] / m["rms1"], 2.0, 0.15);
}
