// Readers on files made by sox and ffmpeg, on refused formats and on damaged headers.
#include "externals/Kelpie/library/CAifcSowtFileRead.h"
#include "externals/Kelpie/library/CAiffFileRead.h"
#include "externals/Kelpie/library/CAiffFileWrite.h"
#include "externals/Kelpie/library/CMultiString.h"
#include "externals/Kelpie/library/CWavFileRead.h"
#include "externals/Kelpie/library/CWavFileWrite.h"
#include "tests/externals/Kelpie/library/KelpieTestUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace kelpie::test;

namespace
{
// Names the reader to use. In the tool-made tests it also settles the byte order: each kind but
// wav is treated as big-endian when chunks are inserted.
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

// What is done to a tool's file before it is read: chunks other programs may put in its way.
enum class Edit
{
    none,
    oddChunkBeforeData,   // a 3-byte chunk and its pad byte in front of the samples
    emptyChunkBeforeData, // a chunk with no body in front of the samples
    cueBehindData         // two cue points behind the (padded) samples
};

// One generated file with the values its reader must report. Rows are brace-initialized by
// position, so a new field belongs at the end with a default. An empty title means that the reader
// must report an empty title.
struct MadeFile
{
    const char* name;
    Kind kind;
    // Commands run in turn; {src} is a scratch file, {out} the file under test.
    std::vector<std::vector<std::string>> commands;
    uint16_t channels;
    uint32_t rate;
    uint16_t bits;
    bool isFloat;
    Edit edit = Edit::none;
    const char* title = ""; // the title tag the tool wrote
};

// Takes the command by value, so the test parameter keeps its placeholders. Only an argument that
// is exactly a placeholder is replaced, not one that contains it.
std::vector<std::string> withPaths (std::vector<std::string> cmd, const std::string& src, const std::string& out)
{
    for (auto& a : cmd)
        if (a == "{out}")
            a = out;
        else if (a == "{src}")
            a = src;
    return cmd;
}

// 1001 frames (odd, so that 8- and 24-bit mono data has odd length) of a different tone per channel.
std::vector<std::string> soxTone (uint16_t channels, std::vector<std::string> format, const std::string& to = "{out}")
{
    // The synthesis runs at the file's rate, so that sox does not resample.
    std::vector<std::string> cmd = {"sox"};
    // The rate is repeated in front of "-n", where it applies to the null input. For 2 channels
    // and {"-r", "44100", "-b", "16"} the command becomes: sox -r 44100 -n -c 2 -r 44100 -b 16
    // {out} synth 1001s sine 300 sine 511 vol 0.9.
    for (size_t i = 0; i + 1 < format.size(); ++i)
        if (format[i] == "-r")
            cmd.insert (cmd.end(), {"-r", format[i + 1]});
    cmd.insert (cmd.end(), {"-n", "-c", std::to_string (channels)});
    cmd.insert (cmd.end(), format.begin(), format.end());
    cmd.insert (cmd.end(), {to, "synth", "1001s"});
    // Channels get 300, 511, 722 Hz and so on, so swapped or repeated channels cannot match the
    // reference.
    for (uint16_t c = 0; c < channels; ++c)
        cmd.insert (cmd.end(), {"sine", std::to_string (300 + 211 * c)});
    cmd.insert (cmd.end(), {"vol", "0.9"});
    return cmd;
}

std::vector<std::vector<std::string>> sox (uint16_t channels, std::vector<std::string> format)
{
    return {soxTone (channels, std::move (format))};
}

// ffmpeg encodes a float source made by sox, so that its own writer makes the file under test.
std::vector<std::vector<std::string>> ffmpeg (uint16_t channels, const std::string& rate,
                                              std::vector<std::string> output)
{
    std::vector<std::string> enc = {"ffmpeg", "-v", "error", "-y", "-i", "{src}"};
    enc.insert (enc.end(), output.begin(), output.end());
    enc.push_back ("{out}");
    // The order matters: the first command writes {src}, which the second reads. The source is
    // 32-bit float at the final rate, so ffmpeg only converts the sample format.
    return {soxTone (channels, {"-r", rate, "-e", "floating-point", "-b", "32", "-t", "wav"}, "{src}"), enc};
}

// Walks the chunks behind the 12-byte form header and returns the offset of the chunk's
// identifier, not of its body. If the chunk is not found it returns b.size(), which callers must
// test for.
size_t findTopChunk (const std::vector<uint8_t>& b, const char* id, bool bigEndian)
{
    for (size_t at = 12; at + 8 <= b.size();)
    {
        // The byte that lands in the top eight bits is widened to uint32_t first; as an int, a
        // value of 128 or more would be shifted into the sign bit.
        const uint32_t size = bigEndian ? (uint32_t {b[at + 4]} << 24 | b[at + 5] << 16 | b[at + 6] << 8 | b[at + 7])
                                        : (b[at + 4] | b[at + 5] << 8 | b[at + 6] << 16 | uint32_t {b[at + 7]} << 24);
        if (std::memcmp (b.data() + at, id, 4) == 0)
            return at;
        // Odd bodies are followed by a pad byte that the size does not count: a size of 3 moves on
        // by 8 + 3 + 1 = 12.
        at += 8 + size + (size & 1u);
    }
    return b.size();
}

void fixFormSize (std::vector<uint8_t>& b, bool bigEndian)
{
    // The form size counts what follows the first eight bytes and is stored in the form's own byte
    // order at bytes 4 to 7.
    std::vector<uint8_t> size;
    (bigEndian ? putBE : putLE) (size, b.size() - 8, 4);
    std::copy (size.begin(), size.end(), b.begin() + 4);
}

// Rewrites a finished file in place. The steps depend on each other: find the data chunk, insert,
// then correct the form size, which must match the new length.
void applyEdit (const std::filesystem::path& path, Edit edit, bool bigEndian)
{
    if (edit == Edit::none)
        return;
    auto b = readBytes (path);
    const size_t data = findTopChunk (b, bigEndian ? "SSND" : "data", bigEndian);
    // A fatal failure leaves only this function, so the caller wraps the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    ASSERT_LT (data, b.size());
    // sox steps over the pad byte of the text chunks it knows in AIFF, so the odd chunk is an annotation.
    std::vector<uint8_t> chunk;
    putId (chunk, bigEndian ? "ANNO" : "junk");
    if (edit == Edit::cueBehindData)
    {
        chunk.clear();
        putId (chunk, "cue ");
        // The body is a 4-byte count and two records of six 4-byte fields: 4 + 2 * 24 = 52 bytes.
        // All fields are little-endian, so this edit suits WAV rows only.
        putLE (chunk, 4 + 2 * 24, 4);
        putLE (chunk, 2, 4);
        for (uint32_t frame : {100u, 733u})
        {
            putLE (chunk, frame, 4);
            putLE (chunk, 0, 4);
            putId (chunk, "data");
            putLE (chunk, 0, 4);
            putLE (chunk, 0, 4);
            // The last field is the sample offset, the value that pythonInspect also reports for a
            // cue.
            putLE (chunk, frame, 4);
        }
        // A mono 24-bit file has 1001 * 3 = 3003 data bytes. If the tool left the file at an odd
        // length, the pad byte must come first so that the cue chunk starts at an even offset.
        if (b.size() % 2 != 0)
            b.push_back (0);
        b.insert (b.end(), chunk.begin(), chunk.end());
    }
    else
    {
        // The size field says 3 although four bytes follow, since the pad byte is not counted. The
        // empty chunk is a bare header with size 0.
        const bool odd = edit == Edit::oddChunkBeforeData;
        (bigEndian ? putBE : putLE) (chunk, odd ? 3 : 0, 4);
        if (odd)
            chunk.insert (chunk.end(), {'a', 'b', 'c', 0});
        // Inserting at the data chunk's identifier moves it back by 12 bytes for the odd chunk and
        // by 8 for the empty one.
        b.insert (b.begin() + static_cast<std::ptrdiff_t> (data), chunk.begin(), chunk.end());
    }
    fixFormSize (b, bigEndian);
    writeBytes (path, b);
}

class MadeByTools : public ::testing::TestWithParam<MadeFile>
{
};
} // namespace

