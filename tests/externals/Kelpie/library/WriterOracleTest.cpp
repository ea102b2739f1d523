// Files written by the WAV and AIFF writers, checked by sox and ffprobe and read back by our readers.
#include "externals/Kelpie/library/CAiffFileRead.h"
#include "externals/Kelpie/library/CAiffFileWrite.h"
#include "externals/Kelpie/library/CMultiString.h"
#include "externals/Kelpie/library/CWavFileRead.h"
#include "externals/Kelpie/library/CWavFileWrite.h"
#include "tests/externals/Kelpie/library/KelpieTestUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

using namespace kelpie::test;

namespace
{
// One row describes one file to write and what the outside tools must say about it. The codec is
// ffprobe's name for the sample format, such as pcm_s24le.
struct WriteCase
{
    // Names both the file and the test instance, so it has to be unique among the rows and free of
    // spaces and punctuation.
    const char* name;
    bool aiff;
    uint16_t bits;
    uint16_t channels;
    uint32_t rate;
    uint32_t frames;
    const char* codec;
    // The recording layer sets the format before create; converters may set it after.
    bool formatBeforeCreate;
};

std::unique_ptr<CAudioFileWriteBase> makeOracleWriter (bool aiff)
{
    if (aiff)
        return std::make_unique<CAiffFileWrite>();
    return std::make_unique<CWavFileWrite>();
}

std::unique_ptr<CAudioFileReadBase> makeOracleReader (bool aiff)
{
    if (aiff)
        return std::make_unique<CAiffFileRead>();
    return std::make_unique<CWavFileRead>();
}

float wordToFloat (int32_t w)
{
    // The word is scaled by 2^-31 in double and rounded once to float, so 0x40000000 becomes 0.5
    // and INT32_MIN becomes -1.
    return static_cast<float> (w * (1.0 / 2147483648.0));
}

class WriterOracle : public ::testing::TestWithParam<WriteCase>
{
};
} // namespace

