/*
 * Opens media fixtures through three reader classes and holds their codes, lengths, metadata and
 * samples against reference tools. A factory picks the reader, so the tests drive it through the
 * shared base class, while decoded floats are interleaved to line up with the reference decoding.
 * Comparisons use a signal-to-noise ratio, because decoders need not agree to the last bit.
 * Further tests make a variable-rate MP3 with ffmpeg, set a file's time with touch, and read from
 * a reader that was never opened.
 */
#include "externals/Kelpie/library/CMediaFileRead.h"
#include "externals/Kelpie/library/CMultiString.h"
#include "externals/Kelpie/library/CQuickTimeFileRead.h"
#include "externals/Kelpie/library/CWindowsMediaFileRead.h"
#include "externals/Kelpie/library/AudioFileFactory.h"

#include "tests/platform/media/MediaFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <sstream>

namespace fx = plektra::test::media;

namespace
{
// Selects the reader class, not the file type: the same file appears with different readers, which
// may accept it, refuse it or report another bit depth.
enum class Media
{
    quickTime,
    windowsMedia,
    media
};

std::unique_ptr<CMediaFileReadBase> makeMediaReader (Media k)
{
    switch (k)
    {
        case Media::quickTime:
            return std::make_unique<CQuickTimeFileRead>();
        case Media::windowsMedia:
            return std::make_unique<CWindowsMediaFileRead>();
        default:
            return std::make_unique<CMediaFileRead>();
    }
}

// Returns a temporary, so a c_str() taken from it lives only until the end of the calling
// expression. That is why it is written directly inside the open() calls.
std::wstring wide (const std::filesystem::path& p) { return p.wstring(); }

// One file, one reader and the code open() must return. Format and bits are compared only when the
// code is 0, so refused rows carry "" and 0 there.
struct OpenRow
{
    Media kind;
    const char* file;
    int code;
    const char* format;
    int bits;
};

// Every fixture against every reader: the codes each reader keeps.
const OpenRow openRows[] = {
    { Media::quickTime, "tone.mp3", 0, "MP3", 32 },        { Media::quickTime, "tone.m4a", 0, "AAC", 32 },
    { Media::quickTime, "tone_alac.m4a", 0, "ALAC", 32 },  { Media::quickTime, "tone_mp3.wav", 0, "MP3", 32 },
    { Media::quickTime, "tone_cover.m4a", 0, "AAC", 32 },  { Media::quickTime, "tone_cover.mp3", 0, "MP3", 32 },
    { Media::quickTime, "tone_22k.mp3", 3, "", 0 },        { Media::quickTime, "tone_6ch.m4a", 3, "", 0 },
    { Media::quickTime, "tone_video.mp4", 2, "", 0 },      { Media::quickTime, "tone.wma", 2, "", 0 },
    { Media::quickTime, "tone.flac", 2, "", 0 },           { Media::quickTime, "tone_24.wav", 3, "", 0 },
    { Media::windowsMedia, "tone.wma", 0, "WMA", 16 },     { Media::windowsMedia, "tone.mp3", 0, "MP3", 16 },
    { Media::windowsMedia, "tone_mp3.wav", 2, "", 0 },     { Media::windowsMedia, "tone_22k.mp3", 4, "", 0 },
    { Media::windowsMedia, "tone.m4a", 2, "", 0 },         { Media::windowsMedia, "tone_24.wav", 2, "", 0 },
    { Media::media, "tone.flac", 0, "FLAC", 16 },          { Media::media, "tone.ogg", 0, "OGG", 32 },
    { Media::media, "tone.opus", 0, "OGG", 32 },           { Media::media, "tone_24.wav", 0, "WAV", 24 },
    { Media::media, "tone_22k.flac", 0, "FLAC", 16 },      { Media::media, "tone_6ch.flac", 0, "FLAC", 24 },
    { Media::media, "tone_22k.mp3", 0, "MP3", 32 },        { Media::media, "tone_alac.m4a", 0, "MOV", 16 },
};

// Plays from the current position to the end and returns interleaved samples, the layout of the
// reference decoding. A short read is the only way out: 3000 frames in blocks of 1500 take reads
// of 1500, 1500 and 0. The block must therefore be larger than zero. Reading to the end can also
// settle the reader's length, so callers that need the earlier value fetch it first.
std::vector<float> readAllFloat (CAudioPlayerInput& r, uint32_t block = 1500)
{
    const int ch = r.getNumChannels();
    std::vector<std::vector<float>> planes (ch, std::vector<float> (block));
    std::vector<float*> ptrs (ch);
    for (int c = 0; c < ch; ++c)
        ptrs[c] = planes[c].data();
    std::vector<float> out;
    for (;;)
    {
        const uint32_t n = r.readFloat (ptrs.data(), block, 0);
        // The reader fills one plane per channel; frame-by-frame copying turns them into left,
        // right, left, right.
        for (uint32_t i = 0; i < n; ++i)
            for (int c = 0; c < ch; ++c)
                out.push_back (planes[c][i]);
        // The planes are reused, so after a short read the rest would still hold the previous
        // block unless the reader cleared it.
        for (int c = 0; c < ch; ++c)
            for (uint32_t i = n; i < block; ++i)
                EXPECT_EQ (planes[c][i], 0.0f) << "beyond the end must be silence";
        if (n < block)
            return out;
    }
}
} // namespace

