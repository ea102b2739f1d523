#include "platform/media/MediaDecoder.h"

#include "tests/platform/media/MediaFixtures.h"

#include <gtest/gtest.h>

#include <chrono>

#include <cmath>
#include <fstream>
#include <random>

#include "tests/support/TestSupport.h"

using namespace plektra::media;
namespace fx = plektra::test::media;

namespace
{
struct Case
{
    const char* file;
    const char* codec;
    bool lossless;
};

const Case cases[] = {
    { "tone.mp3", "mp3float", false },   { "tone.m4a", "aac", false },   { "tone_alac.m4a", "alac", true },
    { "tone.wma", "wmav2", false },      { "tone.flac", "flac", true },  { "tone.ogg", "vorbis", false },
    { "tone.opus", "opus", false },      { "tone_cover.mp3", "mp3float", false },
    { "tone_cover.m4a", "aac", false },
};

std::unique_ptr<MediaByteSource> fileSource (const std::filesystem::path& p)
{
    return std::make_unique<FileByteSource> (p.string());
}

// Reads the whole file in blocks of odd sizes, interleaved.
std::vector<float> readAll (MediaDecoder& d, int block = 1000)
{
    const int ch = d.getInfo().outputChannels;
    std::vector<float> out;
    std::vector<std::vector<float>> planes (ch, std::vector<float> (block));
    std::vector<float*> ptrs (ch);
    for (int c = 0; c < ch; ++c)
        ptrs[c] = planes[c].data();
    for (;;)
    {
        const int n = d.readFloat (ptrs.data(), block);
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < ch; ++c)
                out.push_back (planes[c][i]);
        if (n < block)
            break;
    }
    return out;
}
} // namespace

class MediaDecoderFormats : public ::testing::TestWithParam<Case>
{
};

TEST_P (MediaDecoderFormats, PropertiesAgreeWithFfprobe)
{
    const auto path = fx::fixture (GetParam().file);
    const auto probe = fx::probe (path);
    MediaDecoder d;
    ASSERT_EQ (d.open (fileSource (path)), MediaDecoder::openOk);
    const MediaInfo& info = d.getInfo();
    EXPECT_EQ (std::to_string (info.sourceRate), probe.at ("stream.sample_rate"));
    EXPECT_EQ (std::to_string (info.sourceChannels), probe.at ("stream.channels"));
    EXPECT_EQ (info.codecName, GetParam().codec);
    EXPECT_EQ (info.containerName, probe.at ("format.format_name"));
    EXPECT_EQ (info.lossless, GetParam().lossless);
    EXPECT_FALSE (info.hasVideo);
    EXPECT_EQ (info.audioStreams, 1);
    const double seconds = std::stod (probe.at ("format.duration"));
    EXPECT_NEAR (double (info.lengthFrames) / info.outputRate, seconds, 0.05);
    if (probe.count ("format.bit_rate") && probe.at ("format.bit_rate") != "N/A")
    {
        EXPECT_EQ (std::to_string (info.containerBitRate), probe.at ("format.bit_rate"));
    }
    if (probe.count ("stream.bit_rate") && probe.at ("stream.bit_rate") != "N/A")
    {
        EXPECT_EQ (std::to_string (info.streamBitRate), probe.at ("stream.bit_rate"));
    }
    const bool wma = std::string (GetParam().file).find (".wma") != std::string::npos;
    for (const auto& [fixtureKey, value] : fx::fixtureTags())
        if (std::string (GetParam().file).find ("alac") == std::string::npos || fixtureKey != "genre")
        {
            // A Windows Media file carries its year as "WM/Year" (ffprobe's flat keys write "_" for "/").
            const bool year = wma && fixtureKey == "date";
            const std::string key = year ? "WM/Year" : fixtureKey, probeKey = year ? "wm_year" : fixtureKey;
            SCOPED_TRACE (key);
            ASSERT_TRUE (probe.count ("tag." + probeKey));
            EXPECT_EQ (d.getTag (key.c_str()), probe.at ("tag." + probeKey));
        }
}