TEST_P (WriterOracle, SoxFfprobeAndOurReaderSeeTheWrittenSamples)
{
    const WriteCase& c = GetParam();
    const auto path = plektra::test::freshDir ("writer") / (std::string (c.name) + (c.aiff ? ".aiff" : ".wav"));
    // At 32 bits a WAV holds floats while an AIFF holds integers (pcm_f32le against pcm_s32be), so
    // the depth alone does not choose the write path.
    const bool isFloat = ! c.aiff && c.bits == 32;

    auto writer = makeOracleWriter (c.aiff);
    auto setFormat = [&] {
        writer->setBitsPerSample (c.bits);
        writer->setSampleRate (c.rate);
        writer->setNumChannels (c.channels);
    };
    if (c.formatBeforeCreate)
        setFormat();
    ASSERT_EQ (writer->create (path.wstring().c_str()), 0);
    if (! c.formatBeforeCreate)
        setFormat(); // the header is rewritten at close
    // The getters must answer with the new format at once, before any sample is written and
    // whichever order was used.
    EXPECT_EQ (writer->getNumChannels(), c.channels);
    EXPECT_EQ (writer->getSampleRate(), c.rate);
    EXPECT_EQ (writer->getBitsPerSample(), c.bits);

    const auto words = gridWords (size_t {c.frames} * c.channels, isFloat ? 32 : c.bits, c.frames + c.bits);
    std::vector<std::vector<int32_t>> planar (c.channels, std::vector<int32_t> (c.frames));
    std::vector<std::vector<float>> planarFloat (c.channels, std::vector<float> (c.frames));
    for (uint32_t i = 0; i < c.frames; ++i)
        for (uint16_t ch = 0; ch < c.channels; ++ch)
        {
            // The words lie interleaved, as sox will return them: in stereo, frame 3 of channel 1
            // is word 7. size_t keeps the index from being computed in 32 bits.
            planar[ch][i] = words[size_t {i} * c.channels + ch];
            planarFloat[ch][i] = wordToFloat (planar[ch][i]);
        }
    // Odd block sizes, so that blocks straddle the writer's buffer. The channel arrays are exactly as
    // many as the file has channels: a writer that looks at more reads past them.
    for (uint32_t done = 0; done < c.frames;)
    {
        // 2001 frames go out as six blocks of 333 and a last one of 3.
        const uint32_t n = std::min<uint32_t> (333, c.frames - done);
        if (isFloat)
        {
            // The writer gets copies of exactly n frames, so planarFloat stays an untouched
            // reference for the read-back even if the writer changed its input.
            std::vector<std::vector<float>> copy (c.channels);
            std::vector<float*> ptrs (c.channels);
            for (uint16_t ch = 0; ch < c.channels; ++ch)
            {
                copy[ch].assign (planarFloat[ch].begin() + done, planarFloat[ch].begin() + done + n);
                ptrs[ch] = copy[ch].data();
            }
            ASSERT_EQ (writer->writeFloat (ptrs.data(), n), n);
        }
        else
        {
            std::vector<int32_t*> ptrs (c.channels);
            for (uint16_t ch = 0; ch < c.channels; ++ch)
                ptrs[ch] = planar[ch].data() + done;
            ASSERT_EQ (writer->writeInt (ptrs.data(), n), n);
        }
        done += n;
    }
    EXPECT_EQ (writer->getLengthFrames(), c.frames);
    ASSERT_EQ (writer->close(), 0);
    // The error is read after close(), so that a failure while the header is rewritten would show
    // as well.
    EXPECT_EQ (writer->getWriteError(), 0);

    EXPECT_EQ (soxInfo (path, "-c"), std::to_string (c.channels));
    EXPECT_EQ (soxInfo (path, "-r"), std::to_string (c.rate));
    EXPECT_EQ (soxInfo (path, "-s"), std::to_string (c.frames));
    auto probe = ffprobe (path);
    EXPECT_EQ (probe["codec_name"], c.codec);
    EXPECT_EQ (probe["channels"], std::to_string (c.channels));
    EXPECT_EQ (probe["sample_rate"], std::to_string (c.rate));
    // duration_ts counts in the stream's time base, here one sample, so it equals the frame count
    // without rounding through seconds.
    EXPECT_EQ (probe["duration_ts"], std::to_string (c.frames));
    EXPECT_EQ (soxInfo (path, "-b"), std::to_string (c.bits));

    auto py = pythonInspect (path);
    // Chunk names are four characters wide, so the blanks in "fmt " and "ID3 " belong to the
    // names. The order matters too: the samples come before the ID3 or LIST chunk.
    EXPECT_EQ (py["chunks"], c.aiff ? "COMM SSND ID3 " : "fmt  data LIST");
    if (isFloat)
    {
        // Python's wave module reads integer PCM only; the fmt chunk still has to say float.
        EXPECT_EQ (py["fmt_tag"], "3");
    }
    else
    {
        EXPECT_EQ (py["error"], "");
        EXPECT_EQ (py["channels"], std::to_string (c.channels));
        EXPECT_EQ (py["rate"], std::to_string (c.rate));
        EXPECT_EQ (py["bits"], std::to_string (c.bits));
        EXPECT_EQ (py["frames"], std::to_string (c.frames));
    }

    if (isFloat)
    {
        const auto decoded = soxDecodeFloat (path);
        ASSERT_EQ (decoded.size(), words.size());
        for (size_t i = 0; i < words.size(); ++i)
            // sox carries samples as 32-bit integers inside, so floats come back within its rounding.
            ASSERT_NEAR (decoded[i], wordToFloat (words[i]), 1e-7) << "sample " << i;
    }
    else
    {
        // Integer samples must come back bit for bit, with no tolerance.
        EXPECT_EQ (soxDecodeInt (path), words);
    }

    auto reader = makeOracleReader (c.aiff);
    ASSERT_EQ (reader->open (path.wstring().c_str()), 0);
    EXPECT_EQ (reader->getLengthFrames(), c.frames);
    EXPECT_EQ (reader->getNumChannels(), c.channels);
    EXPECT_EQ (reader->getSampleRate(), c.rate);
    EXPECT_EQ (reader->getBitsPerSample(), c.bits);
    // Five frames more than the file holds are requested, and -1 marks what the reader leaves
    // alone. It has to return the true count and clear the rest to zero.
    std::vector<std::vector<float>> back (c.channels, std::vector<float> (c.frames + 5, -1.0f));
    std::vector<float*> ptrs (c.channels);
    for (uint16_t ch = 0; ch < c.channels; ++ch)
        ptrs[ch] = back[ch].data();
    ASSERT_EQ (reader->readFloat (ptrs.data(), c.frames + 5, 0), c.frames);
    for (uint16_t ch = 0; ch < c.channels; ++ch)
    {
        // Exact equality is asked of integer files too: the reader has to turn the stored words
        // into the same floats as wordToFloat.
        for (uint32_t i = 0; i < c.frames; ++i)
            ASSERT_EQ (back[ch][i], planarFloat[ch][i]) << "channel " << ch << " frame " << i;
        for (uint32_t i = c.frames; i < c.frames + 5; ++i)
            EXPECT_EQ (back[ch][i], 0.0f);
    }
}

