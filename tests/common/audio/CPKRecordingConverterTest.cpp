/*
 * Converts generated raw recordings to WAVE, AIFF and WMA, records one WMA take live, and has sox,
 * ffmpeg and ffprobe read the results. PCM output must decode to the same samples as sox's own
 * conversion, while lossy WMA is judged by its correlation with the source. The tests for
 * cancelled, failed and refused conversions look at what stays on disk. A converter asked to
 * delete its source does so only when it is destroyed, so tests of that end its life before they
 * look for the source.
 */
#include "common/audio/CPKAudioRecorder.h"
#include "common/audio/CPKRecordingConverter.h"
#include "common/audio/CPKWMAAudioRecorder.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <csignal>
#include <fstream>
#include <random>
#include <sys/resource.h>

namespace fs = std::filesystem;

namespace
{
// A raw recording: music-like stereo 16-bit frames (two tones and a little noise).
std::vector<int16_t> makeRaw (const fs::path& p, int64_t frames)
{
    // Two samples per frame, left then right. With zero frames the vector is empty, but the file
    // is still created, with no bytes in it.
    std::vector<int16_t> v (static_cast<size_t> (frames * 2));
    // The fixed seed repeats the same noise on every run, so a failure can be reproduced.
    std::mt19937 rng (11);
    std::uniform_int_distribution<int> noise (-300, 300);
    for (int64_t i = 0; i < frames; ++i)
    {
        // The peak is 12000 + 300 = 12300, far inside the 16-bit range, so the cast cannot
        // overflow. Each channel draws its own noise.
        v[i * 2] = static_cast<int16_t> (12000 * std::sin (2 * M_PI * 440 * i / 44100.0) + noise (rng));
        v[i * 2 + 1] = static_cast<int16_t> (9000 * std::sin (2 * M_PI * 660 * i / 44100.0) + noise (rng));
    }
    // Samples go out in the machine's own byte order, which sox also assumes for raw input when no
    // order is given. The stream closes on return, so the file is complete for the caller.
    std::ofstream f (p, std::ios::binary);
    f.write (reinterpret_cast<const char*> (v.data()), static_cast<std::streamsize> (v.size() * 2));
    return v;
}

// A file that cannot be opened reads as an empty string, so comparing with known contents also
// catches a missing file.
std::string readAll (const fs::path& p)
{
    std::ifstream f (p, std::ios::binary);
    return std::string (std::istreambuf_iterator<char> (f), {});
}

// The file decoded by sox into raw signed 16-bit stereo.
std::string soxRaw (const fs::path& p)
{
    std::string out;
    // EXPECT and not ASSERT, because ASSERT can only be used in a function returning void. After a
    // failed run the caller still gets whatever was output.
    EXPECT_EQ (plektra::test::runProgram ({ "sox", p.string(), "-t", "raw", "-e", "signed", "-b", "16", "-c", "2", "-" }, &out), 0);
    return out;
}

// Keeps the file's own channel count, so the result is interleaved stereo, as correlation() needs,
// only for a stereo file.
std::vector<float> ffmpegDecode (const fs::path& p)
{
    std::string out;
    EXPECT_EQ (plektra::test::runProgram ({ "ffmpeg", "-nostdin", "-v", "error", "-i", p.string(), "-f", "f32le", "-c:a",
                                            "pcm_f32le", "-" },
                                          &out),
               0);
    std::vector<float> v (out.size() / 4);
    std::memcpy (v.data(), out.data(), v.size() * 4);
    return v;
}

// Correlation of one channel of decoded audio with the source, best over small codec delays, the
// first and last codec frames left out.
double correlation (const std::vector<int16_t>& src, const std::vector<float>& dec, int channel)
{
    double best = -1;
    const size_t frames = src.size() / 2, decFrames = dec.size() / 2;
    // The decoded audio may start up to 399 frames late; each lag is tried and the best match
    // counts.
    for (size_t lag = 0; lag < 400; ++lag)
    {
        double ab = 0, aa = 0, bb = 0;
        // The source must be longer than 4096 frames, because the subtraction is unsigned and
        // would wrap. The callers pass 88977 and 88064 frames.
        for (size_t i = 4096; i + lag < decFrames && i < frames - 4096; ++i)
        {
            const double a = src[i * 2 + channel], b = dec[(i + lag) * 2 + channel];
            ab += a * b;
            aa += a * a;
            bb += b * b;
        }
        // Dividing by both energies cancels the scale, so 16-bit integers compare directly with
        // floats near 1. The tiny term avoids 0/0 when nothing overlaps; an empty decode then
        // scores 0 and fails the 0.99 limit.
        best = std::max (best, ab / std::sqrt (aa * bb + 1e-30));
    }
    return best;
}
} // namespace

