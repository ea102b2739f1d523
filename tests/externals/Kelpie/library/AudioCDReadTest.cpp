/*
 * Checks CD audio reading against disc images whose every sample is known. makeImage writes a
 * BIN/CUE pair and returns the samples it wrote, cdInfoTable asks the cd-info program for the same
 * disc's track table as an independent witness, and writeCda builds the small .cda files that name
 * one track. The tests open these through CAudioCDRead or CCdaFileRead and compare lengths,
 * markers and samples. Positions are in frames, 588 to a sector, and data tracks count towards
 * sector numbers but not towards the playable range.
 */
#include "externals/Kelpie/library/CAudioCDRead.h"
#include "externals/Kelpie/library/CCdaFileRead.h"

#include "tests/platform/cd/CdImageFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
// 588 stereo frames of two 16-bit samples: 588 * 4 bytes.
constexpr int sectorBytes = 2352;

struct Track
{
    bool audio;
    int sectors;
};

// A BIN/CUE image: the tracks one after the other in one .bin, CD-TEXT titles in the .cue. Audio
// sectors hold pseudo-random 16-bit stereo samples; data sectors hold a fixed pattern.
std::vector<int16_t> makeImage (const fs::path& dir, const std::vector<Track>& tracks)
{
    std::vector<int16_t> samples;
    std::ofstream bin (dir / "disc.bin", std::ios::binary);
    std::ofstream cue (dir / "disc.cue");
    cue << "PERFORMER \"Test Band\"\nTITLE \"Test Disc\"\nFILE \"disc.bin\" BINARY\n";
    // The fixed seed gives every run the same samples.
    std::mt19937 rng (5);
    int64_t sector = 0;
    for (size_t t = 0; t < tracks.size(); ++t)
    {
        char number[8];
        std::snprintf (number, sizeof (number), "%02d", int (t + 1));
        const int64_t f = sector;
        char msf[16];
        // Minutes, seconds and sectors from the start of the .bin, at 75 sectors a second: sector
        // 225 becomes 00:03:00.
        std::snprintf (msf, sizeof (msf), "%02d:%02d:%02d", int (f / 75 / 60), int (f / 75 % 60), int (f % 75));
        cue << "  TRACK " << number << (tracks[t].audio ? " AUDIO\n" : " MODE1/2352\n") << "    TITLE \"Track "
            << number << "\"\n    INDEX 01 " << msf << "\n";
        std::vector<int16_t> block (sectorBytes / 2);
        for (int s = 0; s < tracks[t].sectors; ++s)
        {
            for (auto& v : block)
                v = tracks[t].audio ? static_cast<int16_t> (rng()) : int16_t (0x5a5a);
            bin.write (reinterpret_cast<const char*> (block.data()), sectorBytes);
            // Data sectors are kept too, so the left sample of frame n in sector s is at (s * 588
            // + n) * 2 whatever kinds of track come before it.
            samples.insert (samples.end(), block.begin(), block.end());
        }
        sector += tracks[t].sectors;
    }
    return samples;
}

// cd-info's track table: LSN per track and the lead-out.
std::vector<std::pair<int, int64_t>> cdInfoTable (const fs::path& cue)
{
    // Only lines with a number, a time, a sector and one of the three kinds match, so headings
    // drop out. The lead-out matches as well and comes last: a disc of three tracks gives four
    // rows.
    std::string out;
    EXPECT_EQ (plektra::test::runProgram ({ "cd-info", "--no-device-info", "--no-cddb", "--no-analyze", "--cue-file", cue.string() }, &out), 0);
    std::vector<std::pair<int, int64_t>> table;
    std::regex line (R"(^\s*(\d+): \S+\s+(\d+) (audio|data|leadout))");
    std::istringstream lines (out);
    for (std::string l; std::getline (lines, l);)
    {
        std::smatch m;
        if (std::regex_search (l, m, line))
            table.emplace_back (std::stoi (m[1]), std::stoll (m[2]));
    }
    return table;
}

// With fmtSize 24 the file is 44 bytes and the RIFF size of 36 fits it: 4 for the form, 8 for the
// chunk header, 24 for its body. That size is written as 36 for other values of fmtSize too. The
// track number is the second 16-bit field of the body, and zeros fill the rest.
void writeCda (const fs::path& p, const char* form, int fmtSize, int track)
{
    std::vector<uint8_t> v;
    auto put = [&] (uint32_t x, int n) {
        for (int i = 0; i < n; ++i)
            v.push_back (static_cast<uint8_t> (x >> (8 * i)));
    };
    v.insert (v.end(), { 'R', 'I', 'F', 'F' });
    put (36, 4);
    v.insert (v.end(), form, form + 4);
    v.insert (v.end(), { 'f', 'm', 't', ' ' });
    put (static_cast<uint32_t> (fmtSize), 4);
    put (1, 2);
    put (static_cast<uint32_t> (track), 2);
    for (int i = 4; i < fmtSize; ++i)
        v.push_back (0);
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // reader opens it.
    std::ofstream (p, std::ios::binary).write (reinterpret_cast<const char*> (v.data()), static_cast<std::streamsize> (v.size()));
}
} // namespace

