// Readers on files made by sox and ffmpeg, on refused formats and on damaged headers.
#include "externals/Kelpie/library/CAifcSowtFileRead.h"
#include "externals/Kelpie/library/CAiffFileRead.h"
#include "externals/Kelpie/library/CAiffFileWrite.h"
#include "externals/Kelpie/library/CWavFileRead.h"
#include "externals/Kelpie/library/CWavFileWrite.h"
#include "tests/externals/Kelpie/library/KelpieTestUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kelpie::test;

namespace
{
enum class Kind
{
    wav,
    aiff,
    aifc
};

std::unique_ptr<CAudioFileReadBase> makeReader (Kind k)
{
    switch (k)
    {
    case Kind::aiff:
        return std::make_unique<CAiffFileRead>();
    case Kind::aifc:
        return std::make_unique<CAifcSowtFileRead>();
    default:
        return std::make_unique<CWavFileRead>();
    }
}

struct MadeFile
{
    const char* name;
    Kind kind;
    std::vector<std::string> command; // {out} stands for the output path
    uint16_t channels;
    uint32_t rate;
    uint16_t bits;
    bool isFloat;
};

std::vector<std::string> withPath (std::vector<std::string> cmd, const std::string& path)
{
    for (auto& a : cmd)
        if (a == "{out}")
            a = path;
    return cmd;
}

class MadeByTools : public ::testing::TestWithParam<MadeFile>
{
};

const std::vector<std::string> tone = {"synth", "0.05", "sine", "440", "sine", "1234", "vol", "0.9"};

std::vector<std::string> sox (std::vector<std::string> format)
{
    std::vector<std::string> cmd = {"sox", "-n"};
    cmd.insert (cmd.end(), format.begin(), format.end());
    cmd.push_back ("{out}");
    cmd.insert (cmd.end(), tone.begin(), tone.end());
    return cmd;
}
} // namespace

TEST_P (MadeByTools, ReadsTheSamplesSoxDecodes)
{
    const MadeFile& m = GetParam();
    const auto path = plektra::test::freshDir ("made") / m.name;
    ASSERT_EQ (plektra::test::runProgram (withPath (m.command, path.string())), 0);
    auto reader = makeReader (m.kind);
    ASSERT_EQ (reader->open (path.wstring().c_str()), 0);
    EXPECT_EQ (reader->getNumChannels(), m.channels);
    EXPECT_EQ (reader->getSampleRate(), m.rate);
    EXPECT_EQ (reader->getBitsPerSample(), m.bits);
    const int64_t frames = reader->getLengthFrames();
    EXPECT_EQ (std::to_string (frames), soxInfo (path, "-s"));
    std::vector<std::vector<int32_t>> words (m.channels, std::vector<int32_t> (static_cast<size_t> (frames)));
    std::vector<std::vector<float>> floats (m.channels, std::vector<float> (static_cast<size_t> (frames)));
    int32_t* wp[2] = {};
    float* fp[2] = {};
    for (uint16_t c = 0; c < m.channels; ++c)
    {
        wp[c] = words[c].data();
        fp[c] = floats[c].data();
    }
    // Odd read sizes straddle the reader's buffer.
    for (int64_t done = 0; done < frames;)
    {
        const auto n = static_cast<uint32_t> (std::min<int64_t> (777, frames - done));
        ASSERT_EQ (reader->readInt (wp, n, static_cast<uint32_t> (done)), n);
        done += n;
    }
    reader->setPositionFrames (0);
    ASSERT_EQ (reader->readFloat (fp, static_cast<uint32_t> (frames), 0), frames);
    if (m.isFloat)
    {
        const auto expected = soxDecodeFloat (path);
        ASSERT_EQ (expected.size(), static_cast<size_t> (frames) * m.channels);
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_NEAR (floats[i % m.channels][i / m.channels], expected[i], 1e-7) << i;
    }
    else
    {
        const auto expected = soxDecodeInt (path);
        ASSERT_EQ (expected.size(), static_cast<size_t> (frames) * m.channels);
        for (size_t i = 0; i < expected.size(); ++i)
        {
            ASSERT_EQ (words[i % m.channels][i / m.channels], expected[i]) << i;
            ASSERT_EQ (floats[i % m.channels][i / m.channels], static_cast<float> (expected[i] / 2147483648.0));
        }
    }
}

