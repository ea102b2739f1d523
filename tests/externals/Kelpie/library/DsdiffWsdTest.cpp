// DSDIFF and WSD files: numpy-made fixtures read back (data, texts, markers, refusals, files cut
// short), the layouts our writers produce, and ffmpeg's decoding of what they write.
#include "externals/Kelpie/library/CDsdiffFileRead.h"
#include "externals/Kelpie/library/CDsdiffFileWrite.h"
#include "externals/Kelpie/library/CMultiString.h"
#include "externals/Kelpie/library/CWsdFileRead.h"
#include "externals/Kelpie/library/CWsdFileWrite.h"
#include "externals/Kelpie/library/util/BinaryUtil.h"
#include "tests/externals/Kelpie/library/KelpieTestUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <sstream>

using namespace kelpie::test;
namespace fs = std::filesystem;

namespace
{
// The fixtures of data/make_dsd_fixtures.py, made once per test process.
const fs::path& fixtures()
{
    // Runs on the first call only. A failing script is reported in whichever test calls first, and
    // the path is still returned, so later tests then fail when they open their fixtures.
    static const fs::path dir = [] {
        const auto d = plektra::test::freshDir ("dsdfixtures");
        const auto script = plektra::test::sourceDir() / "tests/externals/Kelpie/library/data/make_dsd_fixtures.py";
        EXPECT_EQ (plektra::test::runProgram ({"/usr/bin/python3", script.string(), d.string()}), 0) << "numpy missing";
        return d;
    }();
    return dir;
}

// The readers take wide paths. The string is returned by value, so a c_str() taken from it is
// valid only until the end of the calling expression.
std::wstring fixture (const char* name)
{
    return (fixtures() / name).wstring();
}

// Channel bytes of a fixture, one channel after the other.
std::vector<std::vector<uint8_t>> planar (const char* name, int channels)
{
    // The planar file must hold the same number of bytes for each channel: 6000 bytes and two
    // channels give 0 to 2999 and 3000 to 5999. A remainder would be dropped by the division.
    const auto all = readBytes (fixtures() / (std::string (name) + ".planar"));
    std::vector<std::vector<uint8_t>> out;
    const size_t n = all.size() / channels;
    for (int c = 0; c < channels; ++c)
        out.emplace_back (all.begin() + c * n, all.begin() + (c + 1) * n);
    return out;
}

// Copies the text into a std::string, so EXPECT_EQ compares characters instead of pointers.
std::string metaField (CAudioPlayerInput& r, unsigned index)
{
    return r.getMetaData().getField (index)->getNarrow();
}

// Repeatable noise: the same seed gives the same bytes, so a test can rebuild what it wrote, and
// different seeds keep swapped channels from passing unnoticed.
std::vector<uint8_t> pattern (size_t n, uint32_t seed)
{
    std::vector<uint8_t> v (n);
    uint32_t x = seed * 2654435761u + 1;
    for (auto& b : v)
    {
        x = x * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator, which wraps at 32 bits,
        // repeat after very few steps.
        b = static_cast<uint8_t> (x >> 24);
    }
    return v;
}

// A tone through a second-order sigma-delta loop, the second channel 6 dB lower.
std::vector<std::vector<uint8_t>> toneBytes (uint32_t rate, size_t samples)
{
    // The number of samples must be a multiple of 8: the division drops a remainder, and the loop
    // below would then write past the last byte.
    std::vector<std::vector<uint8_t>> data (2, std::vector<uint8_t> (samples / 8, 0));
    for (int c = 0; c < 2; ++c)
    {
        const double amp = c == 0 ? 0.5 : 0.25;
        // Loop state starts at zero for each channel. The first sample is sin 0, so i2 stays 0 and
        // y becomes 1; in the second step i1 falls to about -1, i2 to about -2, and y turns to -1.
        double i1 = 0, i2 = 0, y = 0;
        for (size_t n = 0; n < samples; ++n)
        {
            i1 += amp * std::sin (2 * M_PI * 1000.0 * n / rate) - y;
            i2 += i1 - y;
            y = i2 >= 0 ? 1.0 : -1.0;
            // The earliest sample goes to bit 7: sample 10 is byte 1, mask 0x80 >> 2 = 0x20. A -1
            // needs no write, as the bytes start at zero.
            if (y > 0)
                data[c][n / 8] |= static_cast<uint8_t> (0x80 >> (n % 8));
        }
    }
    return data;
}

// Takes one equally long byte vector per channel, at least one. Rate, texts and markers must be
// set on the writer before the call, since the file is created, filled and closed here.
template <typename Writer>
fs::path writeDsd (Writer& w, const fs::path& path, std::vector<std::vector<uint8_t>> data)
{
    EXPECT_EQ (w.create (path.wstring().c_str()), 0);
    EXPECT_EQ (w.setNumChannels (static_cast<uint16_t> (data.size())), data.size());
    // The pointers go into this function's own copy of the data, so the caller's vectors are
    // unaffected whatever the writer does with the buffers.
    std::vector<uint8_t*> ptrs;
    for (auto& c : data)
        ptrs.push_back (c.data());
    const auto bytes = static_cast<uint32_t> (data[0].size());
    // Lengths are counted in samples per channel, eight to a byte. The check below widens to 64
    // bits before it multiplies, so the product cannot wrap there.
    EXPECT_EQ (w.writeDsd (ptrs.data(), bytes * 8), bytes * 8);
    EXPECT_EQ (w.getLengthFrames(), int64_t {bytes} * 8);
    EXPECT_EQ (w.close(), 0);
    return path;
}

// ffmpeg decodes the file to 44.1 kHz floats; numpy gives the peak frequency and RMS per channel.
std::map<std::string, double> ffmpegTone (const fs::path& path)
{
    // The first 2000 frames are dropped to leave out the decoder's settling. A quarter second is
    // 11025 frames, so about 9025 remain and one FFT bin is about 4.9 Hz wide, inside the 10 Hz
    // tolerance of the tests.
    static const char* const script = R"(
import sys, subprocess, numpy as np
raw = subprocess.run(['ffmpeg', '-v', 'error', '-i', sys.argv[1], '-f', 'f32le', '-ac', '2', '-ar', '44100', '-'],
                     check=True, capture_output=True).stdout
x = np.frombuffer(raw, dtype='<f4').reshape(-1, 2)[2000:]
for c in range(2):
    s = x[:, c] * np.hanning(len(x))
    k = int(np.argmax(np.abs(np.fft.rfft(s))))
    print(f'freq{c}={k * 44100 / len(s):.1f}')
    print(f'rms{c}={np.sqrt(np.mean(x[:, c] ** 2)):.4f}')
)";
    std::string out;
    EXPECT_EQ (plektra::test::runProgram ({"/usr/bin/python3", "-c", script, path.string()}, &out), 0)
        << "ffmpeg or numpy missing";
    // If the script prints nothing the map stays empty; a later m["freq0"] then yields 0 and fails
    // the tolerance check instead of crashing.
    std::map<std::string, double> m;
    std::istringstream lines (out);
    // A line such as "rms0=0.3536" is split at the equals sign; lines without one are skipped.
    for (std::string line; std::getline (lines, line);)
        if (const auto eq = line.find ('='); eq != std::string::npos)
            m[line.substr (0, eq)] = std::stod (line.substr (eq + 1));
    return m;
}
} // namespace