// The tracks start at sectors 0, 100 and 225, with the lead-out at 300. CDDB times include the 150
// sectors ahead of the first track, hence (0 + 150) / 75 = 2, then 3 and 5 rounded down, and 450 /
// 75 - 2 = 4 seconds of length.
TEST (CAudioCDRead, ImageTocSamplesAndMarkersAgreeWithCdInfoAndTheBin)
{
    const auto dir = plektra::test::freshDir ("cd-audio");
    const auto samples = makeImage (dir, { { true, 100 }, { true, 125 }, { true, 75 } });
    CAudioCDRead cd;
    ASSERT_EQ (cd.open ((dir / "disc.cue").wstring().c_str()), 0);
    EXPECT_STREQ (cd.getFormatName(), "CDDA");
    const auto table = cdInfoTable (dir / "disc.cue");
    ASSERT_EQ (table.size(), 4u);
    ASSERT_EQ (cd.getNumTracks(), 3);
    // Index 3 is one past the last track and stands for the lead-out.
    for (int i = 0; i <= 3; ++i)
        EXPECT_EQ (cd.getTrackStartFrame (i), table[i].second * 588) << i;
    // Worked CDDB value: start seconds 2, 3, 5 (digit sum 10), 4 s long, 3 tracks.
    EXPECT_EQ (cd.getDiscId(), 0x0A000403u);
    EXPECT_EQ (cd.getLengthFrames(), 300 * 588);
    ASSERT_EQ (cd.getMarker().getCount(), 3);
    EXPECT_DOUBLE_EQ (cd.getMarker().getPosition (1), 100 * 588 / 44100.0);

    // 1000 frames: 588 from the first sector, 412 from the second; then the rest.
    std::vector<int32_t> l (300 * 588 + 10), r (l.size());
    int32_t* ch[] = { l.data(), r.data() };
    ASSERT_EQ (cd.readInt (ch, 1000, 0), 1000u);
    // The last argument is the place in the buffers, while the disc position carries on from the
    // first read. 175410 frames are wanted and 175400 are left, so the count comes back short.
    ASSERT_EQ (cd.readInt (ch, static_cast<uint32_t> (l.size() - 1000), 1000), uint32_t (300 * 588 - 1000));
    for (size_t i = 0; i < 300 * 588; ++i)
    {
        // A 16-bit sample sits in the upper half of the word. The unsigned casts avoid shifting a
        // negative number: -1 becomes 0xFFFF0000.
        ASSERT_EQ (l[i], int32_t (uint32_t (uint16_t (samples[i * 2])) << 16)) << i;
        ASSERT_EQ (r[i], int32_t (uint32_t (uint16_t (samples[i * 2 + 1])) << 16)) << i;
    }
    EXPECT_EQ (l[300 * 588 + 5], 0);

    // One track: markers and range follow it.
    ASSERT_EQ (cd.selectTrack (1), 1);
    EXPECT_EQ (cd.getLengthFrames(), 125 * 588);
    ASSERT_EQ (cd.getMarker().getCount(), 1);
    EXPECT_EQ (cd.getMarker().getPosition (0), 0.0);
    // Tracks count from 0 here, so 3 is out of range and refused.
    EXPECT_EQ (cd.selectTrack (3), 0);
    EXPECT_EQ (cd.getFailedSectors(), 0);
}

TEST (CAudioCDRead, AnUnreadableSectorIsSilenceAndCounted)
{
    const auto dir = plektra::test::freshDir ("cd-fail");
    const auto samples = makeImage (dir, { { true, 20 } });
    CAudioCDRead cd;
    ASSERT_EQ (cd.open ((dir / "disc.cue").wstring().c_str()), 0);
    cd.getDrive()->setFailureInjector ([] (int64_t sector) { return sector == 5; });
    std::vector<float> l (20 * 588), r (l.size());
    float* ch[] = { l.data(), r.data() };
    // The count is still complete: the bad sector takes up its 588 frames, which keeps the later
    // audio in its place, as the check of sector 6 below shows.
    ASSERT_EQ (cd.readFloat (ch, static_cast<uint32_t> (l.size()), 0), uint32_t (l.size()));
    EXPECT_EQ (cd.getFailedSectors(), 1);
    for (int i = 5 * 588; i < 6 * 588; ++i)
        ASSERT_EQ (l[i], 0.0f) << "never the previous sector's samples";
    EXPECT_FLOAT_EQ (l[6 * 588], samples[6 * 588 * 2] / 32768.0f);
    EXPECT_FLOAT_EQ (l[4 * 588 + 7], samples[(4 * 588 + 7) * 2] / 32768.0f);
}