INSTANTIATE_TEST_SUITE_P (
    Files, MadeByTools,
    ::testing::Values (
        MadeFile {"wav16stereo.wav", Kind::wav, sox ({"-r", "44100", "-c", "2", "-b", "16"}), 2, 44100, 16, false},
        // Plain PCM headers: sox would otherwise write the extensible tag, which these readers refuse.
        MadeFile {"wav24mono.wav", Kind::wav, sox ({"-r", "96000", "-c", "1", "-b", "24", "-t", "wavpcm"}), 1,
                  96000, 24, false},
        MadeFile {"wav24stereo.wav", Kind::wav, sox ({"-r", "48000", "-c", "2", "-b", "24", "-t", "wavpcm"}), 2,
                  48000, 24, false},
        MadeFile {"wavfloat.wav", Kind::wav, sox ({"-r", "48000", "-c", "2", "-e", "floating-point", "-b", "32"}), 2,
                  48000, 32, true},
        MadeFile {"aiff16.aiff", Kind::aiff, sox ({"-r", "44100", "-c", "2", "-b", "16"}), 2, 44100, 16, false},
        MadeFile {"aiff24.aiff", Kind::aiff, sox ({"-r", "48000", "-c", "1", "-b", "24"}), 1, 48000, 24, false},
        MadeFile {"sowt16.aifc",
                  Kind::aifc,
                  {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=f=440:d=0.05:sample_rate=48000", "-ac",
                   "2", "-c:a", "pcm_s16le", "-f", "aiff", "{out}"},
                  2,
                  48000,
                  16,
                  false},
        MadeFile {"sowt16mono.aifc",
                  Kind::aifc,
                  {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=f=440:d=0.05:sample_rate=96000", "-ac",
                   "1", "-c:a", "pcm_s16le", "-f", "aiff", "{out}"},
                  1,
                  96000,
                  16,
                  false}),
    [] (const auto& info) {
        std::string n = info.param.name;
        return n.substr (0, n.find ('.'));
    });

class RangeAndPosition : public ::testing::TestWithParam<Kind>
{
};

// Positions count from the range start in frames, whatever the reader still holds in its buffer, and
// reads stop at the range end with silence behind the real frames.
TEST_P (RangeAndPosition, ReadsFollowTheRangeAcrossBufferRefills)
{
    const bool aiff = GetParam() == Kind::aiff;
    const auto path = plektra::test::freshDir ("range") / (aiff ? "ramp.aiff" : "ramp.wav");
    const auto word = [] (int frame, int channel) { return static_cast<int32_t> ((frame * 7 + channel * 5000) << 16); };
    {
        std::unique_ptr<CAudioFileWriteBase> w;
        if (aiff)
            w = std::make_unique<CAiffFileWrite>();
        else
            w = std::make_unique<CWavFileWrite>();
        w->setSampleRate (44100);
        w->setBitsPerSample (16);
        w->setNumChannels (2);
        ASSERT_EQ (w->create (path.wstring().c_str()), 0);
        std::vector<int32_t> left (1000), right (1000);
        for (int i = 0; i < 1000; ++i)
        {
            left[static_cast<size_t> (i)] = word (i, 0);
            right[static_cast<size_t> (i)] = word (i, 1);
        }
        int32_t* channels[] = {left.data(), right.data()};
        ASSERT_EQ (w->writeInt (channels, 1000), 1000u);
        ASSERT_EQ (w->close(), 0);
    }

    auto r = makeReader (GetParam());
    ASSERT_EQ (r->open (path.wstring().c_str()), 0);
    r->setRange (100, 900);
    EXPECT_EQ (r->getRangeStartFrames(), 100);
    EXPECT_EQ (r->getLengthFrames(), 800);
    EXPECT_EQ (r->getPositionFrames(), 0);

    std::vector<int32_t> left (300, -1), right (300, -1);
    int32_t* out[] = {left.data(), right.data()};
    ASSERT_EQ (r->readInt (out, 300, 0), 300u);
    EXPECT_EQ (left[0], word (100, 0));
    EXPECT_EQ (right[299], word (399, 1));
    EXPECT_EQ (r->getPositionFrames(), 300);
    EXPECT_EQ (r->getFilePositionFrames(), 400);

    EXPECT_EQ (r->setPositionFrames (-5), 0);
    EXPECT_EQ (r->setPositionFrames (5000), 800);
    EXPECT_EQ (r->setPositionFrames (790), 790);
    ASSERT_EQ (r->readInt (out, 20, 0), 10u);
    EXPECT_EQ (left[9], word (899, 0));
    EXPECT_EQ (left[10], 0);
    EXPECT_EQ (right[19], 0);
    EXPECT_EQ (r->getPositionFrames(), 800);
}