// Makes the file, applies the edit, has sox decode the result, and then compares our reader's
// header values and samples with it. The reference is decoded after the edit, so both sides see
// the same bytes.
TEST_P (MadeByTools, ReadsTheSamplesSoxDecodes)
{
    const MadeFile& m = GetParam();
    const auto dir = plektra::test::freshDir ("made");
    const auto path = dir / m.name;
    for (const auto& cmd : m.commands)
        ASSERT_EQ (plektra::test::runProgram (withPaths (cmd, (dir / "src.wav").string(), path.string())), 0);
    ASSERT_NO_FATAL_FAILURE (applyEdit (path, m.edit, m.kind != Kind::wav));
    // sox opens the file as it is now, and its decoding is what ours must give.
    ASSERT_EQ (soxInfo (path, "-c"), std::to_string (m.channels));
    const auto expected = soxDecodeInt (path);
    const auto expectedFloat = soxDecodeFloat (path);

    auto reader = makeReader (m.kind);
    ASSERT_EQ (reader->open (path.wstring().c_str()), 0);
    EXPECT_EQ (reader->getNumChannels(), m.channels);
    EXPECT_EQ (reader->getSampleRate(), m.rate);
    EXPECT_EQ (reader->getBitsPerSample(), m.bits);
    const int64_t frames = reader->getLengthFrames();
    EXPECT_EQ (frames, 1001);
    EXPECT_EQ (std::to_string (frames), soxInfo (path, "-s"));
    std::vector<std::vector<int32_t>> words (m.channels, std::vector<int32_t> (static_cast<size_t> (frames)));
    std::vector<std::vector<float>> floats (m.channels, std::vector<float> (static_cast<size_t> (frames)));
    std::vector<int32_t*> wp (m.channels);
    std::vector<float*> fp (m.channels);
    for (uint16_t c = 0; c < m.channels; ++c)
    {
        wp[c] = words[c].data();
        fp[c] = floats[c].data();
    }
    // Odd read sizes straddle the reader's buffer.
    for (int64_t done = 0; done < frames;)
    {
        const auto n = static_cast<uint32_t> (std::min<int64_t> (77, frames - done));
        // The third argument is an offset into the destination, so the same plane pointers serve
        // each call: 13 reads of 77 frames fill all 1001.
        ASSERT_EQ (reader->readInt (wp.data(), n, static_cast<uint32_t> (done)), n);
        done += n;
    }
    // The integer pass left the reader at the end, so the float pass has to go back first.
    reader->setPositionFrames (0);
    ASSERT_EQ (reader->readFloat (fp.data(), static_cast<uint32_t> (frames), 0), frames);

    ASSERT_EQ (expected.size(), static_cast<size_t> (frames) * m.channels);
    ASSERT_EQ (expectedFloat.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        // sox delivers interleaved samples while ours are one plane per channel. With 6 channels,
        // index 13 is channel 1 of frame 2.
        const size_t c = i % m.channels, f = i / m.channels;
        ASSERT_EQ (words[c][f], expected[i]) << "channel " << c << " frame " << f;
        // For integer files the float must be exactly the word divided by 2^31, rounded once to
        // float: 0x40000000 gives 0.5.
        if (m.isFloat) // sox carries samples as 32-bit integers, so its floats are rounded to that grid
            ASSERT_NEAR (floats[c][f], expectedFloat[i], 1e-7) << "channel " << c << " frame " << f;
        else
            ASSERT_EQ (floats[c][f], static_cast<float> (expected[i] / 2147483648.0)) << "channel " << c;
    }

    EXPECT_EQ (std::string (reader->getMetaData().getField (CAudioMetaData::title)->getNarrow()), m.title);
    if (m.edit == Edit::cueBehindData)
    {
        // Markers count from 0, so index 1 is the cue at frame 733. At 44100 Hz that is about
        // 0.0166 s, and the tolerance of 1 ms is about 44 frames.
        ASSERT_EQ (reader->getMarker().getCount(), 2);
        EXPECT_NEAR (reader->getMarker().getPosition (1), 733.0 / m.rate, 0.001);
    }
}