TEST (MediaReaders, OpenCodesFormatNamesAndSamples)
{
    for (const OpenRow& row : openRows)
    {
        SCOPED_TRACE (std::string (row.file) + " reader " + std::to_string (int (row.kind)));
        const auto path = fx::fixture (row.file);
        auto reader = makeMediaReader (row.kind);
        ASSERT_EQ (reader->open (wide (path).c_str()), row.code);
        if (row.code != 0)
        {
            // A refused file must leave the reader closed; there is nothing more to compare in
            // such a row.
            EXPECT_FALSE (reader->isOpen());
            continue;
        }
        EXPECT_TRUE (reader->isOpen());
        EXPECT_STREQ (reader->getFormatName(), row.format);
        EXPECT_EQ (reader->getBitsPerSample(), row.bits);
        // The string given to open() was a temporary and is gone by now, so this also shows that
        // the reader holds its own copy of the path.
        EXPECT_STREQ (reader->getFilePath(), wide (path).c_str());
        const auto probe = fx::probe (path);
        const int sourceRate = std::stoi (probe.at ("stream.sample_rate"));
        // The expected rate comes from the reader class's own rule, and the channel count is
        // capped at two, so a six-channel source is expected as stereo.
        const int rate = CMediaFileRead::outputRateFor (sourceRate);
        const int channels = std::min (2, std::stoi (probe.at ("stream.channels")));
        EXPECT_EQ (int (reader->getSampleRate()), rate);
        EXPECT_EQ (int (reader->getNumChannels()), channels);
        // The stated duration may count an encoder's delay and padding; the length is what decodes.
        EXPECT_NEAR (reader->getLengthSeconds(), std::stod (probe.at ("format.duration")), 0.06);
        EXPECT_GT (reader->getBitRate(), 0u);
        // True when the reader had to resample or mix down. It decides both how the reference is
        // decoded and how strict the comparison is.
        const bool converted = rate != sourceRate || channels != std::stoi (probe.at ("stream.channels"));
        // Taken before any sample is read, as the length may be corrected once the end is met. The
        // value after reading is checked separately below.
        const int64_t lengthAtOpen = reader->getLengthFrames();
        const auto ours = readAllFloat (*reader);
        const auto ref = fx::decodeFloat (path, converted ? rate : 0, converted ? channels : 0);
        const std::string name (row.file);
        // The search includes the dot, so "tone.mp3" matches while "tone_mp3.wav" does not and
        // skips the check of the length at open.
        const bool delayedCodec = name.find (".mp3") != std::string::npos || name.find (".wma") != std::string::npos;
        if (delayedCodec && ! converted)
        {
            EXPECT_EQ (lengthAtOpen * channels, int64_t (ref.size())) << "the length known at open is what plays";
        }
        if (converted)
        {
            // Sizes count interleaved samples, so 4096 stands for 2048 stereo frames. Two
            // resamplers may end at slightly different places.
            ASSERT_NEAR (double (ours.size()), double (ref.size()), 4096.0);
            // Leaves out 4096 samples at each end, where resampling filters start and run out. The
            // shorter decoding must hold more than 8192 samples, or this unsigned subtraction
            // wraps.
            const size_t n = std::min (ours.size(), ref.size()) - 8192;
            // The converted signal passes through different resamplers, so 40 dB is asked here
            // against 90 dB for plain decoding.
            EXPECT_GE (fx::snrDb (ref.data() + 4096, ours.data() + 4096, n), 40.0);
        }
        else
        {
            ASSERT_EQ (ours.size(), ref.size());
            EXPECT_GE (fx::snrDb (ref.data(), ours.data(), ref.size()), 90.0);
        }
        // Having met the end, the reader must state exactly the number of frames it delivered.
        EXPECT_EQ (reader->getLengthFrames() * channels, int64_t (ours.size()));
        reader->close();
        EXPECT_FALSE (reader->isOpen());
    }
}

