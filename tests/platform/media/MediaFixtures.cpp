/*
 * Makes short test audio files on demand and reads them back for comparison. A caller asks for a
 * fixture by name; its recipe is turned into an ffmpeg or sox command, and the result is kept in
 * the build tree for later runs. The decoders then run ffmpeg on a file and return its first audio
 * stream as raw samples, while the probe flattens ffprobe's output into a small map of properties
 * and tags. The signal-to-noise function works on two such float buffers. Tool failures are
 * reported as gtest expectations, so these functions belong inside a running test.
 */
#include "tests/platform/media/MediaFixtures.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <sstream>
#include <unistd.h>

namespace plektra::test::media
{
namespace fs = std::filesystem;

namespace
{
// The bar separates the channels, so left and right carry different tones and a swapped or
// duplicated channel shows up. The amplitudes sum to at most 0.65 on the left and 0.5 on the
// right, which leaves headroom against clipping. The highest tone, 7000 Hz, still fits below the
// 11025 Hz limit of the 22050 Hz recipes.
const char* const signal =
    "aevalsrc=0.45*sin(2*PI*440*t)+0.2*sin(2*PI*3150*t)*sin(2*PI*0.7*t)|0.4*sin(2*PI*660*t+1)+0.1*sin(2*PI*7000*t)"
    ":s=44100:d=3.5";

std::vector<std::string> tagArgs()
{
    std::vector<std::string> a;
    for (const auto& [k, v] : fixtureTags())
    {
        a.push_back ("-metadata");
        a.push_back (k + "=" + v);
    }
    return a;
}

// Returns the ffmpeg arguments between the global options and the output path. Order matters:
// inputs come first, because ffmpeg applies the options after the last input to the output. An
// unknown name records a test failure and yields an empty list.
std::vector<std::string> recipe (const std::string& name)
{
    std::vector<std::string> in = { "-f", "lavfi", "-i", signal };
    // Takes its first list by value, so the shared input list and the cover list stay unchanged.
    auto cat = [] (std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    };
    // This becomes input 1, which is why recipes using it map 0:a and 1:v explicitly. The frame
    // limit follows the input, so it acts on the output and keeps a single picture.
    const std::vector<std::string> cover = { "-f", "lavfi", "-i", "color=c=red:s=64x64:d=1", "-frames:v", "1" };
    if (name == "tone.mp3")
        return cat (cat (in, tagArgs()), { "-c:a", "libmp3lame", "-b:a", "192k" });
    if (name == "tone_cover.mp3")
        return cat (cat (cat (in, cover), tagArgs()),
                    { "-map", "0:a", "-map", "1:v", "-c:a", "libmp3lame", "-b:a", "128k", "-c:v", "png",
                      "-disposition:v", "attached_pic", "-id3v2_version", "3" });
    if (name == "tone_22k.mp3")
        return cat (in, { "-ar", "22050", "-c:a", "libmp3lame", "-b:a", "64k" });
    if (name == "tone.m4a")
        return cat (cat (in, tagArgs()), { "-c:a", "aac", "-aac_pns", "0", "-b:a", "192k" });
    if (name == "tone_cover.m4a")
        return cat (cat (cat (in, cover), tagArgs()), { "-map", "0:a", "-map", "1:v", "-c:a", "aac", "-aac_pns", "0", "-b:a", "128k",
                                                        "-c:v", "png", "-disposition:v", "attached_pic" });
    if (name == "tone_alac.m4a")
        return cat (cat (in, tagArgs()), { "-c:a", "alac", "-sample_fmt", "s16p" });
    if (name == "tone_6ch.m4a")
        return cat (in, { "-af", "pan=5.1|c0=c0|c1=c1|c2=c0|c3=c1|c4=c0|c5=c1", "-c:a", "aac", "-b:a", "256k" });
    if (name == "tone_6ch.flac")
        return cat (in, { "-af", "pan=5.1|c0=c0|c1=c1|c2=c0|c3=c1|c4=c0|c5=c1", "-c:a", "flac" });
    if (name == "tone.wma")
        // A Windows Media file names its year "WM/Year"; ffmpeg's "date" would be an attribute of that name.
        return cat (cat (in, tagArgs()), { "-metadata", "date=", "-metadata", "WM/Year=" + fixtureTags().at ("date"),
                                           "-metadata", "WM/TrackNumber=7", "-metadata", "composer=Tëst Cömposer",
                                           "-metadata", "album_artist=Fixture Band", "-metadata", "WM/BeatsPerMinute=96",
                                           "-c:a", "wmav2", "-b:a", "128k" });
    if (name == "tone.flac")
        return cat (cat (in, tagArgs()), { "-c:a", "flac", "-sample_fmt", "s16" });
    if (name == "tone_22k.flac")
        return cat (in, { "-ar", "22050", "-c:a", "flac", "-sample_fmt", "s16" });
    if (name == "tone.ogg")
        return cat (cat (in, tagArgs()), { "-c:a", "libvorbis", "-q:a", "6" });
    if (name == "tone.opus")
        return cat (cat (in, tagArgs()), { "-c:a", "libopus", "-b:a", "160k" });
    if (name == "tone_video.mp4")
        return cat (cat (in, { "-f", "lavfi", "-i", "testsrc=s=64x48:d=3.5" }),
                    { "-map", "0:a", "-map", "1:v", "-c:a", "aac", "-c:v", "mpeg4" });
    if (name == "tone_mp3.wav")
        return cat (in, { "-c:a", "libmp3lame", "-b:a", "128k", "-f", "wav" });
    ADD_FAILURE() << "no recipe for " << name;
    return {};
}
} // namespace

// Returns the cached file if it is new enough, otherwise builds it under a temporary name and
// moves it into place.
fs::path fixture (const std::string& name)
{
    const fs::path dir = plektra::test::binaryDir() / "test-fixtures" / "media";
    const fs::path target = dir / name;
    // A fixture made before its recipe last changed is made again.
    std::error_code ec;
    // If the source file's time cannot be read, ec is set and an existing fixture is accepted as
    // it is.
    const auto recipesTime = fs::last_write_time (plektra::test::sourceDir() / "tests/platform/media/MediaFixtures.cpp", ec);
    if (fs::exists (target) && (ec || fs::last_write_time (target) >= recipesTime))
        return target;
    fs::create_directories (dir);
    const fs::path ext = target.extension();
    // The process id keeps test processes running in parallel from writing the same temporary
    // file. It sits in the target's directory so that the rename stays within one file system and
    // readers never see a half-written target. The name still ends in the real extension, from
    // which sox picks its output format.
    const fs::path temp = dir / (".tmp-" + std::to_string (::getpid()) + "-" + name);
    int rc = 0;
    if (name == "tone_24.wav")
    {
        rc = plektra::test::runProgram ({ "sox", "-n", "-r", "44100", "-b", "24", "-c", "2", temp.string(), "synth",
                                          "3.5", "sine", "440", "sine", "660", "gain", "-3" });
    }
    else
    {
        std::vector<std::string> argv = { "ffmpeg", "-nostdin", "-v", "error", "-y" };
        const auto r = recipe (name);
        argv.insert (argv.end(), r.begin(), r.end());
        // The temporary name hides the extension, so the container is named explicitly.
        static const std::map<std::string, std::string> muxers = {
            { ".mp3", "mp3" }, { ".m4a", "ipod" }, { ".mp4", "mp4" }, { ".wma", "asf" },
            { ".flac", "flac" }, { ".ogg", "ogg" }, { ".opus", "opus" }, { ".wav", "wav" }
        };
        // This one recipe already names its container, since it puts an MP3 stream inside a WAV
        // file.
        if (name != "tone_mp3.wav")
        {
            argv.push_back ("-f");
            const bool plainMp4 = name == "tone_cover.m4a" || name == "tone_video.mp4";
            argv.push_back (plainMp4 ? "mp4" : muxers.at (ext.string()));
        }
        argv.push_back (temp.string());
        rc = plektra::test::runProgram (argv);
    }
    EXPECT_EQ (rc, 0) << "making " << name << " failed (are ffmpeg and sox installed? scripts/deps.sh)";
    // Replaces an older fixture of the same name, and throws if the temporary file was never
    // written.
    fs::rename (temp, target);
    return target;
}

namespace
{
// Decodes to standard output and returns the bytes captured there. A rate or channel count of zero
// keeps the file's own value. Mapping 0:a:0 leaves out cover art and video streams.
std::string decodeRaw (const fs::path& p, const std::string& format, const std::string& codec, int rate, int channels)
{
    std::vector<std::string> argv = { "ffmpeg", "-nostdin", "-v", "error", "-i", p.string(), "-map", "0:a:0" };
    if (rate > 0)
    {
        argv.push_back ("-ar");
        argv.push_back (std::to_string (rate));
    }
    if (channels > 0)
    {
        argv.push_back ("-ac");
        argv.push_back (std::to_string (channels));
    }
    argv.insert (argv.end(), { "-c:a", codec, "-f", format, "-" });
    std::string out;
    EXPECT_EQ (plektra::test::runProgram (argv, &out), 0) << "ffmpeg could not decode " << p;
    return out;
}
} // namespace

// Samples are interleaved by channel. For example, 3.5 seconds of 44100 Hz stereo is 154350
// frames, or 308700 floats. The copy assumes a little-endian host, matching f32le.
std::vector<float> decodeFloat (const fs::path& p, int rate, int channels)
{
    const std::string raw = decodeRaw (p, "f32le", "pcm_f32le", rate, channels);
    std::vector<float> v (raw.size() / 4);
    std::memcpy (v.data(), raw.data(), v.size() * 4);
    return v;
}

// Rate and channels stay as in the file, so nothing is resampled or mixed. Narrower samples are
// scaled up to 32 bits: a 16-bit value of 1 arrives as 65536.
std::vector<int32_t> decodeInt (const fs::path& p)
{
    const std::string raw = decodeRaw (p, "s32le", "pcm_s32le", 0, 0);
    std::vector<int32_t> v (raw.size() / 4);
    std::memcpy (v.data(), raw.data(), v.size() * 4);
    return v;
}

std::map<std::string, std::string> probe (const fs::path& p)
{
    std::string out;
    EXPECT_EQ (plektra::test::runProgram ({ "ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                                            "stream=codec_name,channels,sample_rate,bit_rate,duration:stream_tags:"
                                            "format=format_name,duration,bit_rate:format_tags",
                                            "-of", "flat", p.string() },
                                          &out),
               0);
    std::map<std::string, std::string> m;
    std::istringstream lines (out);
    for (std::string line; std::getline (lines, line);)
    {
        // Splits at the first equals sign, so a value may itself contain more of them.
        const auto eq = line.find ('=');
        if (eq == std::string::npos)
            continue;
        std::string key = line.substr (0, eq);
        std::string value = line.substr (eq + 1);
        // Strips only the outer quotes; escapes inside the value stay as ffprobe printed them.
        if (value.size() >= 2 && value.front() == '"')
            value = value.substr (1, value.size() - 2);
        std::transform (key.begin(), key.end(), key.begin(), [] (unsigned char c) { return std::tolower (c); });
        // flat: streams.stream.0.sample_rate, format.tags.title, streams.stream.0.tags.title
        std::string shortKey;
        // The tags prefix must be tested before the general stream prefix, which matches it too
        // and would give "stream.tags.title" instead of "tag.title". Each substr offset is the
        // length of the prefix just matched.
        if (key.rfind ("streams.stream.0.tags.", 0) == 0)
            shortKey = "tag." + key.substr (22);
        else if (key.rfind ("streams.stream.0.", 0) == 0)
            shortKey = "stream." + key.substr (17);
        else if (key.rfind ("format.tags.", 0) == 0)
            shortKey = "tag." + key.substr (12);
        else if (key.rfind ("format.", 0) == 0)
            shortKey = "format." + key.substr (7);
        // Stream and file tags share the "tag." names, and the first one wins. ffprobe prints
        // streams before the format section, so a stream's title takes precedence over the
        // container's.
        if (! shortKey.empty() && ! m.count (shortKey))
            m[shortKey] = value;
    }
    return m;
}

// Both buffers must hold at least count floats and be aligned sample for sample, since even a
// small delay counts as noise. An error of one thousandth of the reference throughout gives a
// power ratio of 1000000, hence 60 dB.
double snrDb (const float* reference, const float* test, size_t count)
{
    double signal = 0, noise = 0;
    for (size_t i = 0; i < count; ++i)
    {
        signal += double (reference[i]) * reference[i];
        const double d = double (reference[i]) - test[i];
        noise += d * d;
    }
    // Identical buffers, or a count of zero, would divide by zero; 300 stands for a perfect match
    // and stays finite for threshold checks.
    if (noise == 0)
        return 300.0;
    return 10.0 * std::log10 (signal / noise);
}
} // namespace plektra::test::media