// After the commands, each row lists the expected channels, rate, bits and whether samples are
// float. These must agree with the options given to the tool, as nothing derives one from the
// other. Names must differ within the suite, because the test name is built from them.
INSTANTIATE_TEST_SUITE_P (
    Files, MadeByTools,
    ::testing::Values (
        // sox writes the extensible tag for more than 16 bits or more than two channels; "wavpcm" forces
        // the plain one.
        MadeFile {"soxU8mono.wav", Kind::wav, sox (1, {"-r", "44100", "-b", "8"}), 1, 44100, 8, false},
        MadeFile {"soxS16stereo.wav", Kind::wav, sox (2, {"-r", "44100", "-b", "16"}), 2, 44100, 16, false},
        MadeFile {"soxS24monoPlain.wav", Kind::wav, sox (1, {"-r", "96000", "-b", "24", "-t", "wavpcm"}), 1, 96000,
                  24, false},
        MadeFile {"soxS24monoExt.wav", Kind::wav, sox (1, {"-r", "48000", "-b", "24"}), 1, 48000, 24, false},
        MadeFile {"soxS24stereoExt.wav", Kind::wav, sox (2, {"-r", "48000", "-b", "24"}), 2, 48000, 24, false},
        MadeFile {"soxS32plain.wav", Kind::wav, sox (2, {"-r", "44100", "-b", "32", "-t", "wavpcm"}), 2, 44100, 32,
                  false},
        MadeFile {"soxS32ext.wav", Kind::wav, sox (2, {"-r", "44100", "-b", "32"}), 2, 44100, 32, false},
        MadeFile {"soxF32stereo.wav", Kind::wav, sox (2, {"-r", "48000", "-e", "floating-point", "-b", "32"}), 2,
                  48000, 32, true},
        MadeFile {"soxF64mono.wav", Kind::wav, sox (1, {"-r", "44100", "-e", "floating-point", "-b", "64"}), 1,
                  44100, 64, true},
        MadeFile {"soxS16six.wav", Kind::wav, sox (6, {"-r", "48000", "-b", "16"}), 6, 48000, 16, false},
        MadeFile {"soxS24eight.wav", Kind::wav, sox (8, {"-r", "96000", "-b", "24"}), 8, 96000, 24, false},
        MadeFile {"soxF32four.wav", Kind::wav, sox (4, {"-r", "44100", "-e", "floating-point", "-b", "32"}), 4, 44100,
                  32, true},
        MadeFile {"soxOddChunk.wav", Kind::wav, sox (2, {"-r", "44100", "-b", "16"}), 2, 44100, 16, false,
                  Edit::oddChunkBeforeData},
        MadeFile {"soxEmptyChunk.wav", Kind::wav, sox (2, {"-r", "44100", "-b", "16"}), 2, 44100, 16, false,
                  Edit::emptyChunkBeforeData},
        MadeFile {"soxS24oddCue.wav", Kind::wav, sox (1, {"-r", "44100", "-b", "24", "-t", "wavpcm"}), 1, 44100, 24,
                  false, Edit::cueBehindData},
        MadeFile {"ffU8.wav", Kind::wav, ffmpeg (1, "44100", {"-c:a", "pcm_u8"}), 1, 44100, 8, false},
        MadeFile {"ffS16eight.wav", Kind::wav, ffmpeg (8, "48000", {"-c:a", "pcm_s16le"}), 8, 48000, 16, false},
        MadeFile {"ffS24threeTagged.wav", Kind::wav,
                  ffmpeg (3, "48000", {"-c:a", "pcm_s24le", "-metadata", "title=Three Tones"}), 3, 48000, 24, false,
                  Edit::none, "Three Tones"},
        MadeFile {"ffS24monoOddCue.wav", Kind::wav, ffmpeg (1, "44100", {"-c:a", "pcm_s24le"}), 1, 44100, 24, false,
                  Edit::cueBehindData},
        MadeFile {"ffS32stereo.wav", Kind::wav, ffmpeg (2, "96000", {"-c:a", "pcm_s32le"}), 2, 96000, 32, false},
        MadeFile {"ffF32stereo.wav", Kind::wav, ffmpeg (2, "48000", {"-c:a", "pcm_f32le"}), 2, 48000, 32, true},
        MadeFile {"ffF64mono.wav", Kind::wav, ffmpeg (1, "44100", {"-c:a", "pcm_f64le"}), 1, 44100, 64, true},
        MadeFile {"ffF32six.wav", Kind::wav, ffmpeg (6, "48000", {"-c:a", "pcm_f32le"}), 6, 48000, 32, true},
        MadeFile {"soxS8mono.aiff", Kind::aiff, sox (1, {"-r", "44100", "-b", "8"}), 1, 44100, 8, false},
        MadeFile {"soxS16stereo.aiff", Kind::aiff, sox (2, {"-r", "44100", "-b", "16"}), 2, 44100, 16, false},
        MadeFile {"soxS24mono.aiff", Kind::aiff, sox (1, {"-r", "48000", "-b", "24"}), 1, 48000, 24, false},
        MadeFile {"soxS32four.aiff", Kind::aiff, sox (4, {"-r", "96000", "-b", "32"}), 4, 96000, 32, false},
        MadeFile {"soxS16eight.aiff", Kind::aiff, sox (8, {"-r", "44100", "-b", "16"}), 8, 44100, 16, false},
        MadeFile {"soxOddChunk.aiff", Kind::aiff, sox (1, {"-r", "44100", "-b", "24"}), 1, 44100, 24, false,
                  Edit::oddChunkBeforeData},
        MadeFile {"soxEmptyChunk.aiff", Kind::aiff, sox (2, {"-r", "44100", "-b", "16"}), 2, 44100, 16, false,
                  Edit::emptyChunkBeforeData},
        MadeFile {"soxNone16.aifc", Kind::aifc, sox (2, {"-r", "44100", "-b", "16", "-t", "aifc"}), 2, 44100, 16,
                  false},
        MadeFile {"soxNone24mono.aifc", Kind::aifc, sox (1, {"-r", "48000", "-b", "24", "-t", "aifc"}), 1, 48000, 24,
                  false},
        MadeFile {"soxFl32.aifc", Kind::aifc,
                  sox (2, {"-r", "48000", "-e", "floating-point", "-b", "32", "-t", "aifc"}), 2, 48000, 32, true},
        MadeFile {"soxFl64.aifc", Kind::aifc,
                  sox (1, {"-r", "44100", "-e", "floating-point", "-b", "64", "-t", "aifc"}), 1, 44100, 64, true},
        MadeFile {"ffS8.aiff", Kind::aiff, ffmpeg (1, "44100", {"-c:a", "pcm_s8", "-f", "aiff"}), 1, 44100, 8, false},
        MadeFile {"ffS16tagged.aiff", Kind::aiff,
                  ffmpeg (2, "48000",
                          {"-c:a", "pcm_s16be", "-f", "aiff", "-write_id3v2", "1", "-metadata", "title=Two Tones"}),
                  2, 48000, 16, false, Edit::none, "Two Tones"},
        MadeFile {"ffS24five.aiff", Kind::aiff, ffmpeg (5, "96000", {"-c:a", "pcm_s24be", "-f", "aiff"}), 5, 96000,
                  24, false},
        MadeFile {"ffS32stereo.aiff", Kind::aiff, ffmpeg (2, "44100", {"-c:a", "pcm_s32be", "-f", "aiff"}), 2, 44100,
                  32, false},
        MadeFile {"ffSowt16.aifc", Kind::aifc, ffmpeg (2, "48000", {"-c:a", "pcm_s16le", "-f", "aiff"}), 2, 48000, 16,
                  false},
        MadeFile {"ffSowt16mono.aifc", Kind::aifc, ffmpeg (1, "96000", {"-c:a", "pcm_s16le", "-f", "aiff"}), 1,
                  96000, 16, false},
        MadeFile {"ffFl32.aifc", Kind::aifc, ffmpeg (2, "44100", {"-c:a", "pcm_f32be", "-f", "aiff"}), 2, 44100, 32,
                  true},
        MadeFile {"ffFl64.aifc", Kind::aifc, ffmpeg (1, "48000", {"-c:a", "pcm_f64be", "-f", "aiff"}), 1, 48000, 64,
                  true}),
    [] (const auto& info) {
        // Test names may not contain a dot, so "soxS16stereo.wav" becomes "soxS16stereo_wav".
        // Keeping the extension separates it from "soxS16stereo.aiff".
        std::string n = info.param.name;
        const auto dot = n.find ('.');
        return n.substr (0, dot) + "_" + n.substr (dot + 1);
    });