TEST (CDsdiffFileRead, OpenResultsOfFixtures)
{
    // 0 is success, 2 a file that is not there, 3 a file of the right format whose content is not
    // supported, and 4 a file that is not of this format, such as the WSD file in the last case.
    const struct
    {
        const char* name;
        int result;
    } cases[] = {{"full.dff", 0}, {"rate5644800.dff", 0}, {"rate11289600.dff", 3}, {"three.dff", 3},
                 {"dst.dff", 3},  {"form.dff", 4},        {"mono.dff", 0},          {"nopad.dff", 0},
                 {"cut.dff", 0},  {"missing.dff", 2},     {"full.wsd", 4}};
    for (const auto& c : cases)
    {
        // A new reader for each case, so that isOpen cannot be true because of an earlier file.
        CDsdiffFileRead r;
        EXPECT_EQ (r.open (fixture (c.name).c_str()), c.result) << c.name;
        EXPECT_EQ (r.isOpen(), c.result == 0) << c.name;
    }
}

TEST (CDsdiffFileRead, FullFileDataTextsAndMarkers)
{
    CDsdiffFileRead r;
    // The test ends here if the open fails, because everything below reads from this file.
    ASSERT_EQ (r.open (fixture ("full.dff").c_str()), 0);
    EXPECT_STREQ (r.getFormatName(), "DSDIFF");
    EXPECT_EQ (r.getSampleRate(), 2822400u);
    EXPECT_EQ (r.getNumChannels(), 2);
    EXPECT_EQ (r.getBitsPerSample(), 1);
    EXPECT_EQ (r.getLengthFrames(), 24000);
    // Latin-1 in the file, UTF-8 here.
    EXPECT_EQ (metaField (r, CAudioMetaData::title), "Caf\xC3\xA9 Noir");
    EXPECT_EQ (metaField (r, CAudioMetaData::artist), "The Band");
    EXPECT_EQ (metaField (r, CAudioMetaData::date), "2024-05-17");
    EXPECT_EQ (metaField (r, CAudioMetaData::time), "13:45:00");
    EXPECT_EQ (metaField (r, CAudioMetaData::software), "Studio Recorder 2.1");
    // Track start at 800 samples and index at 4000 - 800; stop, program start and the end are not listed.
    ASSERT_EQ (r.getMarker().getCount(), 2);
    // Positions come out in whole milliseconds: 800 / 2822400 is 0.28 ms and gives 0.0, 3200 /
    // 2822400 is 1.13 ms and gives 0.001.
    EXPECT_DOUBLE_EQ (r.getMarker().getPosition (0), 0.0);
    EXPECT_DOUBLE_EQ (r.getMarker().getPosition (1), 0.001);

    const auto expected = planar ("full.dff", 2);
    // 100 bytes more than the 3000 each channel has. The return value counts real samples only,
    // while the rest of the request is filled with the idle byte, which differs from the zeros set
    // here.
    std::vector<uint8_t> a (3100, 0), b (3100, 0);
    uint8_t* p[] = {a.data(), b.data()};
    EXPECT_EQ (r.readDsd (p, 3100 * 8, 0), 24000u);
    EXPECT_TRUE (std::equal (expected[0].begin(), expected[0].end(), a.begin()));
    EXPECT_TRUE (std::equal (expected[1].begin(), expected[1].end(), b.begin()));
    EXPECT_EQ (a[3000], 0x96);
    EXPECT_EQ (b[3099], 0x96);

    CDsdiffFileRead::Comment comment {};
    char text[64];
    // The return value is the text length without the terminator. A buffer of 6 just holds "first"
    // and its zero, and an index behind the last comment returns 0.
    EXPECT_EQ (r.getComment (comment, text, sizeof text, 1), 19u);
    EXPECT_STREQ (text, "Studio Recorder 2.1");
    // The software text comes from this comment, but the date in the metadata does not: that says
    // 2024 and this record 2023.
    EXPECT_EQ (comment.year, 2023);
    EXPECT_EQ (comment.type, 3);
    EXPECT_EQ (r.getComment (comment, text, 6, 0), 5u);
    EXPECT_STREQ (text, "first");
    EXPECT_EQ (r.getComment (comment, text, sizeof text, 2), 0u);
    CDsdiffFileRead::MarkerRecord mark {};
    // A null text buffer of size 0 is accepted when only the record is wanted. The offset of -800
    // is the one subtracted from 4000 in the marker position above.
    EXPECT_EQ (r.getMarkerRecord (mark, nullptr, 0, 3), 1);
    EXPECT_EQ (mark.offset, -800);
    EXPECT_EQ (mark.markType, 4);
    // Index 5 is behind the last marker, which is reported as 0 and not as an error code.
    EXPECT_EQ (r.getMarkerRecord (mark, nullptr, 0, 5), 0);
    EXPECT_EQ (r.getEditedMasterText (text, 5, "DIAR"), 3u) << "cut to 4 bytes, the blank at the end dropped";
    EXPECT_STREQ (text, "The");
    EXPECT_EQ (r.getEditedMasterText (text, sizeof text, "DIXX"), 0u);

    // Ranges and positions in whole bytes per channel.
    ASSERT_EQ (r.setRange (1001, 500), 0);
    EXPECT_EQ (r.getRangeStartFrames(), 1000);
    EXPECT_EQ (r.getLengthFrames(), 23000);
    EXPECT_EQ (r.getMarker().getCount(), 1) << "only the index at 3200 lies in the range";
    // Positions count from the start of the range, so 13 becomes 8 and the next byte is (1000 + 8)
    // / 8 = 126 of the file. The request for 12 samples is also cut to one whole byte.
    EXPECT_EQ (r.setPositionFrames (13), 8);
    EXPECT_EQ (r.readDsd (p, 12, 0), 8u);
    EXPECT_EQ (a[0], expected[0][126]);
    EXPECT_EQ (r.getPositionFrames(), 16);
    // Values outside the file are limited to it: -5 becomes 0 and 1 << 30 becomes 24000. The read
    // below also relies on setRange moving the position back to the start.
    r.setRange (-5, 1 << 30);
    EXPECT_EQ (r.getRangeStartFrames(), 0);
    EXPECT_EQ (r.getLengthFrames(), 24000);

    std::vector<float> fl (64), fr (64);
    float* fp[] = {fl.data(), fr.data()};
    // The 32 samples go to elements 16 to 47 of each array; the third argument is an offset into
    // the caller's buffer, not into the file.
    EXPECT_EQ (r.readFloat (fp, 32, 16), 32u);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ (fr[16 + k], (expected[1][0] & (0x80 >> k)) ? 1.0f : -1.0f) << k;
}