// Odd frame counts in mono give odd data sizes: 1001 frames take 1001 bytes at 8 bits and 3003 at
// 24 bits. RIFF and AIFF pad such a chunk to an even length, so these rows cover the pad byte
// before the next chunk.
INSTANTIATE_TEST_SUITE_P (
    Formats, WriterOracle,
    ::testing::Values (WriteCase {"wav16stereo", false, 16, 2, 44100, 2001, "pcm_s16le", false},
                       WriteCase {"wav16mono48k", false, 16, 1, 48000, 1001, "pcm_s16le", false},
                       WriteCase {"wav16mono48kSetFirst", false, 16, 1, 48000, 1001, "pcm_s16le", true},
                       WriteCase {"wav8mono", false, 8, 1, 44100, 1001, "pcm_u8", true},
                       WriteCase {"wav24stereo96k", false, 24, 2, 96000, 1500, "pcm_s24le", false},
                       WriteCase {"wav24monoOdd", false, 24, 1, 44100, 1001, "pcm_s24le", true},
                       WriteCase {"wav24six", false, 24, 6, 48000, 777, "pcm_s24le", true},
                       WriteCase {"wavFloatStereo", false, 32, 2, 48000, 1200, "pcm_f32le", false},
                       WriteCase {"wavFloatMono96kSetFirst", false, 32, 1, 96000, 1200, "pcm_f32le", true},
                       WriteCase {"aiff16stereo", true, 16, 2, 44100, 2001, "pcm_s16be", false},
                       WriteCase {"aiff16mono48kSetFirst", true, 16, 1, 48000, 1001, "pcm_s16be", true},
                       WriteCase {"aiff24stereo96kSetFirst", true, 24, 2, 96000, 1500, "pcm_s24be", true},
                       WriteCase {"aiff24mono192k", true, 24, 1, 192000, 1001, "pcm_s24be", false},
                       WriteCase {"aiff24stereo88k", true, 24, 2, 88200, 700, "pcm_s24be", false},
                       WriteCase {"aiff8mono", true, 8, 1, 44100, 999, "pcm_s8", true},
                       WriteCase {"aiff32eight", true, 32, 8, 48000, 500, "pcm_s32be", true}),
    [] (const auto& info) { return std::string (info.param.name); });

// Integer words handed to a float file are stored as the floats they stand for, and the integer path of
// the reader gives them back; sox decodes the same samples.
TEST (CWavFileWrite, IntegerWordsIntoAFloatFileRoundTrip)
{
    const auto path = plektra::test::freshDir ("floatint") / "f.wav";
    const uint32_t frames = 1001;
    // Words on the 24-bit grid are exact as single-precision floats.
    const auto words = gridWords (frames, 24, 11);
    {
        CWavFileWrite w;
        // The sample rate is left at the writer's default; depth and channel count are what this
        // case depends on.
        w.setBitsPerSample (32);
        w.setNumChannels (1);
        ASSERT_EQ (w.create (path.wstring().c_str()), 0);
        // writeInt takes pointers to non-const words, so it gets a copy, and comparing that copy
        // with the original afterwards shows whether the conversion to float was done in place.
        std::vector<int32_t> mono = words;
        int32_t* ptrs[1] = {mono.data()};
        ASSERT_EQ (w.writeInt (ptrs, frames), frames);
        EXPECT_EQ (mono, words); // the caller's words stay as they were
        ASSERT_EQ (w.close(), 0);
    }
    EXPECT_EQ (soxInfo (path, "-e"), "Floating Point PCM");
    EXPECT_EQ (soxDecodeInt (path), words);
    CWavFileRead r;
    ASSERT_EQ (r.open (path.wstring().c_str()), 0);
    std::vector<int32_t> back (frames);
    int32_t* ptrs[1] = {back.data()};
    // A 24-bit word scaled by 2^-31 fits the 24-bit significand of a float, so scaling it back
    // loses nothing and the words can be compared for equality.
    ASSERT_EQ (r.readInt (ptrs, frames, 0), frames);
    EXPECT_EQ (back, words);
}