TEST (CPKRecordingConverter, WavAndAiffEqualSoxsReadingOfTheRawFile)
{
    const auto dir = plektra::test::freshDir ("conv-pcm");
    struct Row
    {
        const char* word;
        const char* ext;
        int64_t frames;
    };
    // Conversion runs in chunks of 32768 frames: the rows cover whole chunks, a last chunk of 1234
    // frames, and an empty recording.
    for (const Row row : { Row{ "WAVE", ".wav", 3 * 32768 }, Row{ "AIFF", ".aif", 2 * 32768 + 1234 }, Row{ "WAVE", ".wav", 0 } })
    {
        SCOPED_TRACE (std::string (row.word) + " " + std::to_string (row.frames));
        const auto src = dir / "rec.pcm";
        makeRaw (src, row.frames);
        const auto dst = dir / (std::string ("out") + row.ext);
        const auto reference = dir / (std::string ("ref") + row.ext);
        ASSERT_EQ (plektra::test::runProgram ({ "sox", "-t", "raw", "-r", "44100", "-e", "signed", "-b", "16", "-c", "2",
                                                src.string(), reference.string() }),
                   0);
        {
            // The inner block destroys the converter before the checks that follow it.
            auto conv = createRecordingConverter (row.word, src.string(), dst.string(), nullptr, true);
            ASSERT_NE (conv, nullptr);
            // Starts at a value no progress report should have, so a callback that never ran
            // cannot pass for a finished one.
            double last = -1;
            EXPECT_EQ (conv->convert ({}, [&] (double p) { last = p; }), CPKAudioFileConverter::Outcome::completed);
            if (row.frames > 0)
            {
                EXPECT_EQ (last, 1.0);
            }
            EXPECT_EQ (conv->getFramesConverted(), row.frames);
            EXPECT_TRUE (fs::exists (src)) << "the source stays while the converter exists";
        }
        EXPECT_FALSE (fs::exists (src)) << "a completed conversion deletes the source when asked";
        // Compares decoded samples and not file bytes, since two valid headers may differ.
        EXPECT_EQ (soxRaw (dst), soxRaw (reference));
        std::string rate;
        plektra::test::runProgram ({ "soxi", "-r", dst.string() }, &rate);
        EXPECT_EQ (rate, "44100\n");
    }
}

TEST (CPKRecordingConverter, WmaAtEveryBitRateCorrelatesWithTheSource)
{
    const auto dir = plektra::test::freshDir ("conv-wma");
    for (const int kbits : { 64, 128, 320 })
    {
        SCOPED_TRACE (kbits);
        const auto src = dir / "rec.pcm";
        const auto samples = makeRaw (src, 44100 * 2 + 777);
        const auto dst = dir / "out.wma";
        juce::XmlElement settings ("Settings");
        // The setting is in kbit/s while ffprobe reports bit/s, so 128 here must come back as
        // 128000.
        settings.setAttribute ("BitRate", kbits);
        {
            auto conv = createRecordingConverter ("WMA", src.string(), dst.string(), &settings, false);
            ASSERT_NE (conv, nullptr);
            EXPECT_EQ (conv->convert(), CPKAudioFileConverter::Outcome::completed) << conv->getErrorText();
        }
        EXPECT_TRUE (fs::exists (src)) << "deleteSource false keeps the source";
        std::string out;
        plektra::test::runProgram ({ "ffprobe", "-v", "error", "-show_entries", "stream=codec_name,bit_rate", "-of", "csv=p=0", dst.string() }, &out);
        EXPECT_EQ (out, "wmav2," + std::to_string (kbits * 1000) + "\n");
        const auto decoded = ffmpegDecode (dst);
        EXPECT_GE (correlation (samples, decoded, 0), 0.99);
        EXPECT_GE (correlation (samples, decoded, 1), 0.99);
    }
}