TEST_P (MediaDecoderFormats, SamplesEqualFfmpegsFullDecode)
{
    const auto path = fx::fixture (GetParam().file);
    MediaDecoder d;
    ASSERT_EQ (d.open (fileSource (path)), MediaDecoder::openOk);
    const auto ours = readAll (d, 777);
    const auto ref = fx::decodeFloat (path);
    ASSERT_EQ (ours.size(), ref.size());
    if (GetParam().lossless)
        EXPECT_TRUE (std::equal (ours.begin(), ours.end(), ref.begin()));
    else
        EXPECT_GE (fx::snrDb (ref.data(), ours.data(), ref.size()), 90.0);
    // The real end was met, so the length is now exact.
    EXPECT_EQ (d.getInfo().lengthFrames * d.getInfo().outputChannels, static_cast<int64_t> (ref.size()));
}

TEST_P (MediaDecoderFormats, RandomSeeksLandOnTheSameSamples)
{
    const auto path = fx::fixture (GetParam().file);
    MediaDecoder d;
    ASSERT_EQ (d.open (fileSource (path)), MediaDecoder::openOk);
    const auto ref = fx::decodeFloat (path);
    const int ch = d.getInfo().outputChannels;
    const int64_t total = static_cast<int64_t> (ref.size()) / ch;
    std::mt19937 rng (7);
    std::vector<int64_t> targets = { total / 2, 0, total - 100, 1, total / 3, total / 3 + 5000 };
    for (int i = 0; i < 10; ++i)
        targets.push_back (std::uniform_int_distribution<int64_t> (0, total - 1) (rng));
    const int block = 2048;
    std::vector<std::vector<float>> planes (ch, std::vector<float> (block));
    std::vector<float*> ptrs (ch);
    for (int c = 0; c < ch; ++c)
        ptrs[c] = planes[c].data();
    for (const int64_t t : targets)
    {
        SCOPED_TRACE ("seek to " + std::to_string (t));
        ASSERT_TRUE (d.seek (t));
        EXPECT_EQ (d.getPositionFrames(), t);
        const int n = d.readFloat (ptrs.data(), block);
        ASSERT_EQ (n, static_cast<int> (std::min<int64_t> (block, total - t)));
        std::vector<float> got, want;
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < ch; ++c)
            {
                got.push_back (planes[c][i]);
                want.push_back (ref[(t + i) * ch + c]);
            }
        if (GetParam().lossless)
            EXPECT_EQ (got, want);
        else
            EXPECT_GE (fx::snrDb (want.data(), got.data(), want.size()), 90.0);
    }
}

INSTANTIATE_TEST_SUITE_P (Fixtures, MediaDecoderFormats, ::testing::ValuesIn (cases),
                          [] (const auto& info) {
                              std::string n = info.param.file;
                              for (char& c : n)
                                  if (! std::isalnum (static_cast<unsigned char> (c)))
                                      c = '_';
                              return n;
                          });

TEST (MediaDecoder, IntegerOutputOfLosslessFilesIsBitExact)
{
    for (const char* file : { "tone.flac", "tone_alac.m4a", "tone_24.wav" })
    {
        SCOPED_TRACE (file);
        const auto path = fx::fixture (file);
        MediaDecoder d;
        ASSERT_EQ (d.open (fileSource (path)), MediaDecoder::openOk);
        const auto ref = fx::decodeInt (path);
        std::vector<int32_t> l (4096), r (4096), got;
        int32_t* ptrs[] = { l.data(), r.data() };
        for (int n; (n = d.readInt (ptrs, 4096)) > 0;)
            for (int i = 0; i < n; ++i)
            {
                got.push_back (l[i]);
                got.push_back (r[i]);
            }
        EXPECT_EQ (got, ref);
    }
}

TEST (MediaDecoder, ResamplesAndMixesDownOnRequest)
{
    struct Row
    {
        const char* file;
        int rate;
    };
    for (const Row row : { Row{ "tone_22k.mp3", 44100 }, Row{ "tone_6ch.flac", 44100 }, Row{ "tone.opus", 44100 } })
    {
        SCOPED_TRACE (row.file);
        const auto path = fx::fixture (row.file);
        MediaDecoder d;
        MediaDecoder::Options o;
        o.outputRate = row.rate;
        o.maximumChannels = 2;
        ASSERT_EQ (d.open (fileSource (path), o), MediaDecoder::openOk);
        EXPECT_EQ (d.getInfo().outputRate, row.rate);
        EXPECT_EQ (d.getInfo().outputChannels, 2);
        const auto ours = readAll (d);
        const auto ref = fx::decodeFloat (path, row.rate, 2);
        // The two resamplers and mixers are set up alike but not the same run: compare the bulk.
        ASSERT_NEAR (double (ours.size()), double (ref.size()), 2 * 2048.0);
        const size_t n = std::min (ours.size(), ref.size()) - 4096;
        EXPECT_GE (fx::snrDb (ref.data() + 4096, ours.data() + 4096, n - 4096), 40.0);
    }
}

