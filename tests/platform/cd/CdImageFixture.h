#pragma once

#include "platform/cd/CdDrive.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// Audio CD images for tests: each audio track's PCM made by sox (a tone per track, 16-bit
// little-endian stereo at 44.1 kHz, a whole number of sectors), data tracks a fixed pattern, all in
// one .bin with a cue sheet. The samples are kept so that reads can be compared with them.
namespace cdtest
{
namespace fs = std::filesystem;
constexpr int sectorBytes = 2352;
constexpr int framesPerSector = 588;

struct Track
{
    bool audio = true;
    int sectors = 0;
};

struct Image
{
    fs::path cue;
    fs::path bin;
    std::vector<int64_t> startSectors; // per track, then the end
    std::vector<int16_t> samples;      // the whole .bin as interleaved 16-bit values
};

inline std::vector<char> readFile (const fs::path& p)
{
    std::ifstream in (p, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

inline Image makeImage (const fs::path& dir, const std::vector<Track>& tracks, const std::string& stem = "disc")
{
    Image image;
    image.cue = dir / (stem + ".cue");
    image.bin = dir / (stem + ".bin");
    std::ofstream bin (image.bin, std::ios::binary);
    std::ofstream cue (image.cue);
    cue << "FILE \"" << stem << ".bin\" BINARY\n";
    int64_t sector = 0;
    for (size_t t = 0; t < tracks.size(); ++t)
    {
        image.startSectors.push_back (sector);
        char line[96];
        std::snprintf (line, sizeof (line), "  TRACK %02d %s\n    INDEX 01 %02d:%02d:%02d\n", int (t + 1), tracks[t].audio ? "AUDIO" : "MODE1/2352",
                       int (sector / 75 / 60), int (sector / 75 % 60), int (sector % 75));
        cue << line;
        std::vector<char> bytes;
        if (tracks[t].audio)
        {
            const auto raw = dir / ("track" + std::to_string (t) + ".raw");
            const auto frames = std::to_string (int64_t (tracks[t].sectors) * framesPerSector) + "s";
            const auto freq = std::to_string (220 * (t + 1)) + "-" + std::to_string (330 * (t + 1));
            // The rate and channels go before "-n" too: sox makes the tone at the input's rate.
            EXPECT_EQ (plektra::test::runProgram ({ "sox", "-r", "44100", "-c", "2", "-n", "-b", "16", "-e", "signed", "-L", "-t", "raw",
                                                    raw.string(), "synth", frames, "sine", freq, "sine", "100", "vol", "0.7" }),
                       0);
            bytes = readFile (raw);
            fs::remove (raw);
        }
        else
            bytes.assign (size_t (tracks[t].sectors) * sectorBytes, char (0x5a));
        EXPECT_EQ (bytes.size(), size_t (tracks[t].sectors) * sectorBytes);
        bytes.resize (size_t (tracks[t].sectors) * sectorBytes);
        bin.write (bytes.data(), std::streamsize (bytes.size()));
        const auto* s = reinterpret_cast<const int16_t*> (bytes.data());
        image.samples.insert (image.samples.end(), s, s + bytes.size() / 2);
        sector += tracks[t].sectors;
    }
    image.startSectors.push_back (sector);
    return image;
}

// cuetools' view of the sheet: the track break points in seconds (every track after the first).
inline std::vector<std::string> cueBreakpoints (const fs::path& cue)
{
    std::string out;
    EXPECT_EQ (plektra::test::runProgram ({ "cuebreakpoints", cue.string() }, &out), 0);
    std::vector<std::string> points;
    std::istringstream lines (out);
    for (std::string l; std::getline (lines, l);)
        if (! l.empty())
            points.push_back (l);
    return points;
}

// cd-info's table of contents: LSN per track and the lead-out.
inline std::vector<int64_t> cdInfoStarts (const fs::path& cue)
{
    std::string out;
    EXPECT_EQ (plektra::test::runProgram ({ "cd-info", "--no-device-info", "--no-cddb", "--no-analyze", "--cue-file", cue.string() }, &out), 0);
    std::vector<int64_t> starts;
    const std::regex line (R"(^\s*(\d+): \S+\s+(\d+) (audio|data|leadout))");
    std::istringstream lines (out);
    for (std::string l; std::getline (lines, l);)
    {
        std::smatch m;
        if (std::regex_search (l, m, line))
            starts.push_back (std::stoll (m[2]));
    }
    return starts;
}

// Drives registered by a test are gone when its scope ends.
struct RegisteredDrives
{
    ~RegisteredDrives() { plektra::cd::CdDrive::clearRegisteredDrives(); }
};

// A fake disc in a registered drive; the test keeps it to take the disc out or spoil sectors.
inline std::shared_ptr<plektra::cd::FakeDisc> registerFakeDisc (const std::string& name, std::vector<plektra::cd::FakeDisc::Track> tracks)
{
    auto disc = std::make_shared<plektra::cd::FakeDisc> (std::move (tracks));
    plektra::cd::CdDrive::registerDrive (name, [disc] { return disc; });
    return disc;
}

// "m:ss.ff" (frames of 1/75 s) as cuebreakpoints writes it.
inline std::string msf (int64_t sector)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%d:%02d.%02d", int (sector / 75 / 60), int (sector / 75 % 60), int (sector % 75));
    return text;
}
} // namespace cdtest