TEST (CDsdiffFileRead, PadsCommentDatesAndFilesCutShort)
{
    // One reader opens three files in turn, so every open has to replace the texts, lengths and
    // position of the file before.
    CDsdiffFileRead r;
    // The sound chunk's pad byte left out: the comment behind it is still found.
    ASSERT_EQ (r.open (fixture ("nopad.dff").c_str()), 0);
    // 1001 bytes is an odd size, the case in which a chunk is normally followed by a pad byte.
    EXPECT_EQ (r.getLengthFrames(), 1001 * 8);
    EXPECT_EQ (metaField (r, CAudioMetaData::software), "Unpadded");
    // Missing parts of a date or time become blanks, two per field, so the separators stay in
    // their fixed columns.
    EXPECT_EQ (metaField (r, CAudioMetaData::date), "2021-06-  ");
    EXPECT_EQ (metaField (r, CAudioMetaData::time), "  :  :  ");

    // The first comment has no date: the file time stands, though a later comment has one.
    ASSERT_EQ (r.open (fixture ("mono.dff").c_str()), 0);
    EXPECT_EQ (metaField (r, CAudioMetaData::software), "No Date Tool");
    EXPECT_TRUE (r.getMetaData().isYearSet());
    EXPECT_NE (metaField (r, CAudioMetaData::date), "2020-02-03");
    const auto mono = planar ("mono.dff", 1);
    std::vector<uint8_t> m (1001);
    // A mono file must be readable without a buffer for a second channel.
    uint8_t* mp[] = {m.data(), nullptr};
    EXPECT_EQ (r.readDsd (mp, 1001 * 8, 0), 1001u * 8);
    EXPECT_EQ (m, mono[0]);

    // A file that ends inside its sound chunk: what is there, then idle bytes, never stale ones.
    ASSERT_EQ (r.open (fixture ("cut.dff").c_str()), 0);
    EXPECT_EQ (r.getLengthFrames(), 1000 * 8);
    const auto cut = planar ("cut.dff", 2);
    // The buffers start as zeros, so a 0x96 behind byte 999 can only have been put there by the
    // reader.
    std::vector<uint8_t> a (3000, 0), b (3000, 0);
    uint8_t* p[] = {a.data(), b.data()};
    EXPECT_EQ (r.readDsd (p, 3000 * 8, 0), 1000u * 8);
    EXPECT_TRUE (std::equal (a.begin(), a.begin() + 1000, cut[0].begin()));
    EXPECT_EQ (a[1000], 0x96);
    EXPECT_EQ (b[2999], 0x96);
    EXPECT_EQ (r.readDsd (p, 80, 0), 0u);
}