TEST (MediaReaders, TagsFillTheMetadataFields)
{
    struct Row
    {
        Media kind;
        const char* file;
    };
    for (const Row row : { Row{ Media::quickTime, "tone.mp3" }, Row{ Media::quickTime, "tone.m4a" },
                           Row{ Media::quickTime, "tone_cover.mp3" }, Row{ Media::windowsMedia, "tone.wma" },
                           Row{ Media::windowsMedia, "tone.mp3" }, Row{ Media::media, "tone.flac" },
                           Row{ Media::media, "tone.ogg" }, Row{ Media::media, "tone.opus" } })
    {
        SCOPED_TRACE (row.file);
        auto reader = makeMediaReader (row.kind);
        ASSERT_EQ (reader->open (wide (fx::fixture (row.file)).c_str()), 0);
        auto& md = reader->getMetaData();
        const auto& tags = fx::fixtureTags();
        // The expected texts come from the fixtures' shared tag table, and at() throws if an entry
        // is absent. The year is compared as a number instead.
        EXPECT_STREQ (md.getField (CAudioMetaData::title)->getNarrow(), tags.at ("title").c_str());
        EXPECT_STREQ (md.getField (CAudioMetaData::artist)->getNarrow(), tags.at ("artist").c_str());
        EXPECT_STREQ (md.getField (CAudioMetaData::album)->getNarrow(), tags.at ("album").c_str());
        EXPECT_STREQ (md.getField (CAudioMetaData::genre)->getNarrow(), tags.at ("genre").c_str());
        EXPECT_EQ (md.getYear(), 2019);
    }
}

TEST (MediaReaders, FilesWithoutAYearTakeTheFileTime)
{
    // A time no clock of today's runs could give, set by the oracle, read back whole: the current time
    // (or a constant) in place of the file's would not pass.
    const auto copy = plektra::test::freshDir ("filetime") / "tone_22k.flac";
    // Works on a copy, because touch below changes the file's time and the fixture is used by
    // other tests.
    std::filesystem::copy_file (fx::fixture ("tone_22k.flac"), copy);
    // touch takes a time without a zone as local time, so the hour matches only if the reader
    // reports local time too.
    ASSERT_EQ (plektra::test::runProgram ({ "touch", "-m", "-d", "2013-07-04 05:06:07", copy.string() }), 0);
    CMediaFileRead reader;
    ASSERT_EQ (reader.open (wide (copy).c_str()), 0);
    const auto& md = reader.getMetaData();
    EXPECT_EQ (md.getYear(), 2013);
    EXPECT_EQ (md.getMonth(), 7);
    EXPECT_EQ (md.getDay(), 4);
    EXPECT_EQ (md.getHour(), 5);
    EXPECT_EQ (md.getMinute(), 6);
    EXPECT_EQ (md.getSecond(), 7);
}