TEST (CPKRecordingConverter, CancelKeepsTheSourceAndSaysSo)
{
    const auto dir = plektra::test::freshDir ("conv-cancel");
    const auto src = dir / "rec.pcm";
    makeRaw (src, 5 * 32768);
    const auto before = readAll (src);
    for (const char* word : { "WAVE", "WMA" })
    {
        SCOPED_TRACE (word);
        const auto dst = dir / (std::string ("out.") + word);
        {
            auto conv = createRecordingConverter (word, src.string(), dst.string(), nullptr, true);
            ASSERT_NE (conv, nullptr);
            int chunks = 0;
            // The predicate returns false twice and true on its third call. Two chunks, 65536 of
            // the 163840 frames, are converted by then.
            EXPECT_EQ (conv->convert ([&] { return ++chunks > 2; }), CPKAudioFileConverter::Outcome::cancelled);
            EXPECT_EQ (conv->getFramesConverted(), 2 * 32768);
        }
        // Read after the converter is gone, so a deletion on destruction would show even though
        // deleteSource was true.
        EXPECT_EQ (readAll (src), before);
        EXPECT_TRUE (fs::exists (dst)) << "what was converted is kept, complete";
    }
}

TEST (CPKRecordingConverter, AFullDiskFailsAndKeepsTheSourceAndTheOldDestination)
{
    const auto dir = plektra::test::freshDir ("conv-full");
    const auto src = dir / "rec.pcm";
    makeRaw (src, 4 * 32768); // 512 KiB of audio
    const auto before = readAll (src);
    // A file size limit makes every write past it fail as on a full disk.
    std::signal (SIGXFSZ, SIG_IGN);
    rlimit old{};
    // The limit holds for the whole process, so the old one is kept to be put back.
    getrlimit (RLIMIT_FSIZE, &old);
    for (const char* word : { "WAVE", "AIFF", "WMA" })
    {
        SCOPED_TRACE (word);
        // The extension is just the format word, as in out.WAVE; the word passed to the factory
        // selects the format.
        const auto dst = dir / (std::string ("out.") + word);
        { std::ofstream (dst) << "the last good copy"; }
        auto conv = createRecordingConverter (word, src.string(), dst.string(), nullptr, true);
        ASSERT_NE (conv, nullptr);
        rlimit small = old;
        // Only the soft limit drops, which lets the process raise it again. The PCM formats need
        // 524288 bytes against the 40960 allowed.
        small.rlim_cur = 40 * 1024;
        ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &small), 0);
        // The outcome is stored and checked only after the limit is restored, so that the test's
        // own output is not cut short by it.
        const auto outcome = conv->convert();
        setrlimit (RLIMIT_FSIZE, &old);
        EXPECT_EQ (outcome, CPKAudioFileConverter::Outcome::failed);
        EXPECT_FALSE (conv->getErrorText().isEmpty());
        // Destroying the converter first gives it the chance to delete the source or leave a
        // temporary file behind, which the next checks would catch.
        conv.reset();
        EXPECT_EQ (readAll (src), before);
        EXPECT_EQ (readAll (dst), "the last good copy");
        for (const auto& e : fs::directory_iterator (dir))
            EXPECT_EQ (e.path().filename().string().find (".converting"), std::string::npos);
    }
}