TEST (CDsdiffFileWrite, LayoutPadsAndTrailingChunks)
{
    const auto dir = plektra::test::freshDir ("dffw");
    {
        CDsdiffFileWrite w;
        w.getMetaData().getField (CAudioMetaData::title)->setNarrow ("Take One", -1, false);
        w.getMetaData().getField (CAudioMetaData::date)->setNarrow ("2025-03-04", -1, false);
        w.getMetaData().getField (CAudioMetaData::time)->setNarrow ("05:06:07", -1, false);
        // The marker lies far behind the 5600 samples of sound, about 2 ms, and is still written:
        // the writer does not limit markers to the recording.
        w.getMarker().add (3725.5);
        writeDsd (w, dir / "stereo.dff", {pattern (700, 1), pattern (700, 2)});
    }
    const auto f = readBytes (dir / "stereo.dff");
    // A chunk header is a 4 byte id and an 8 byte big-endian size that leaves the header out,
    // hence the file size less 12 for "FRM8". "PROP" holds its 4 byte type and three chunks: 4 +
    // 16 + 22 + 32 = 74, so "DSD " follows at 32 + 12 + 74 = 118.
    const struct
    {
        size_t at;
        const char* id;
        uint64_t size;
    } chunks[] = {{0, "FRM8", f.size() - 12}, {16, "FVER", 4},  {32, "PROP", 74},
                  {48, "FS  ", 4},            {64, "CHNL", 10}, {86, "CMPR", 20}, {118, "DSD ", 1400}};
    for (const auto& c : chunks)
    {
        EXPECT_EQ (std::string (f.begin() + c.at, f.begin() + c.at + 4), c.id) << c.at;
        EXPECT_EQ (kelpie::unpackUIntBE (f.data() + c.at + 4, 8), c.size) << c.id;
    }
    EXPECT_EQ (kelpie::unpackUIntBE (f.data() + 28, 4), 0x01040000u);
    EXPECT_EQ (kelpie::unpackUIntBE (f.data() + 60, 4), 2822400u);
    EXPECT_EQ (std::string (f.begin() + 78, f.begin() + 86), "SLFTSRGT");
    // The text has a length byte in front, 0x0e for 14 characters. With the 4 byte compression id
    // that makes 19, and a pad byte brings the chunk to the 20 checked above.
    EXPECT_EQ (std::string (f.begin() + 102, f.begin() + 117), "\x0enot compressed");
    // The software comment with its time stamp, then the title and the marker.
    size_t at = 130 + 1400;
    ASSERT_EQ (std::string (f.begin() + at, f.begin() + at + 4), "COMT");
    EXPECT_EQ (kelpie::unpackUIntBE (f.data() + at + 12, 2), 1u);
    EXPECT_EQ (kelpie::unpackUIntBE (f.data() + at + 14, 2), 2025u);
    EXPECT_EQ (f[at + 16], 3);
    // Byte 19 is the minute, the last part of the time stamp. There is no field for seconds, which
    // is why 05:06:07 is read back as 05:06:00.
    EXPECT_EQ (f[at + 19], 6);
    EXPECT_EQ (kelpie::unpackUIntBE (f.data() + at + 20, 2), 3u);
    EXPECT_EQ (kelpie::unpackUIntBE (f.data() + at + 22, 2), 2u);
    // Steps over the comment chunk by its own size, so the checks below do not depend on the
    // length of the software text.
    at += 12 + kelpie::unpackUIntBE (f.data() + at + 4, 8);
    ASSERT_EQ (std::string (f.begin() + at, f.begin() + at + 4), "DIIN");
    EXPECT_EQ (std::string (f.begin() + at + 12, f.begin() + at + 16), "DITI");
    // Skips the 12 byte header of "DIIN", the header and 4 byte length of "DITI", and the 8
    // characters of "Take One".
    const size_t mark = at + 12 + 16 + 8;
    ASSERT_EQ (std::string (f.begin() + mark, f.begin() + mark + 4), "MARK");
    // 3725.5 s stored as 3725.5005 s: 1 h 2 min 5 s and the fraction's samples in single precision.
    EXPECT_EQ (kelpie::unpackUIntBE (f.data() + mark + 12, 2), 1u);
    EXPECT_EQ (f[mark + 14], 2);
    EXPECT_EQ (f[mark + 15], 5);
    // The expected value has to go through float as well. Near 5.5 a float is off by up to 0.24
    // microseconds, about 0.67 samples, so a calculation in double could differ by one.
    const float seconds = static_cast<float> (3725.5005 - 3720.0);
    EXPECT_EQ (kelpie::unpackUIntBE (f.data() + mark + 16, 4),
               static_cast<uint32_t> (static_cast<double> (seconds - 5.0f) * 2822400));
    EXPECT_EQ (kelpie::unpackUIntBE (f.data() + mark + 24, 2), 4u);
    // The last chunk must end exactly where the file does.
    EXPECT_EQ (at + 12 + kelpie::unpackUIntBE (f.data() + at + 4, 8), f.size());

    CDsdiffFileRead r;
    ASSERT_EQ (r.open ((dir / "stereo.dff").wstring().c_str()), 0);
    EXPECT_EQ (metaField (r, CAudioMetaData::title), "Take One");
    EXPECT_EQ (metaField (r, CAudioMetaData::date), "2025-03-04");
    EXPECT_EQ (metaField (r, CAudioMetaData::time), "05:06:00");
    // No software text was set on this writer, so this is the one it supplies by itself.
    EXPECT_EQ (metaField (r, CAudioMetaData::software), "MARLOW Clearwave ver.1.5.2 (Velvet Edition)");

    // Mono, odd byte count: the pad byte follows the sound data and its size does not count it; a
    // software text above 126 leaves out "COMT", no title, artist or marker leaves out "DIIN".
    {
        CDsdiffFileWrite w;
        w.getMetaData().getField (CAudioMetaData::software)->setNarrow ("Tool \xC3\xA9", -1, false);
        writeDsd (w, dir / "mono.dff", {pattern (101, 3)});
    }
    const auto g = readBytes (dir / "mono.dff");
    // The header is 4 bytes shorter than in stereo, because "CHNL" names one channel instead of
    // two: 126 instead of 130, and 70 instead of 74 for "PROP". 101 data bytes and the pad byte
    // follow.
    ASSERT_EQ (g.size(), 126u + 101 + 1);
    EXPECT_EQ (kelpie::unpackUIntBE (g.data() + 32 + 4, 8), 70u);
    EXPECT_EQ (std::string (g.begin() + 78, g.begin() + 82), "C000");
    EXPECT_EQ (kelpie::unpackUIntBE (g.data() + 114 + 4, 8), 101u);
    EXPECT_EQ (g.back(), 0);
    ASSERT_EQ (r.open ((dir / "mono.dff").wstring().c_str()), 0);
    EXPECT_EQ (r.getLengthFrames(), 808);

    // Channel counts and names.
    CDsdiffFileWrite w;
    ASSERT_EQ (w.create ((dir / "ids.dff").wstring().c_str()), 0);
    // The call returns the count in force, so a refused value shows as the unchanged 2.
    EXPECT_EQ (w.setNumChannels (0), 2) << "no channel is refused";
    EXPECT_EQ (w.setNumChannels (5), 2);
    EXPECT_EQ (w.setChannelId (0, 2), -1) << "only a mono file takes a position";
    EXPECT_EQ (w.setNumChannels (1), 1);
    // A position must be below the number of positions: 5 of 5 is refused, while 2 of 5 is taken
    // and returned. It changes the channel's name from the "C000" of the file above to "C   ".
    EXPECT_EQ (w.setChannelId (5, 5), -1);
    EXPECT_EQ (w.setChannelId (2, 5), 2);
    EXPECT_EQ (w.close(), 0);
    const auto ids = readBytes (dir / "ids.dff");
    EXPECT_EQ (std::string (ids.begin() + 78, ids.begin() + 82), "C   ");
}