TEST (MediaDecoder, CoverPictureIsNoVideoButAPictureTrackIs)
{
    MediaDecoder d;
    ASSERT_EQ (d.open (fileSource (fx::fixture ("tone_cover.m4a"))), MediaDecoder::openOk);
    EXPECT_FALSE (d.getInfo().hasVideo);
    ASSERT_EQ (d.open (fileSource (fx::fixture ("tone_video.mp4"))), MediaDecoder::openOk);
    EXPECT_TRUE (d.getInfo().hasVideo);
    MediaDecoder::Options o;
    o.allowVideo = false;
    EXPECT_EQ (d.open (fileSource (fx::fixture ("tone_video.mp4")), o), MediaDecoder::openUnsupported);
    EXPECT_FALSE (d.isOpen());
}

TEST (MediaDecoder, RefusesWhatIsNoMediaWithoutTouchingOtherFiles)
{
    const auto dir = plektra::test::freshDir ("media-bad");
    // A playlist naming another file must not be followed: only the chosen file is read.
    const auto secret = dir / "secret.wav";
    std::filesystem::copy_file (fx::fixture ("tone_24.wav"), secret);
    const auto list = dir / "list.m3u8";
    {
        std::ofstream f (list);
        f << "#EXTM3U\n#EXT-X-TARGETDURATION:4\n#EXTINF:3.5,\n" << secret.string() << "\n#EXT-X-ENDLIST\n";
    }
    MediaDecoder d;
    EXPECT_NE (d.open (fileSource (list)), MediaDecoder::openOk);
    const auto junk = dir / "junk.mp3";
    {
        std::ofstream f (junk);
        f << "this is not audio at all, just some text that pretends to be an mp3 file";
    }
    EXPECT_NE (d.open (fileSource (junk)), MediaDecoder::openOk);
    EXPECT_FALSE (d.isOpen());
    EXPECT_EQ (d.open (std::make_unique<FileByteSource> ((dir / "missing.mp3").string())), MediaDecoder::openCannotRead);
    float l[16], r[16];
    float* ptrs[] = { l, r };
    EXPECT_EQ (d.readFloat (ptrs, 16), 0);
    EXPECT_FALSE (d.seek (10));
}

// A header of a few bytes may claim any sample rate: one far beyond any recording (553,779,344 Hz in
// this 35-byte ADPCM file, which ffprobe reads as such) is refused at once, where setting up a
// resampler for it took seconds of the song's opening.
TEST (MediaDecoder, ASampleRateBeyondAnyRecordingIsRefusedAtOnce)
{
    const unsigned char apc[] = { 0x43, 0x52, 0x59, 0x4f, 0x5f, 0x41, 0x50, 0x43, 0xd1, 0xd1, 0xd1, 0xd1, 0x00, 0x00, 0x00, 0x61, 0x90, 0x00,
                                  0x02, 0x21, 0x82, 0xd1, 0xd1, 0x50, 0x43, 0xd1, 0xd1, 0xd1, 0x50, 0x43, 0xd1, 0xd1, 0xd1, 0xfe, 0x5b };
    const auto path = plektra::test::freshDir ("media-rate") / "claims.mp3";
    std::ofstream (path, std::ios::binary).write (reinterpret_cast<const char*> (apc), sizeof apc);
    std::string probe;
    ASSERT_EQ (plektra::test::runProgram ({ "ffprobe", "-v", "error", "-show_entries", "stream=sample_rate", "-of", "csv=p=0", path.string() },
                                          &probe),
               0);
    ASSERT_EQ (probe.substr (0, 9), "553779344") << probe;
    for (const int outputRate : { 0, 44100 })
    {
        SCOPED_TRACE (outputRate);
        MediaDecoder d;
        MediaDecoder::Options o;
        o.outputRate = outputRate;
        const auto began = std::chrono::steady_clock::now();
        EXPECT_EQ (d.open (fileSource (path), o), MediaDecoder::openUnsupported);
        EXPECT_LT (std::chrono::duration<double> (std::chrono::steady_clock::now() - began).count(), 0.5);
        EXPECT_FALSE (d.isOpen());
    }
}