INSTANTIATE_TEST_SUITE_P (Formats, RangeAndPosition, ::testing::Values (Kind::wav, Kind::aiff),
                          [] (const auto& info) { return std::string (info.param == Kind::aiff ? "aiff" : "wav"); });

TEST (CWavFileRead, RefusesFormatsOutsideTheSupportedSet)
{
    struct Case
    {
        const char* name;
        Kind kind;
        std::vector<std::string> format;
        int expected;
    };
    const Case cases[] = {
        {"ext24.wav", Kind::wav, {"-r", "44100", "-c", "2", "-b", "24"}, 3}, // extensible tag
        {"int32.wav", Kind::wav, {"-r", "44100", "-c", "2", "-b", "32", "-t", "wavpcm"}, 3},
        {"u8.wav", Kind::wav, {"-r", "44100", "-c", "1", "-b", "8"}, 3},
        {"r22k.wav", Kind::wav, {"-r", "22050", "-c", "2", "-b", "16"}, 3},
        {"none.aifc", Kind::aiff, {"-r", "44100", "-c", "2", "-b", "16", "-t", "aifc"}, 4},
        {"none2.aifc", Kind::aifc, {"-r", "44100", "-c", "2", "-b", "16", "-t", "aifc"}, 3},
        {"r22k.aiff", Kind::aiff, {"-r", "22050", "-c", "2", "-b", "16"}, 3},
        {"aiff32.aiff", Kind::aiff, {"-r", "44100", "-c", "2", "-b", "32"}, 3},
        {"wav.aiff", Kind::aiff, {"-r", "44100", "-c", "2", "-b", "16", "-t", "wav"}, 4},
        {"aiff.wav", Kind::wav, {"-r", "44100", "-c", "2", "-b", "16", "-t", "aiff"}, 4},
    };
    const auto dir = plektra::test::freshDir ("refused");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto path = dir / c.name;
        ASSERT_EQ (plektra::test::runProgram (withPath (sox (c.format), path.string())), 0);
        auto reader = makeReader (c.kind);
        EXPECT_EQ (reader->open (path.wstring().c_str()), c.expected);
        EXPECT_FALSE (reader->isOpen());
    }
    CWavFileRead missing;
    EXPECT_EQ (missing.open ((dir / "nothing-here.wav").wstring().c_str()), 2);
}

namespace
{
// A 16-bit stereo 44.1 kHz WAV with a chosen fmt and data chunk and extra chunks behind the data.
std::vector<uint8_t> wavFile (uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t align,
                              uint32_t dataSizeField, uint32_t dataBytes, const std::vector<uint8_t>& tail = {})
{
    std::vector<uint8_t> v;
    putId (v, "RIFF");
    putLE (v, 0, 4);
    putId (v, "WAVE");
    putId (v, "fmt ");
    putLE (v, 16, 4);
    putLE (v, tag, 2);
    putLE (v, channels, 2);
    putLE (v, rate, 4);
    putLE (v, static_cast<uint64_t> (rate) * align, 4);
    putLE (v, align, 2);
    putLE (v, bits, 2);
    putId (v, "data");
    putLE (v, dataSizeField, 4);
    for (uint32_t i = 0; i < dataBytes; ++i)
        v.push_back (static_cast<uint8_t> (i * 7));
    v.insert (v.end(), tail.begin(), tail.end());
    return v;
}
} // namespace