TEST (CDsdiffFileWrite, FfmpegDecodesTheToneWeWrite)
{
    CDsdiffFileWrite w;
    // A quarter second is 705600 samples, a multiple of 8 as toneBytes needs. The writer is left
    // at its default rate, which has to be the one the tone is made for.
    const auto path = writeDsd (w, plektra::test::freshDir ("dfftone") / "tone.dff", toneBytes (2822400, 2822400 / 4));
    auto info = ffprobe (path);
    EXPECT_EQ (info["channels"], "2");
    auto m = ffmpegTone (path);
    EXPECT_NEAR (m["freq0"], 1000.0, 10.0);
    EXPECT_NEAR (m["freq1"], 1000.0, 10.0);
    EXPECT_GT (m["rms0"], 0.1);
    // The amplitudes are 0.5 and 0.25, so the ratio is 2 whatever gain the decoder applies;
    // swapped channels would give 0.5.
    EXPECT_NEAR (m["rms0"] / m["rms1"], 2.0, 0.15);
}

TEST (CWsdFileRead, FixturesTextsRefusalsAndShortFiles)
{
    // The codes mean the same as for DSDIFF, but the supported rates differ: the 11289600 file
    // opens here and is refused there.
    const struct
    {
        const char* name;
        int result;
    } cases[] = {{"full.wsd", 0},  {"rate5644800.wsd", 0}, {"rate11289600.wsd", 0}, {"rate1411200.wsd", 3},
                 {"three.wsd", 3}, {"noid.wsd", 4},        {"mono.wsd", 0},         {"full.dff", 4},
                 {"none.wsd", 2}};
    for (const auto& c : cases)
    {
        CWsdFileRead r;
        EXPECT_EQ (r.open (fixture (c.name).c_str()), c.result) << c.name;
    }

    CWsdFileRead r;
    ASSERT_EQ (r.open (fixture ("full.wsd").c_str()), 0);
    EXPECT_STREQ (r.getFormatName(), "WSD");
    EXPECT_EQ (r.getLengthFrames(), 16000);
    EXPECT_EQ (metaField (r, CAudioMetaData::title), "Ni\xC3\xB1o");
    EXPECT_EQ (metaField (r, CAudioMetaData::artist), "Player");
    EXPECT_EQ (metaField (r, CAudioMetaData::album), "Album One");
    EXPECT_EQ (metaField (r, CAudioMetaData::genre), "Jazz");
    EXPECT_EQ (metaField (r, CAudioMetaData::location), "Tokyo");
    EXPECT_EQ (metaField (r, CAudioMetaData::software), "WSD Maker 3");
    EXPECT_EQ (metaField (r, CAudioMetaData::date), "2019-07-04");
    EXPECT_EQ (metaField (r, CAudioMetaData::time), "21:30:05");

    // 1000 frames at offset 16: bytes 2 to 126 of each channel.
    const auto expected = planar ("full.wsd", 2);
    // Filled with 0xEE so that the bytes before and behind the target area can be checked as
    // untouched.
    std::vector<uint8_t> a (200, 0xEE), b (200, 0xEE);
    uint8_t* p[] = {a.data(), b.data()};
    EXPECT_EQ (r.readDsd (p, 1000, 16), 1000u);
    EXPECT_EQ (a[1], 0xEE);
    EXPECT_TRUE (std::equal (a.begin() + 2, a.begin() + 127, expected[0].begin()));
    EXPECT_TRUE (std::equal (b.begin() + 2, b.begin() + 127, expected[1].begin()));
    EXPECT_EQ (a[127], 0xEE);
    // The position moves by the samples read; the buffer offset of 16 is not counted.
    EXPECT_EQ (r.getPositionFrames(), 1000);
    EXPECT_EQ (r.setPositionFrames (13), 8);
    // The start is only rounded to a whole byte, 8001 to 8000.
    r.setRange (8001, 0);
    EXPECT_EQ (r.getRangeStartFrames(), 8000);

    // A header that claims a terabyte: the data ends with the file.
    ASSERT_EQ (r.open (fixture ("long.wsd").c_str()), 0);
    EXPECT_EQ (r.getLengthFrames(), 16000);
    // Cut inside a frame: the whole frames, then idle bytes; a read of nothing ends the request.
    ASSERT_EQ (r.open (fixture ("cut.wsd").c_str()), 0);
    std::vector<uint8_t> c (2000), d (2000);
    uint8_t* q[] = {c.data(), d.data()};
    // 700 bytes per channel are left in the file. The other 1300 of the request are filled but not
    // counted.
    EXPECT_EQ (r.readDsd (q, 2000 * 8, 0), 700u * 8);
    EXPECT_EQ (c[700], 0x96);
    EXPECT_EQ (d[1999], 0x96);
    EXPECT_EQ (r.readDsd (q, 2000 * 8, 0), 0u);
}