TEST (MediaDecoder, ContainerIsWhatFfprobeNamesAlsoWhenTheFirstBytesLookLikeMpegAudio)
{
    // Streams opened without the general probe (ASF, MPEG audio after an ID3v2 tag) and streams that
    // only resemble them: ADTS AAC starts with the same sync bits, MP2 is MPEG audio too, a WAV holds
    // MPEG frames behind its header, and a long ID3v2 tag stands before FLAC.
    const auto dir = plektra::test::freshDir ("media-first-bytes");
    struct Row
    {
        const char* name;
        std::vector<std::string> args;
    };
    const Row rows[] = {
        { "adts.aac", { "-c:a", "aac", "-f", "adts" } },
        { "layer2.mp2", { "-c:a", "mp2", "-f", "mp2" } },
        { "tagged.flac", { "-c:a", "flac", "-f", "flac" } },
        { "tagged.mp3", { "-c:a", "libmp3lame", "-b:a", "320k", "-id3v2_version", "4", "-metadata", "title=T", "-f", "mp3" } },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto path = dir / row.name;
        std::vector<std::string> argv = { "ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                          "sine=frequency=440:sample_rate=44100:duration=1", "-ac", "2" };
        argv.insert (argv.end(), row.args.begin(), row.args.end());
        argv.push_back (path.string());
        ASSERT_EQ (plektra::test::runProgram (argv), 0) << "ffmpeg missing (scripts/deps.sh)";
        if (std::string (row.name) == "tagged.flac")
        {
            // An ID3v2.4 tag of 3000 zero bytes (padding) before the FLAC stream.
            std::ifstream in (path, std::ios::binary);
            const std::string body ((std::istreambuf_iterator<char> (in)), {});
            std::string tag = { 'I', 'D', '3', 4, 0, 0, 0, 0, char (3000 >> 7), char (3000 & 0x7F) };
            tag.append (3000, '\0');
            std::ofstream (path, std::ios::binary | std::ios::trunc) << tag << body;
        }
        MediaDecoder d;
        ASSERT_EQ (d.open (fileSource (path)), MediaDecoder::openOk);
        EXPECT_EQ (d.getInfo().containerName, fx::probe (path).at ("format.format_name"));
    }
    for (const char* fixture : { "tone.wma", "tone_mp3.wav", "tone_cover.mp3", "tone_22k.mp3" })
    {
        SCOPED_TRACE (fixture);
        MediaDecoder d;
        ASSERT_EQ (d.open (fileSource (fx::fixture (fixture))), MediaDecoder::openOk);
        EXPECT_EQ (d.getInfo().containerName, fx::probe (fx::fixture (fixture)).at ("format.format_name"));
    }
}

// MP3 and Windows Media Audio files state a length that counts the encoder's delay and padding; the
// length known at open is what plays, as ffmpeg decodes it, before anything was read.
TEST (MediaDecoder, LengthAtOpenIsWhatPlaysForMp3AndWma)
{
    for (const char* file : { "tone.mp3", "tone_cover.mp3", "tone_22k.mp3", "tone.wma" })
    {
        SCOPED_TRACE (file);
        const auto path = fx::fixture (file);
        MediaDecoder d;
        ASSERT_EQ (d.open (fileSource (path)), MediaDecoder::openOk);
        const auto ref = fx::decodeFloat (path);
        const int64_t played = static_cast<int64_t> (ref.size()) / d.getInfo().outputChannels;
        EXPECT_EQ (d.getInfo().lengthFrames, played);
        EXPECT_EQ (d.getPositionFrames(), 0);
        // Reading starts at the first sample still: the same samples as a decoder fresh from open.
        const auto ours = readAll (d, 4096);
        ASSERT_EQ (ours.size(), ref.size());
        EXPECT_GE (fx::snrDb (ref.data(), ours.data(), ref.size()), 90.0);
    }
}

namespace
{
// An ID3v2.3 tag of `frames` TXXX frames ("k<i>" = "v"), its frame bytes only.
std::string id3WithTextFrames (int frames)
{
    std::string body;
    for (int i = 0; i < frames; ++i)
    {
        const std::string content = std::string (1, '\0') + "k" + std::to_string (i) + std::string (1, '\0') + "v";
        const auto n = static_cast<uint32_t> (content.size());
        body += "TXXX";
        body += { char (n >> 24), char (n >> 16), char (n >> 8), char (n), 0, 0 };
        body += content;
    }
    const auto size = static_cast<uint32_t> (body.size());
    std::string tag = { 'I', 'D', '3', 3, 0, 0, char ((size >> 21) & 0x7F), char ((size >> 14) & 0x7F), char ((size >> 7) & 0x7F),
                        char (size & 0x7F) };
    return tag + body;
}
} // namespace

// A song whose tag holds 200,000 frames (3.9 MB, made here) opens at once, its tag passed over, and
// plays what ffmpeg decodes from the same audio without the tag; a tag of real size is still read.
// Before, the tag reader spent minutes on such a file, and the start waited on it.
TEST (MediaDecoder, ATagOfMoreFramesThanAnyRealOneIsPassedOverAndTheAudioPlays)
{
    const auto dir = plektra::test::freshDir ("media-many-frames");
    const auto plain = dir / "plain.mp3";
    ASSERT_EQ (plektra::test::runProgram ({ "ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                            "sine=frequency=440:sample_rate=44100:duration=2", "-ac", "2", "-c:a", "libmp3lame",
                                            "-write_id3v2", "0", "-write_xing", "0", plain.string() }),
               0)
        << "ffmpeg missing (scripts/deps.sh)";
    std::ifstream in (plain, std::ios::binary);
    const std::string audio ((std::istreambuf_iterator<char> (in)), {});
    std::vector<float> expected;
    {
        MediaDecoder d;
        ASSERT_EQ (d.open (fileSource (plain)), MediaDecoder::openOk);
        expected = readAll (d);
    }
    ASSERT_GT (expected.size(), 100000u);

    for (const int frames : { 200000, 50 })
    {
        SCOPED_TRACE (frames);
        const auto tagged = dir / ("tagged_" + std::to_string (frames) + ".mp3");
        const auto tag = id3WithTextFrames (frames);
        std::ofstream (tagged, std::ios::binary | std::ios::trunc) << tag << audio;
        if (frames == 200000)
        {
            ASSERT_GT (tag.size(), 3800000u);
        }
        MediaDecoder d;
        ASSERT_EQ (d.open (fileSource (tagged)), MediaDecoder::openOk);
        EXPECT_EQ (d.getInfo().containerName, "mp3");
        EXPECT_EQ (readAll (d), expected);
        EXPECT_EQ (d.getTag ("k1"), frames == 50 ? "v" : "") << "a tag of real size is read, one beyond any is not";
        // A seek lands in the audio, not in the tag passed over.
        ASSERT_TRUE (d.seek (44100));
        float left[512], right[512];
        float* planes[] = { left, right };
        ASSERT_EQ (d.readFloat (planes, 512), 512);
        for (int i = 0; i < 512; i += 97)
            EXPECT_EQ (left[i], expected[static_cast<size_t> (2 * (44100 + i))]) << i;
    }
}

// A FLAC header before gigabytes of zeros made FFmpeg's frame search read the whole file (a sparse
// 8 GB file held a song's opening for over 20 s): a header with no frame after it is refused at
// once, and so is one frame header with nothing after it. Real files, tagged in front or followed
// by zeros after their last frame, still open; each answer comes within a second or two.
TEST (MediaDecoder, AFlacHeaderWithoutFramesIsRefusedAtOnceAndRealFilesStillOpen)
{
    const auto dir = plektra::test::freshDir ("media-flac-frames");
    std::ifstream in (fx::fixture ("tone.flac"), std::ios::binary);
    const std::string real ((std::istreambuf_iterator<char> (in)), {});
    ASSERT_EQ (real.substr (0, 4), "fLaC");
    // The metadata blocks end where the first frame begins.
    size_t metadataEnd = 4;
    for (bool last = false; ! last && metadataEnd + 4 <= real.size();)
    {
        const auto* h = reinterpret_cast<const unsigned char*> (real.data() + metadataEnd);
        last = (h[0] & 0x80) != 0;
        metadataEnd += 4 + (size_t (h[1]) << 16 | size_t (h[2]) << 8 | h[3]);
    }
    ASSERT_LT (metadataEnd + 2, real.size());
    ASSERT_EQ (static_cast<unsigned char> (real[metadataEnd]), 0xFF);
    const std::string tag = { 'I', 'D', '3', 3, 0, 0, 0, 0, 0, 10, 'T', 'I', 'T', '2', 0, 0, 0, 0, 0, 0 };

    constexpr std::uintmax_t eightGigabytes = std::uintmax_t (8) << 30;
    const struct
    {
        const char* name;
        std::string bytes;
        std::uintmax_t sparseSize; // 0: the file is as written
        FlacFrames frames;
        int opens;
    } rows[] = {
        { "real", real, 0, FlacFrames::found, MediaDecoder::openOk },
        { "tagged in front", tag + real, 0, FlacFrames::found, MediaDecoder::openOk },
        { "zeros after the last frame", real, eightGigabytes, FlacFrames::found, MediaDecoder::openOk },
        { "header before zeros", real.substr (0, metadataEnd), eightGigabytes, FlacFrames::missing, MediaDecoder::openNoFlacFrames },
        { "tagged header before zeros", tag + real.substr (0, metadataEnd), eightGigabytes, FlacFrames::missing,
          MediaDecoder::openNoFlacFrames },
        { "one frame header before zeros", real.substr (0, metadataEnd + 64), eightGigabytes, FlacFrames::missing,
          MediaDecoder::openNoFlacFrames },
        { "header alone", real.substr (0, metadataEnd), 0, FlacFrames::missing, MediaDecoder::openNoFlacFrames },
        { "metadata cut short", real.substr (0, 20), 0, FlacFrames::missing, MediaDecoder::openNoFlacFrames },
    };
    int index = 0;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto path = dir / ("shape" + std::to_string (index++) + ".flac");
        std::ofstream (path, std::ios::binary | std::ios::trunc) << row.bytes;
        if (row.sparseSize != 0)
            std::filesystem::resize_file (path, row.sparseSize);
        {
            FileByteSource source (path.string());
            EXPECT_EQ (findFlacFrames (source), row.frames);
        }
        MediaDecoder d;
        const auto began = std::chrono::steady_clock::now();
        EXPECT_EQ (d.open (fileSource (path)), row.opens);
        EXPECT_LT (std::chrono::duration<double> (std::chrono::steady_clock::now() - began).count(), 2.0);
        EXPECT_EQ (d.isOpen(), row.opens == MediaDecoder::openOk);
        if (d.isOpen())
        {
            EXPECT_EQ (d.getInfo().codecName, "flac");
        }
        std::filesystem::remove (path);
    }
    // What is no FLAC stream is left to the other demuxers.
    FileByteSource mp3 (fx::fixture ("tone.mp3").string());
    EXPECT_EQ (findFlacFrames (mp3), FlacFrames::notFlac);
}