TEST (MediaReaders, RangesSeeksAndOffsetsBehaveLikeEveryReader)
{
    for (const auto& [kind, file] : std::vector<std::pair<Media, const char*>>{
             { Media::quickTime, "tone.m4a" }, { Media::windowsMedia, "tone.wma" }, { Media::media, "tone.flac" } })
    {
        SCOPED_TRACE (file);
        const auto path = fx::fixture (file);
        const auto ref = fx::decodeFloat (path);
        auto reader = makeMediaReader (kind);
        ASSERT_EQ (reader->open (wide (path).c_str()), 0);
        // Random seeks inside the whole file.
        std::mt19937 rng (3);
        // Dividing by two takes the decoding as stereo, as do the t * 2 indices below; a fixture
        // added to this list must have two channels.
        const int64_t total = int64_t (ref.size()) / 2;
        std::vector<float> l (1000), r (1000);
        float* ptrs[] = { l.data(), r.data() };
        for (int i = 0; i < 8; ++i)
        {
            // The upper bound is inclusive and leaves room for a full block, so each read must
            // return all 1000 frames. The fixed seed repeats the same positions in every run.
            const int64_t t = std::uniform_int_distribution<int64_t> (0, total - 1000) (rng);
            ASSERT_EQ (reader->setPositionFrames (t), t);
            ASSERT_EQ (reader->readFloat (ptrs, 1000, 0), 1000u);
            std::vector<float> got, want (ref.begin() + t * 2, ref.begin() + (t + 1000) * 2);
            for (int k = 0; k < 1000; ++k)
            {
                got.push_back (l[k]);
                got.push_back (r[k]);
            }
            EXPECT_GE (fx::snrDb (want.data(), got.data(), want.size()), 90.0) << "at " << t;
        }
        // A range: positions count from its start; the end gives silence and the real count, and a
        // read at an offset leaves what stands before the offset alone.
        ASSERT_EQ (reader->setRange (10000, 14000), 0);
        EXPECT_EQ (reader->getRangeStartFrames(), 10000);
        EXPECT_EQ (reader->getLengthFrames(), 4000);
        EXPECT_EQ (reader->getPositionFrames(), 0);
        if (kind == Media::quickTime)
        {
            // The movie's own time: seeks go before the range's start down to the movie's start and
            // past the range's end up to the movie's end; reads from there go on to the movie's end,
            // reads from before the range stop at its end.
            // The length known before the end is met is the container's (AAC's priming aside).
            EXPECT_NEAR (double (reader->setPositionFrames (99999999)), double (total - 10000), 2048.0);
            // -20000 would be file frame -10000, so the seek stops at frame 0 of the movie, which
            // is -10000 counted from the range start.
            EXPECT_EQ (reader->setPositionFrames (-20000), -10000);
            EXPECT_NEAR (reader->setPositionSeconds (-5000.0 / 44100), -5000.0 / 44100, 1e-9);
            EXPECT_EQ (reader->getPositionFrames(), -5000);
            // Position -5000 is file frame 5000. Reading stops at the range end, so 14000 - 5000 =
            // 9000 of the 9500 frames are real: index 8999 is file frame 13999 and index 9000 is
            // silence.
            std::vector<float> wl (9500), wr (9500);
            // Inside this block the name hides the wide() helper.
            float* wide[] = { wl.data(), wr.data() };
            EXPECT_EQ (reader->readFloat (wide, 9500, 0), 9000u);
            EXPECT_NEAR (wl[0], ref[5000 * 2], 1e-3);
            EXPECT_NEAR (wl[8999], ref[13999 * 2], 1e-3);
            EXPECT_EQ (wl[9000], 0.0f);
            // Position 6000 is file frame 16000, already behind the range end at 14000, so that
            // end no longer stops the read.
            EXPECT_EQ (reader->setPositionFrames (6000), 6000);
            EXPECT_EQ (reader->readFloat (ptrs, 1000, 0), 1000u) << "from past the range's end on to the movie's end";
            EXPECT_NEAR (l[0], ref[16000 * 2], 1e-3);
            EXPECT_NEAR (l[999], ref[16999 * 2], 1e-3);
        }
        else
        {
            // These readers clamp seeks to the range itself, from 0 to its length of 4000.
            EXPECT_EQ (reader->setPositionFrames (99999), 4000);
            EXPECT_EQ (reader->setPositionFrames (-20000), 0);
        }
        EXPECT_EQ (reader->setPositionFrames (3500), 3500);
        // Position 3500 leaves 500 frames. With an offset of 100 they land in 100 to 599, 600 to
        // 999 become silence, and the 7.0 marker must survive below 100. The first real sample is
        // file frame 10000 + 3500.
        std::fill (l.begin(), l.end(), 7.0f);
        EXPECT_EQ (reader->readFloat (ptrs, 900, 100), 500u);
        EXPECT_EQ (l[99], 7.0f);
        EXPECT_NEAR (l[100], ref[(13500) * 2], 1e-3);
        EXPECT_EQ (l[600], 0.0f);
        EXPECT_EQ (l[999], 0.0f);
        // End not above start: to the end of the file.
        reader->setRange (0, 0);
        // Asks the reader for the whole length instead of using the reference's, since the two can
        // differ for a container that counts priming.
        const int64_t whole = reader->getLengthFrames();
        reader->setRange (5000, 5000);
        EXPECT_EQ (reader->getLengthFrames(), whole - 5000);
    }
}