// Runs over files written by this library's own writers, so the exact words are known without
// asking a tool. The parameter picks both writer and reader.
class RangeAndPosition : public ::testing::TestWithParam<Kind>
{
};

namespace
{
// A writer of the kind under test, created at path with the given layout.
std::unique_ptr<CAudioFileWriteBase> createWriter (Kind kind, const std::filesystem::path& path, uint16_t bits,
                                                   uint16_t channels)
{
    // Any kind other than aiff gets the WAV writer, which fits the two kinds this suite is
    // instantiated with.
    std::unique_ptr<CAudioFileWriteBase> w;
    if (kind == Kind::aiff)
        w = std::make_unique<CAiffFileWrite>();
    else
        w = std::make_unique<CWavFileWrite>();
    // Rate, depth and channels are set before create(), so the layout is known when the file is
    // made. A failed create() is only recorded, because a function with a return value cannot use
    // ASSERT.
    w->setSampleRate (44100);
    w->setBitsPerSample (bits);
    w->setNumChannels (channels);
    EXPECT_EQ (w->create (path.wstring().c_str()), 0);
    return w;
}
} // namespace

// Positions count from the range start in frames, whatever the reader still holds in its buffer, and
// reads stop at the range end with silence behind the real frames.
TEST_P (RangeAndPosition, ReadsFollowTheRangeAcrossBufferRefills)
{
    const bool aiff = GetParam() == Kind::aiff;
    const auto path = plektra::test::freshDir ("range") / (aiff ? "ramp.aiff" : "ramp.wav");
    // The largest value is 999 * 7 + 5000 = 11993, which fits 16 bits, so the file stores each
    // word exactly. As 5000 is not a multiple of 7, no left word equals a right one, and a value
    // identifies both its frame and its channel.
    const auto word = [] (int frame, int channel) { return static_cast<int32_t> ((frame * 7 + channel * 5000) << 16); };
    {
        // The writer lives in its own block and is closed and destroyed before the reader opens
        // the file.
        auto w = createWriter (GetParam(), path, 16, 2);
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
    // The end is exclusive, so the range holds 900 - 100 = 800 frames and position 0 is file frame
    // 100.
    r->setRange (100, 900);
    EXPECT_EQ (r->getRangeStartFrames(), 100);
    EXPECT_EQ (r->getLengthFrames(), 800);
    EXPECT_EQ (r->getPositionFrames(), 0);

    // The ramp never contains -1, so a slot the reader did not write would stand out.
    std::vector<int32_t> left (300, -1), right (300, -1);
    int32_t* out[] = {left.data(), right.data()};
    // The read covers file frames 100 to 399. Afterwards the position is 300 within the range but
    // 400 within the file, and both views must agree.
    ASSERT_EQ (r->readInt (out, 300, 0), 300u);
    EXPECT_EQ (left[0], word (100, 0));
    EXPECT_EQ (right[299], word (399, 1));
    EXPECT_EQ (r->getPositionFrames(), 300);
    EXPECT_EQ (r->getFilePositionFrames(), 400);

    // Seeks are clamped to the range and return the position reached: -5 gives 0 and 5000 gives
    // 800. The reader's buffer already holds later frames here, so a seek that ignored it would
    // deliver stale samples.
    EXPECT_EQ (r->setPositionFrames (-5), 0);
    EXPECT_EQ (r->setPositionFrames (5000), 800);
    EXPECT_EQ (r->setPositionFrames (790), 790);
    // From 790 only 10 frames remain, file frames 890 to 899. The other 10 slots must be zeroed,
    // and the position stops at 800 rather than moving on by the 20 requested.
    ASSERT_EQ (r->readInt (out, 20, 0), 10u);
    EXPECT_EQ (left[9], word (899, 0));
    EXPECT_EQ (left[10], 0);
    EXPECT_EQ (right[19], 0);
    EXPECT_EQ (r->getPositionFrames(), 800);
}

INSTANTIATE_TEST_SUITE_P (Formats, RangeAndPosition, ::testing::Values (Kind::wav, Kind::aiff),
                          [] (const auto& info) { return std::string (info.param == Kind::aiff ? "aiff" : "wav"); });

// Files longer than the read-ahead, read in blocks of every size, across seeks: frames the read-ahead
// shows whole are unpacked where they lie, and a frame split across its edge (6-byte frames never fit
// 64 KB) comes through the small buffer; both must give the written words and their floats.
TEST_P (RangeAndPosition, LongFilesReadTheWrittenSamplesWhateverTheBlockSize)
{
    const bool aiff = GetParam() == Kind::aiff;
    constexpr uint32_t frames = 50000;
    // Stereo 24-bit and three-channel 16-bit both have 6-byte frames. 65536 is 6 * 10922 + 4, so a
    // frame is split at the edge of a 64 KB buffer filled from a frame boundary.
    for (const auto& [channels, bits] : {std::pair<uint16_t, uint16_t> {2, 16}, {1, 16}, {2, 24}, {1, 8}, {3, 16}})
    {
        SCOPED_TRACE (std::to_string (channels) + " channels, " + std::to_string (bits) + " bits");
        const auto path = plektra::test::freshDir ("long") / (aiff ? "long.aiff" : "long.wav");
        std::vector<std::vector<int32_t>> written;
        {
            auto w = createWriter (GetParam(), path, bits, channels);
            std::vector<int32_t*> ptrs;
            for (uint16_t c = 0; c < channels; ++c)
                written.push_back (gridWords (frames, bits, 11u + c));
            for (auto& ch : written)
                ptrs.push_back (ch.data());
            ASSERT_EQ (w->writeInt (ptrs.data(), frames), frames);
            ASSERT_EQ (w->close(), 0);
        }
        auto r = makeReader (GetParam());
        ASSERT_EQ (r->open (path.wstring().c_str()), 0);
        ASSERT_EQ (r->getLengthFrames(), frames);
        for (const uint32_t block : {1u, 7u, 4096u, 65537u})
        {
            // The 7-frame blocks start inside the file, which tests a seek to an odd place and
            // also a short last block: 37655 frames are 5379 blocks and 2 frames. A block of 65537
            // exceeds the file and becomes one read of 50000.
            const uint32_t start = block == 7u ? 12345u : 0u;
            std::vector<std::vector<int32_t>> words (channels, std::vector<int32_t> (frames + 1, -1));
            std::vector<std::vector<float>> floats (channels, std::vector<float> (frames + 1, -1.0f));
            std::vector<int32_t*> wp;
            std::vector<float*> fp;
            for (uint16_t c = 0; c < channels; ++c)
            {
                wp.push_back (words[c].data());
                fp.push_back (floats[c].data());
            }
            for (int pass = 0; pass < 2; ++pass)
            {
                // The second pass starts with the reader at the end of the file, so this seek must
                // also discard what was buffered there.
                ASSERT_EQ (r->setPositionFrames (start), start);
                for (uint32_t done = start; done < frames;)
                {
                    const uint32_t n = std::min (block, frames - done);
                    // Integer and float reads take separate paths out of the same file. Passing
                    // done as the offset puts each block at its own frame index, so the planes can
                    // be compared directly with what was written.
                    const uint32_t got = pass == 0 ? r->readInt (wp.data(), n, done) : r->readFloat (fp.data(), n, done);
                    ASSERT_EQ (got, n) << "block " << block << " at " << done;
                    done += n;
                    ASSERT_EQ (r->getPositionFrames(), done);
                }
            }
            // Comparison begins at the first frame read; entries before it still hold their fill
            // value.
            for (uint16_t c = 0; c < channels; ++c)
                for (uint32_t i = start; i < frames; ++i)
                {
                    ASSERT_EQ (words[c][i], written[c][i]) << "block " << block << " channel " << c << " frame " << i;
                    ASSERT_EQ (floats[c][i], static_cast<float> (written[c][i] / 2147483648.0))
                        << "block " << block << " channel " << c << " frame " << i;
                }
        }
    }
}

TEST (CWavFileRead, RefusesFormatsOutsideTheSupportedSet)
{
    struct Case
    {
        const char* name;
        Kind kind;
        uint16_t channels;
        std::vector<std::string> format;
        int expected;
    };
    // Code 3 stands for the right container with an unsupported encoding, rate or channel count,
    // and 4 for a container the reader does not take. The -t option decides the content:
    // "wav.aiff" is a WAV file in spite of its name. An AIFC file given to the plain AIFF reader
    // also counts as the wrong container.
    const Case cases[] = {
        {"alaw.wav", Kind::wav, 1, {"-r", "44100", "-e", "a-law"}, 3},
        {"r22k.wav", Kind::wav, 2, {"-r", "22050", "-b", "16"}, 3},
        {"nine.wav", Kind::wav, 9, {"-r", "44100", "-b", "16"}, 3},
        {"none.aifc", Kind::aiff, 2, {"-r", "44100", "-b", "16", "-t", "aifc"}, 4},
        {"r22k.aiff", Kind::aiff, 2, {"-r", "22050", "-b", "16"}, 3},
        {"nine.aiff", Kind::aiff, 9, {"-r", "44100", "-b", "16"}, 3},
        {"aiff.aifc", Kind::aifc, 2, {"-r", "44100", "-b", "16", "-t", "aiff"}, 4},
        {"wav.aiff", Kind::aiff, 2, {"-r", "44100", "-b", "16", "-t", "wav"}, 4},
        {"aiff.wav", Kind::wav, 2, {"-r", "44100", "-b", "16", "-t", "aiff"}, 4},
    };
    const auto dir = plektra::test::freshDir ("refused");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto path = dir / c.name;
        // These commands use only {out}, so the scratch path stays empty.
        ASSERT_EQ (plektra::test::runProgram (withPaths (soxTone (c.channels, c.format), "", path.string())), 0);
        auto reader = makeReader (c.kind);
        EXPECT_EQ (reader->open (path.wstring().c_str()), c.expected);
        EXPECT_FALSE (reader->isOpen());
    }
    // Compressed AIFC, which sox cannot write.
    const auto ulaw = dir / "ulaw.aifc";
    // The rate is a supported one, which leaves the compression as the reason for code 3.
    ASSERT_EQ (plektra::test::runProgram ({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                           "sine=d=0.02:sample_rate=44100", "-c:a", "pcm_mulaw", "-f", "aiff",
                                           ulaw.string()}),
               0);
    CAifcSowtFileRead aifc;
    EXPECT_EQ (aifc.open (ulaw.wstring().c_str()), 3);

    CWavFileRead missing;
    // A file that does not exist has a code of its own, 2.
    EXPECT_EQ (missing.open ((dir / "nothing-here.wav").wstring().c_str()), 2);
}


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
    // Only two of the five records counted below are really there, so at most two markers may come
    // out.
    putLE (hugeCue, 0xFFFFFFF0u, 4); // promises far more points than the file holds
    putLE (hugeCue, 5, 4);
    for (int i = 0; i < 2 * 24; ++i)
        hugeCue.push_back (0);
    std::vector<uint8_t> hugeInfo;
    putId (hugeInfo, "LIST");
    putLE (hugeInfo, 0xFFFFFF00u, 4);
    putId (hugeInfo, "INFO");
    putId (hugeInfo, "INAM");
    // The text claims 65535 bytes and only three follow, inside a LIST chunk whose size also runs
    // past the end of the file.
    putLE (hugeInfo, 0xFFFF, 4);
    hugeInfo.insert (hugeInfo.end(), {'A', 'b', 'c'});
    auto cutFmt = wavFile (1, 2, 44100, 16, 4, 400, 400);
    // The fmt body lies at bytes 20 to 35, so cutting at 30 leaves 10 of its 16 bytes and no data
    // chunk.
    cutFmt.resize (30);
    auto zeroChunk = wavFile (1, 2, 44100, 16, 4, 400, 400);
    // Offset 36 is the border between the fmt and data chunks. A chunk of size 0 must still move
    // the walk on by its 8-byte header.
    zeroChunk.insert (zeroChunk.begin() + 36, {'J', 'U', 'N', 'K', 0, 0, 0, 0});
    // An odd chunk written without its pad byte, as some programs do: the next chunk follows directly.
    auto unpadded = wavFile (1, 2, 44100, 16, 4, 400, 400);
    // The chunk takes 11 bytes, so the data header starts at the odd offset 47. A reader that
    // always steps over a pad byte would look at 48 and miss it.
    unpadded.insert (unpadded.begin() + 36, {'J', 'U', 'N', 'K', 3, 0, 0, 0, 'a', 'b', 'c'});
    // The extensible tag with a sub-format other than PCM or float (A-law here).
    auto extAlaw = wavFile (0xFFFE, 1, 44100, 8, 1, 100, 100);
    // Byte 16 is the low byte of the fmt size. The 24 bytes inserted at offset 36 extend the fmt
    // body, and the size must grow with them from 16 to 40.
    extAlaw[16] = 40;
    const uint8_t extTail[] = {22, 0, 8, 0, 4, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    extAlaw.insert (extAlaw.begin() + 36, std::begin (extTail), std::end (extTail));
    auto extPcm = extAlaw;
    // Offset 44 is byte 8 of the inserted tail, where the sub-format begins. This one byte is all
    // that separates the refused file from the accepted one.
    extPcm[36 + 8] = 1;
    // Code 3 marks a format that cannot be used, and 4 a file with no RIFF form or no samples.
    // Opened files count whole frames that are really present: "dataSizeMax" holds 402 bytes at 4
    // bytes a frame, which gives 100. In "alignMismatch" the block size is 2, although two 16-bit
    // channels need 4.
    std::vector<Case> cases = {
        {"channels0", wavFile (1, 0, 44100, 16, 0, 400, 400), 3, 0},
        {"bits0", wavFile (1, 2, 44100, 0, 0, 400, 400), 3, 0},
        {"int64", wavFile (1, 2, 44100, 64, 16, 400, 400), 3, 0},
        {"float16", wavFile (3, 2, 44100, 16, 4, 400, 400), 3, 0},
        {"extAlaw", extAlaw, 3, 0},
        {"extPcm8", extPcm, 0, 100},
        {"alignMismatch", wavFile (1, 2, 44100, 16, 2, 400, 400), 3, 0},
        {"fmtCutByEnd", cutFmt, 3, 0},
        {"zeroSizedChunk", zeroChunk, 0, 100},
        {"unpaddedOddChunk", unpadded, 0, 100},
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
        // The request is larger than any of the files, and the buffers start at 1, so the zero at
        // index 199 must come from the reader.
        std::vector<int32_t> l (200, 1), rr (200, 1);
        int32_t* ptrs[2] = {l.data(), rr.data()};
        EXPECT_EQ (r.readInt (ptrs, 200, 0), static_cast<uint32_t> (c.frames));
        EXPECT_EQ (l[199], 0);
    }
}