// MPEG audio and ADTS find their way by an index of the packets read so far, which a bounded run of
// reads cuts short: a seek deep into a long stream still lands on ffmpeg's own samples there.
TEST (MediaDecoder, ASeekDeepIntoALongMpegStreamLandsOnItsSamples)
{
    const auto dir = plektra::test::freshDir ("media-long-seek");
    struct Row
    {
        const char* name;
        std::vector<std::string> args;
    };
    const Row rows[] = {
        { "long.mp3", { "-c:a", "libmp3lame", "-b:a", "64k" } },
        { "long.aac", { "-c:a", "aac", "-b:a", "64k", "-f", "adts" } },
    };
    constexpr int rate = 44100, block = 2048;
    for (const Row& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto path = dir / row.name;
        std::vector<std::string> argv = { "ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                          "anoisesrc=d=240:c=pink:r=44100:a=0.3:seed=3" };
        argv.insert (argv.end(), row.args.begin(), row.args.end());
        argv.push_back (path.string());
        ASSERT_EQ (plektra::test::runProgram (argv), 0) << "ffmpeg missing (scripts/deps.sh)";
        MediaDecoder d;
        ASSERT_EQ (d.open (fileSource (path)), MediaDecoder::openOk);
        for (const int64_t target : { int64_t (230) * rate, int64_t (120) * rate + 77, int64_t (239) * rate })
        {
            SCOPED_TRACE (target);
            std::string ref;
            ASSERT_EQ (plektra::test::runProgram ({ "ffmpeg", "-nostdin", "-v", "error", "-i", path.string(), "-af",
                                                    "atrim=start_sample=" + std::to_string (target) + ":end_sample=" + std::to_string (target + block),
                                                    "-f", "f32le", "-" },
                                                  &ref),
                       0);
            ASSERT_EQ (ref.size(), size_t (block) * sizeof (float));
            ASSERT_TRUE (d.seek (target));
            EXPECT_EQ (d.getPositionFrames(), target);
            std::vector<float> got (block);
            float* ptrs[] = { got.data() };
            ASSERT_EQ (d.readFloat (ptrs, block), block);
            EXPECT_GE (fx::snrDb (reinterpret_cast<const float*> (ref.data()), got.data(), block), 90.0);
        }
    }
    std::error_code ec;
    std::filesystem::remove_all (dir, ec);
}

namespace
{
// A file whose reads tell how far into it the decoder has read.
class FurthestRead : public MediaByteSource
{
public:
    FurthestRead (const std::filesystem::path& p, int64_t& furthestByte) : file (p.string()), furthest (furthestByte) {}
    int64_t read (uint8_t* dst, int64_t count) override
    {
        const int64_t n = file.read (dst, count);
        if (n > 0)
            furthest = std::max (furthest, at += n);
        return n;
    }
    int64_t seekTo (int64_t position) override { return at = file.seekTo (position); }
    int64_t size() override { return file.size(); }

private:
    FileByteSource file;
    int64_t& furthest;
    int64_t at = 0;
};
} // namespace

// The read gate's bounds are the decoder's options: behind a song followed by zeros the demuxer reads
// as far as the bound it was given, the program's where none is given, and the song plays whole. The
// bound counts from the last audio that decoded, and a parser that holds a frame back until it finds
// the next one (FLAC's) decodes the song's last frame only once the gate has cut its search: past
// the file's audio the reads may then go on for one bound more (and the I/O buffer's 64 kB).
TEST (MediaDecoder, TheDemuxerReadsPastTheAudioAsFarAsItsBoundsLetIt)
{
    const auto dir = plektra::test::freshDir ("media-gate");
    constexpr int64_t ioBuffer = 64 << 10;
    const MediaDecoder::ReadBounds program;
    struct Row
    {
        const char* file;
        int64_t MediaDecoder::ReadBounds::*bound; // the one that ends the reading past this song's audio
        int64_t value;                            // 0: the program's
    };
    const Row rows[] = {
        { "tone.flac", &MediaDecoder::ReadBounds::pastAudio, 512 << 10 },
        { "tone.flac", &MediaDecoder::ReadBounds::pastAudio, 0 },
        { "tone.mp3", &MediaDecoder::ReadBounds::pastSyncedFrames, 96 << 10 },
        { "tone.mp3", &MediaDecoder::ReadBounds::pastSyncedFrames, 0 },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE (std::string (row.file) + ", " + std::to_string (row.value));
        MediaDecoder::Options options;
        if (row.value > 0)
            options.reads.*row.bound = row.value;
        const int64_t bound = options.reads.*row.bound;
        ASSERT_EQ (bound, row.value > 0 ? row.value : program.*row.bound);

        MediaDecoder whole;
        ASSERT_EQ (whole.open (fileSource (fx::fixture (row.file))), MediaDecoder::openOk);
        const auto song = readAll (whole);
        const auto path = dir / row.file;
        std::filesystem::copy_file (fx::fixture (row.file), path, std::filesystem::copy_options::overwrite_existing);
        const auto songBytes = static_cast<int64_t> (std::filesystem::file_size (path));
        std::filesystem::resize_file (path, songBytes + 3 * program.pastAudio); // sparse zeros

        int64_t furthest = 0;
        MediaDecoder d;
        ASSERT_EQ (d.open (std::make_unique<FurthestRead> (path, furthest), options), MediaDecoder::openOk);
        // The MP3 decoder takes the encoder's padding off the last frame only where the file ends:
        // behind it, zeros, it plays that frame's padding too.
        const auto played = readAll (d);
        ASSERT_GE (played.size(), song.size());
        EXPECT_LE (played.size(), song.size() + 2 * 1152);
        EXPECT_TRUE (std::equal (song.begin(), song.end(), played.begin()));
        EXPECT_GE (furthest - songBytes, bound - ioBuffer);
        EXPECT_LE (furthest - songBytes, 2 * bound + ioBuffer);
    }
    std::error_code ec;
    std::filesystem::remove_all (dir, ec);
}