namespace
{
// ffprobe's packet sizes of the audio stream, in file order.
std::vector<long> probedPacketSizes (const std::filesystem::path& p)
{
    std::string out;
    EXPECT_EQ (plektra::test::runProgram ({ "ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries", "packet=size", "-of",
                                            "csv=p=0", p.string() },
                                          &out),
               0);
    std::vector<long> sizes;
    std::istringstream lines (out);
    for (std::string l; std::getline (lines, l);)
        if (! l.empty())
            sizes.push_back (std::stol (l));
    return sizes;
}
} // namespace

TEST (CWindowsMediaFileRead, VariableBitRateIsTheStreamsOwnAnswer)
{
    // A constant 128 kbit/s WMA and a constant 192 kbit/s MP3 against an MP3 whose frames follow
    // its content (noise, then silence, encoded at a variable rate).
    const auto dir = plektra::test::freshDir ("vbr");
    const auto vbr = dir / "vbr.mp3";
    // The '|' separates the two channels' expressions, and the commas are escaped because a bare
    // comma would split the filter graph. The noise lasts 1.5 of the 4 seconds, and -q:a selects
    // the encoder's variable-rate mode.
    ASSERT_EQ (plektra::test::runProgram ({ "ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                            "aevalsrc=if(lt(t\\,1.5)\\,random(0)*2-1\\,0)|if(lt(t\\,1.5)\\,random(1)*2-1\\,0):d=4:s=44100",
                                            "-c:a", "libmp3lame", "-q:a", "0", vbr.string() }),
               0);
    const struct
    {
        std::filesystem::path path;
        int variable;
    } rows[] = { { fx::fixture ("tone.wma"), 0 }, { fx::fixture ("tone.mp3"), 0 }, { vbr, 1 } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.path.filename().string());
        // The oracle: ffprobe's packets, the last aside, more than an MP3 padding byte apart.
        auto sizes = probedPacketSizes (row.path);
        ASSERT_GT (sizes.size(), 3u);
        // The last packet may be cut short by the end of the stream, which says nothing about the
        // rate.
        sizes.pop_back();
        const auto [lo, hi] = std::minmax_element (sizes.begin(), sizes.end());
        // A constant-rate MP3 still alternates by one byte: 192 kbit/s at 44.1 kHz needs 144 *
        // 192000 / 44100 = 626.9 bytes a frame, so frames have 626 or 627. Checking the file first
        // keeps a wrong fixture from looking like a reader error.
        ASSERT_EQ (*hi - *lo > 1 ? 1 : 0, row.variable) << "the file is not what the row says";
        CWindowsMediaFileRead reader;
        ASSERT_EQ (reader.open (wide (row.path).c_str()), 0);
        EXPECT_EQ (reader.isVariableBitRate(), row.variable);
    }
}

TEST (MediaReaders, ClosedReadersDeliverSilence)
{
    CWindowsMediaFileRead wm;
    EXPECT_FALSE (wm.isOpen()); // open only while a file is
    // Filled with ones so that the zeros checked below must have been written by the reader, even
    // though it returns 0 frames.
    float l[8] = { 1, 1, 1, 1, 1, 1, 1, 1 }, r[8] = { 1, 1, 1, 1, 1, 1, 1, 1 };
    float* ptrs[] = { l, r };
    EXPECT_EQ (wm.readFloat (ptrs, 8, 0), 0u);
    EXPECT_EQ (l[7], 0.0f);
    EXPECT_EQ (wm.setPositionFrames (100), 0);
    EXPECT_EQ (initializeQuickTime(), 0);
    EXPECT_TRUE (isQuickTimeAvailable());
}