TEST (CAiffFileRead, DamagedHeadersFailClearlyOrReadOnlyWhatIsThere)
{
    // Builds an AIFF file whose COMM and SSND fields can contradict the bytes that follow. As in
    // wavFile, the form size stays 0.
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
        // The rate is an 80-bit extended float. Exponent 0x400E less the bias 0x3FFF is 15, so the
        // top 16 mantissa bits, 0xAC44, form the whole part, 44100. The last bit adds a tiny
        // fraction that the reader must tolerate.
        v.insert (v.end(), {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 1}); // 44100 with a stray low byte
        putId (v, "SSND");
        // The size counts the two 4-byte fields below and dataBytes. Bytes skipped through the
        // offset come on top of that, and the "offset4" case still expects all 100 frames.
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
    // A frame of two 16-bit channels has 4 bytes, so 400 bytes give 100 frames, even when COMM
    // claims 0xFFFFFFFF. An offset behind the end of the file leaves no samples and gives code 4.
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
    // Reuses a file that the loop above has written, so it has to come after it.
    ASSERT_EQ (r.open ((dir / "offset4.aiff").wstring().c_str()), 0);
    int32_t left = 0, right = 0;
    int32_t* ptrs[2] = {&left, &right};
    ASSERT_EQ (r.readInt (ptrs, 1, 0), 1u);
    // The filler bytes count up from 0, so each value tells its position. Bytes 4 and 5, high byte
    // first, form 0x0405 in the top half of the word, and the right channel follows with bytes 6
    // and 7.
    EXPECT_EQ (left, 0x04050000);
    EXPECT_EQ (right, 0x06070000);
}