TEST (CPKRecordingConverter, RefusesWhatItCannotConvertAndLeavesTheSourceAlone)
{
    const auto dir = plektra::test::freshDir ("conv-refuse");
    const auto src = dir / "rec.pcm";
    makeRaw (src, 1000);
    // The format word is case-sensitive: "WAVE" is accepted elsewhere, "wave" is not.
    EXPECT_EQ (createRecordingConverter ("wave", src.string(), (dir / "a.wav").string(), nullptr, true), nullptr);
    EXPECT_EQ (createRecordingConverter ("MP3", src.string(), (dir / "a.mp3").string(), nullptr, true), nullptr);
    for (const char* word : { "WAVE", "AIFF", "WMA" })
        EXPECT_EQ (createRecordingConverter (word, src.string(), "/nonexistent-folder/a.out", nullptr, true), nullptr) << word;
    const auto notRaw = dir / "rec.wav";
    // The copy holds the same headerless bytes as rec.pcm, so only its name can be the reason for
    // the refusal.
    fs::copy_file (src, notRaw);
    EXPECT_EQ (createRecordingConverter ("WAVE", notRaw.string(), (dir / "b.wav").string(), nullptr, true), nullptr);
    EXPECT_TRUE (fs::exists (src));
    EXPECT_TRUE (fs::exists (notRaw));
}

TEST (CPKWMAAudioRecorder, RecordsThroughTheFactorysWmaSlot)
{
    const auto dir = plektra::test::freshDir ("rec-wma");
    const auto path = dir / "take.wma";
    auto rec = createAudioRecorder ("WMA", path.string(), 44100.0, 2, 120.0);
    ASSERT_NE (rec, nullptr);
    rec->start();
    constexpr int64_t total = 512 * 172; // about two seconds
    std::vector<int16_t> src (total * 2);
    std::vector<float> l (512), r (512);
    for (int64_t done = 0; done < total; done += 512)
    {
        for (int i = 0; i < 512; ++i)
        {
            const double t = double (done + i) / 44100;
            l[i] = static_cast<float> (0.4 * std::sin (2 * M_PI * 440 * t));
            r[i] = static_cast<float> (0.3 * std::sin (2 * M_PI * 660 * t));
            // The float block and this 16-bit copy hold the same tone; the copy is the reference
            // for the correlation. The peak is 0.4 * 32768, about 13107.
            src[(done + i) * 2] = static_cast<int16_t> (l[i] * 32768);
            src[(done + i) * 2 + 1] = static_cast<int16_t> (r[i] * 32768);
        }
        // Keep well inside the ring, as a real-time producer does.
        ASSERT_TRUE (plektra::test::waitUntil ([&] { return rec->getFramesWritten() >= done - 32768; }));
        // One pointer per channel, not interleaved. The wait above limits the lead: with done at
        // 40960, the writer must have reached frame 8192.
        const float* ch[] = { l.data(), r.data() };
        ASSERT_EQ (rec->pushSamples (ch, 512), 512);
    }
    rec->stop();
    EXPECT_TRUE (rec->getErrorText().isEmpty()) << rec->getErrorText();
    // Holds only after stop(), which has to write out the frames still queued.
    EXPECT_EQ (rec->getFramesWritten(), total);
    rec.reset();
    std::string out;
    plektra::test::runProgram ({ "ffprobe", "-v", "error", "-show_entries", "stream=codec_name,bit_rate", "-of", "csv=p=0", path.string() }, &out);
    // No preference set: index 0, 64 kbit/s.
    EXPECT_EQ (out, "wmav2,64000\n");
    const auto decoded = ffmpegDecode (path);
    EXPECT_GE (correlation (src, decoded, 0), 0.99);
    // Indexes outside the table give 128, not the 64 of index 0; index 6 still gives 320.
    EXPECT_EQ (CPKWMAAudioRecorder::bitRateForIndex (7), 128);
    EXPECT_EQ (CPKWMAAudioRecorder::bitRateForIndex (-1), 128);
    EXPECT_EQ (CPKWMAAudioRecorder::bitRateForIndex (6), 320);
}