TEST (CAudioCDRead, DataTracksFirstOrLastAreLeftOut)
{
    {
        const auto dir = plektra::test::freshDir ("cd-data-first");
        makeImage (dir, { { false, 50 }, { true, 100 }, { true, 60 } });
        CAudioCDRead cd;
        ASSERT_EQ (cd.open ((dir / "disc.cue").wstring().c_str()), 0);
        EXPECT_EQ (cd.getNumTracks(), 2);
        // The range starts after the 50 data sectors, and the length is that of the two audio
        // tracks alone, 100 + 60.
        EXPECT_EQ (cd.getRangeStartFrames(), 50 * 588);
        EXPECT_EQ (cd.getLengthFrames(), 160 * 588);
    }
    {
        // The image of an Enhanced CD: its audio ends where cd-info puts the data track, with no
        // session gap, and its last track plays whole, to its last sample.
        const auto dir = plektra::test::freshDir ("cd-data-last");
        const auto samples = makeImage (dir, { { true, 6000 }, { true, 6000 }, { false, 30 } });
        const auto table = cdInfoTable (dir / "disc.cue");
        ASSERT_EQ (table.size(), 4u);
        CAudioCDRead cd;
        ASSERT_EQ (cd.open ((dir / "disc.cue").wstring().c_str()), 0);
        EXPECT_EQ (cd.getNumTracks(), 2);
        EXPECT_EQ (cd.getLengthFrames(), table[2].second * 588);
        ASSERT_EQ (cd.selectTrack (1), 1);
        EXPECT_EQ (cd.getLengthFrames(), 6000 * 588);
        const int64_t tail = 1000;
        // Positions count from the start of the selected track, so this is 1000 frames before its
        // end, and the read of 2000 below can deliver only those.
        EXPECT_EQ (cd.setPositionFrames (6000 * 588 - tail), 6000 * 588 - tail);
        std::vector<int32_t> l (2000), r (2000);
        int32_t* ch[] = { l.data(), r.data() };
        ASSERT_EQ (cd.readInt (ch, 2000, 0), uint32_t (tail));
        // The second track ends at sector 12000 of the image, so the expected samples are counted
        // back from there.
        for (int64_t i = 0; i < tail; ++i)
            ASSERT_EQ (l[size_t (i)], int32_t (uint32_t (uint16_t (samples[size_t ((12000 * 588 - tail + i) * 2)])) << 16)) << i;
        EXPECT_EQ (l[size_t (tail)], 0);
    }
    {
        // A pressed Enhanced CD: its table of contents counts the 11,400 sectors between the
        // sessions into the last audio track.
        cdtest::RegisteredDrives scope;
        cdtest::registerFakeDisc ("E: enhanced", { { true, 12000 }, { true, 14000 }, { false, 300 } });
        CAudioCDRead cd;
        ASSERT_EQ (cd.open (L"E"), 0);
        EXPECT_EQ (cd.getNumTracks(), 2);
        // 6703200 is 11400 * 588. The last audio track keeps 14000 - 11400 = 2600 sectors, so
        // 14600 remain in all.
        EXPECT_EQ (cd.getLengthFrames(), 26000 * 588 - 6703200);
    }
}

TEST (CCdaFileRead, OpensItsTrackFromTheDiscInItsFolder)
{
    const auto dir = plektra::test::freshDir ("cda");
    const auto samples = makeImage (dir, { { true, 40 }, { true, 30 }, { true, 20 } });
    struct Row
    {
        const char* form;
        int fmtSize;
        int track;
        int code;
    };
    // Track numbers in a .cda count from 1. Code 4 answers a form other than CDDA; code 3 answers
    // both a format chunk of 16 bytes and a track the disc does not have, here 4 and 0.
    for (const Row row : { Row{ "CDDA", 24, 2, 0 }, Row{ "CDDA", 24, 3, 0 }, Row{ "WAVE", 24, 2, 4 },
                           Row{ "CDDA", 16, 2, 3 }, Row{ "CDDA", 24, 4, 3 }, Row{ "CDDA", 24, 0, 3 } })
    {
        SCOPED_TRACE (std::string (row.form) + " track " + std::to_string (row.track));
        const auto cda = dir / "Track.cda";
        writeCda (cda, row.form, row.fmtSize, row.track);
        CCdaFileRead reader;
        ASSERT_EQ (reader.open (cda.wstring().c_str()), row.code);
        if (row.code != 0)
        {
            EXPECT_FALSE (reader.isOpen());
            continue;
        }
        // Zero although the track lies further into the disc: the reader's range is counted from
        // its own track.
        EXPECT_EQ (reader.getRangeStartFrames(), 0);
        const int sectors = row.track == 2 ? 30 : 20;
        const int firstSector = row.track == 2 ? 40 : 70;
        EXPECT_EQ (reader.getLengthFrames(), sectors * 588);
        std::vector<int32_t> l (100), r (100);
        int32_t* ch[] = { l.data(), r.data() };
        ASSERT_EQ (reader.readInt (ch, 100, 0), 100u);
        EXPECT_EQ (l[0], int32_t (uint32_t (uint16_t (samples[firstSector * 588 * 2])) << 16));
    }
    // A well-formed .cda with no disc image beside it gives code 2, distinct from the codes for a
    // bad file.
    const auto lonely = plektra::test::freshDir ("cda-no-disc") / "Track.cda";
    writeCda (lonely, "CDDA", 24, 1);
    CCdaFileRead reader;
    EXPECT_EQ (reader.open (lonely.wstring().c_str()), 2);
}