TEST (CWavFileRead, DamagedHeadersFailClearlyOrReadOnlyWhatIsThere)
{
    const auto dir = plektra::test::freshDir ("damaged");
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int expected;
        int64_t frames; // when opened
    };
    std::vector<uint8_t> hugeCue;
    putId (hugeCue, "cue ");
    putLE (hugeCue, 0xFFFFFFF0u, 4); // promises far more points than the file holds
    putLE (hugeCue, 5, 4);
    for (int i = 0; i < 2 * 24; ++i)
        hugeCue.push_back (0);
    std::vector<uint8_t> hugeInfo;
    putId (hugeInfo, "LIST");
    putLE (hugeInfo, 0xFFFFFF00u, 4);
    putId (hugeInfo, "INFO");
    putId (hugeInfo, "INAM");
    putLE (hugeInfo, 0xFFFF, 4);
    hugeInfo.insert (hugeInfo.end(), {'A', 'b', 'c'});
    auto cutFmt = wavFile (1, 2, 44100, 16, 4, 400, 400);
    cutFmt.resize (30);
    auto zeroChunk = wavFile (1, 2, 44100, 16, 4, 400, 400);
    zeroChunk.insert (zeroChunk.begin() + 36, {'J', 'U', 'N', 'K', 0, 0, 0, 0});
    std::vector<Case> cases = {
        {"channels0", wavFile (1, 0, 44100, 16, 0, 400, 400), 3, 0},
        {"bits0", wavFile (1, 2, 44100, 0, 0, 400, 400), 3, 0},
        {"bits64", wavFile (3, 2, 44100, 64, 16, 400, 400), 3, 0},
        {"alignMismatch", wavFile (1, 2, 44100, 16, 2, 400, 400), 3, 0},
        {"fmtCutByEnd", cutFmt, 3, 0},
        {"zeroSizedChunk", zeroChunk, 4, 0},
        {"emptyData", wavFile (1, 2, 44100, 16, 4, 0, 0), 4, 0},
        {"notRiff", std::vector<uint8_t> (64, 'x'), 4, 0},
        {"empty", {}, 4, 0},
        {"dataPastEnd", wavFile (1, 2, 44100, 16, 4, 1000000, 400), 0, 100},
        {"dataSizeMax", wavFile (1, 2, 44100, 16, 4, 0xFFFFFFFFu, 402), 0, 100},
        {"cuePastEnd", wavFile (1, 2, 44100, 16, 4, 400, 400, hugeCue), 0, 100},
        {"infoPastEnd", wavFile (1, 2, 44100, 16, 4, 400, 400, hugeInfo), 0, 100},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto path = dir / (std::string (c.name) + ".wav");
        writeBytes (path, c.bytes);
        CWavFileRead r;
        ASSERT_EQ (r.open (path.wstring().c_str()), c.expected);
        if (c.expected != 0)
            continue;
        EXPECT_EQ (r.getLengthFrames(), c.frames);
        EXPECT_LE (r.getMarker().getCount(), 2);
        std::vector<int32_t> l (200, 1), rr (200, 1);
        int32_t* ptrs[2] = {l.data(), rr.data()};
        EXPECT_EQ (r.readInt (ptrs, 200, 0), static_cast<uint32_t> (c.frames));
        EXPECT_EQ (l[199], 0);
    }
}

TEST (CAiffFileRead, DamagedHeadersFailClearlyOrReadOnlyWhatIsThere)
{
    auto aiff = [] (uint16_t channels, uint32_t frames, uint16_t bits, uint32_t offset, uint32_t dataBytes) {
        std::vector<uint8_t> v;
        putId (v, "FORM");
        putBE (v, 0, 4);
        putId (v, "AIFF");
        putId (v, "COMM");
        putBE (v, 18, 4);
        putBE (v, channels, 2);
        putBE (v, frames, 4);
        putBE (v, bits, 2);
        v.insert (v.end(), {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 1}); // 44100 with a stray low byte
        putId (v, "SSND");
        putBE (v, dataBytes + 8, 4);
        putBE (v, offset, 4);
        putBE (v, 0, 4);
        // An absurd offset is left pointing past the end of the file.
        for (uint32_t i = 0; i < (offset < 1024 ? offset : 0) + dataBytes; ++i)
            v.push_back (static_cast<uint8_t> (i));
        return v;
    };
    const auto dir = plektra::test::freshDir ("damagedaiff");
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int expected;
        int64_t frames;
    };
    const Case cases[] = {
        {"good", aiff (2, 100, 16, 0, 400), 0, 100},
        {"offset4", aiff (2, 100, 16, 4, 400), 0, 100},
        {"channels0", aiff (0, 100, 16, 0, 400), 3, 0},
        {"bits0", aiff (2, 100, 0, 0, 400), 3, 0},
        {"offsetPastEnd", aiff (2, 100, 16, 0x7FFFFFFF, 0), 4, 0},
        {"framesPastEnd", aiff (2, 0xFFFFFFFFu, 16, 0, 400), 0, 100},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto path = dir / (std::string (c.name) + ".aiff");
        writeBytes (path, c.bytes);
        CAiffFileRead r;
        ASSERT_EQ (r.open (path.wstring().c_str()), c.expected);
        if (c.expected == 0)
        {
            EXPECT_EQ (r.getLengthFrames(), c.frames);
        }
    }
    // The SSND offset moves the first sample behind the skipped bytes: bytes 4 and 5 of the data area.
    CAiffFileRead r;
    ASSERT_EQ (r.open ((dir / "offset4.aiff").wstring().c_str()), 0);
    int32_t left = 0, right = 0;
    int32_t* ptrs[2] = {&left, &right};
    ASSERT_EQ (r.readInt (ptrs, 1, 0), 1u);
    EXPECT_EQ (left, 0x04050000);
    EXPECT_EQ (right, 0x06070000);
}
