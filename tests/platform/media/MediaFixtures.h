#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// Media files made by ffmpeg (and sox) for the decoder and reader tests, with ffmpeg's own decode and
// ffprobe's description as oracles. Fixtures are made once into the build tree and shared by the test
// processes (each made under a temporary name and renamed, so parallel tests never see half a file).
namespace plektra::test::media
{
struct Fixture
{
    std::string name;      // file name, e.g. "tone.mp3"
    std::vector<std::string> encodeArgs; // ffmpeg arguments after the inputs
    bool withCover = false;
};

// The standard 3.5 s stereo 44.1 kHz signal, encoded by name:
// "tone.mp3", "tone_cover.mp3", "tone.m4a" (AAC), "tone_cover.m4a", "tone_alac.m4a", "tone.wma",
// "tone.flac", "tone.ogg" (Vorbis), "tone.opus", "tone_22k.mp3", "tone_6ch.m4a", "tone_6ch.flac",
// "tone_video.mp4", "tone_24.wav" (sox, 24-bit), "tone_22k.flac", "tone_mp3.wav" (MP3 inside WAV).
std::filesystem::path fixture (const std::string& name);

// ffmpeg's full decode of the audio as interleaved floats, or as 32-bit words (lossless formats), with
// optional output rate and channel count (0 keeps the source's).
std::vector<float> decodeFloat (const std::filesystem::path& p, int rate = 0, int channels = 0);
std::vector<int32_t> decodeInt (const std::filesystem::path& p);

// ffprobe's answers: "stream.<field>" for the first audio stream, "format.<field>" and
// "tag.<lower-case key>" (container tags, then stream tags).
std::map<std::string, std::string> probe (const std::filesystem::path& p);

// Signal to noise ratio in dB of `test` against `reference` (same length).
double snrDb (const float* reference, const float* test, size_t count);

// The tags every tagged fixture carries.
inline const std::map<std::string, std::string>& fixtureTags()
{
    static const std::map<std::string, std::string> tags = {
        { "title", "Tëst Tïtle ☺" }, { "artist", "The Testers" }, { "album", "Fixture Album" },
        { "genre", "Blues" }, { "date", "2019" }
    };
    return tags;
}
} // namespace plektra::test::media