TEST (CWsdFileWrite, HeaderVersionPaddingAndTexts)
{
    const auto dir = plektra::test::freshDir ("wsdw");
    {
        CWsdFileWrite w;
        auto& md = w.getMetaData();
        md.getField (CAudioMetaData::title)->setNarrow ("Tit\xC3\xA9", -1, false);
        md.getField (CAudioMetaData::artist)->setNarrow ("Someone", -1, false);
        md.getField (CAudioMetaData::date)->setNarrow ("2024-11-30", -1, false);
        md.getField (CAudioMetaData::time)->setNarrow ("08:15", -1, false);
        writeDsd (w, dir / "seven.wsd", {pattern (7, 1), pattern (7, 2)});
    }
    const auto f = readBytes (dir / "seven.wsd");
    // The sound data is padded to a multiple of 16 bytes: two channels of 7 bytes make 14, and two
    // idle bytes fill the rest behind the 2048 byte header.
    ASSERT_EQ (f.size(), 2048u + 16);
    EXPECT_EQ (std::string (f.begin(), f.begin() + 4), "1bit");
    EXPECT_EQ (f[8], 0x10);
    EXPECT_EQ (kelpie::unpackUIntBE (f.data() + 0x0C, 4), f.size());
    EXPECT_EQ (kelpie::unpackUIntBE (f.data() + 0x14, 4), 128u);
    EXPECT_EQ (kelpie::unpackUIntBE (f.data() + 0x18, 4), 2048u);
    EXPECT_EQ (kelpie::unpackUIntBE (f.data() + 0x24, 4), 2822400u);
    EXPECT_EQ (f[0x2C], 2);
    EXPECT_EQ (f[0x30], 0x44);
    EXPECT_EQ (f[0x21] | f[0x22] | f[0x23], 0) << "64 frames play for 00:00:00";
    EXPECT_EQ (f[2048 + 14], 0x96);
    EXPECT_EQ (f[2048 + 15], 0x96);
    EXPECT_EQ (std::string (f.begin() + 0x80, f.begin() + 0x84), "    ") << "a title above 0x7E is left out";
    // Text fields have fixed places and are filled up with blanks, so "Someone" is followed by
    // one.
    EXPECT_EQ (std::string (f.begin() + 0x200, f.begin() + 0x208), "Someone ");
    EXPECT_EQ (std::string (f.begin() + 0x320, f.begin() + 0x330), "202411300815    ");
    EXPECT_EQ (std::string (f.begin() + 0x360, f.begin() + 0x366), "MARLOW");

    CWsdFileRead r;
    ASSERT_EQ (r.open ((dir / "seven.wsd").wstring().c_str()), 0);
    // The writer took 56 samples, but 64 are read back: the two padding bytes count as one more
    // byte for each channel.
    EXPECT_EQ (r.getLengthFrames(), 64);
    // The time was set without seconds, so their two characters are blanks in the file and come
    // back as blanks.
    EXPECT_EQ (metaField (r, CAudioMetaData::time), "08:15:  ");

    // Version 0x11 for mono and for 5644800 Hz; 1411200 Hz is written but not read back.
    const struct
    {
        uint32_t rate;
        uint16_t channels;
        uint8_t version;
        int readResult;
    } cases[] = {{2822400, 1, 0x11, 0}, {5644800, 2, 0x11, 0}, {1411200, 2, 0x10, 3}};
    for (const auto& c : cases)
    {
        CWsdFileWrite w;
        // The rate has to be set before writeDsd creates the file.
        w.setSampleRate (c.rate);
        // Each channel gets the same bytes, as only the header and the result of open matter here.
        // All cases write to the same path, one after the other.
        std::vector<std::vector<uint8_t>> data (c.channels, pattern (64, c.channels));
        writeDsd (w, dir / "v.wsd", data);
        EXPECT_EQ (readBytes (dir / "v.wsd")[8], c.version) << c.rate;
        EXPECT_EQ (r.open ((dir / "v.wsd").wstring().c_str()), c.readResult) << c.rate;
    }

    CWsdFileWrite w;
    ASSERT_EQ (w.create ((dir / "mono.wsd").wstring().c_str()), 0);
    EXPECT_EQ (w.setNumChannels (0), 2);
    EXPECT_EQ (w.setChannelId (0, 2), -1);
    EXPECT_EQ (w.setNumChannels (1), 1);
    // Position 1 of 2 is accepted once the file is mono. It leaves one of the two bits of the
    // stereo value 0x44 set, checked below as 0x04.
    EXPECT_EQ (w.setChannelId (1, 2), 1);
    EXPECT_EQ (w.close(), 0);
    EXPECT_EQ (readBytes (dir / "mono.wsd")[0x30], 0x04);
}

TEST (CWsdFileWrite, FfmpegDecodesTheToneWeWrite)
{
    CWsdFileWrite w;
    const auto path = writeDsd (w, plektra::test::freshDir ("wsdtone") / "tone.wsd", toneBytes (2822400, 2822400 / 4));
    // The stereo order is covered too: channel 0 is the louder one, and the ratio below fails if
    // the two are swapped.
    auto m = ffmpegTone (path);
    EXPECT_NEAR (m["freq0"], 1000.0, 10.0);
    EXPECT_NEAR (m["freq1"], 1000.0, 10.0);
    EXPECT_GT (m["rms0"], 0.1);
    EXPECT_NEAR (m["rms0"] / m["rms1"], 2.0, 0.15);
}
