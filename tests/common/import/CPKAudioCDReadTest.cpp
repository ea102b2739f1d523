#include "common/import/CPKAudioCDRead.h"

#include "tests/platform/cd/CdImageFixture.h"

#include <gtest/gtest.h>

using plektra::cd::CdDrive;
using plektra::cd::FakeDisc;

namespace
{
using Drives = cdtest::RegisteredDrives;

const auto registerFake = cdtest::registerFakeDisc;
} // namespace

TEST (CPKAudioCDRead, ImageContentsMarkersAndLengthsFollowTheCueSheet)
{
    // Declared first, so it is destroyed after the reader that uses the registered drives.
    Drives scope;
    const auto dir = plektra::test::freshDir ("cdread-image");
    std::vector<cdtest::Track> tracks;
    // The lengths run from 20 to 53 sectors with no two alike, so a mix-up of tracks shows up in
    // the numbers.
    for (int t = 0; t < 12; ++t)
        tracks.push_back ({ true, 20 + 3 * t });
    const auto image = cdtest::makeImage (dir, tracks);
    CdDrive::registerImageDrive ("Q: image", image.cue.string());
    CPKAudioCDRead cd;
    ASSERT_EQ (cd.open (std::string ("Q")), 0);
    EXPECT_STREQ (cd.getFormatName(), "CDDA");
    ASSERT_EQ (cd.getNumTracks(), 12);
    // Holds one start sector per track and, as its last entry, the end of the disc.
    const auto starts = cdtest::cdInfoStarts (image.cue);
    ASSERT_EQ (cd.getMarker().getCount(), 12);
    EXPECT_EQ (cd.getMarker().getPosition (0), 0.0);
    for (int t = 0; t < 12; ++t)
    {
        EXPECT_EQ (cd.getTrackStart (t), starts[size_t (t)] * 588);
        // Markers are in seconds: a start at sector 20 is frame 11760, or about 0.2667 s. The
        // tolerance is half a millisecond.
        EXPECT_NEAR (cd.getMarker().getPosition (t), double (starts[size_t (t)] * 588) / 44100.0, 0.0005);
    }
    EXPECT_EQ (cd.getLengthFrames(), starts.back() * 588);

    // One track: its samples through readInt in pieces equal the bin; then zeros past the end.
    ASSERT_TRUE (cd.selectTrack (5));
    const int64_t length = (starts[6] - starts[5]) * 588;
    ASSERT_EQ (cd.getLengthFrames(), length);
    ASSERT_EQ (cd.getMarker().getCount(), 1);
    std::vector<int32_t> l (size_t (length) + 100), r (l.size());
    int32_t* ch[] = { l.data(), r.data() };
    ASSERT_EQ (cd.readInt (ch, 100, 0), 100u);
    ASSERT_EQ (cd.readInt (ch, 100, 100), 100u);
    // The buffer is 100 frames longer than the track. Track 5 has 35 sectors, or 20580 frames:
    // after the first 200, this asks for 20480 and gets 20380.
    ASSERT_EQ (cd.readInt (ch, uint32_t (l.size() - 200), 200), uint32_t (length - 200));
    const size_t base = size_t (starts[5] * 588) * 2;
    for (size_t i = 0; i < size_t (length); ++i)
    {
        // A 16-bit sample sits in the upper half of the 32-bit value. The unsigned casts keep the
        // sign from spreading before the shift: -1 becomes 0xFFFF, then 0xFFFF0000, which is
        // -65536.
        ASSERT_EQ (l[i], int32_t (uint32_t (uint16_t (image.samples[base + i * 2])) << 16)) << i;
        ASSERT_EQ (r[i], int32_t (uint32_t (uint16_t (image.samples[base + i * 2 + 1])) << 16)) << i;
    }
    EXPECT_EQ (l.back(), 0);
    EXPECT_FALSE (cd.selectTrack (12));
    EXPECT_FALSE (cd.selectTrack (-1));
    EXPECT_EQ (cd.getLengthFrames(), length) << "a refused track leaves the range";
}

TEST (CPKAudioCDRead, EnhancedCdAudioEndsBeforeTheDataSession)
{
    Drives scope;
    // Audio tracks of 12000 and 14000 sectors, then the data track: its start counts the gap.
    registerFake ("E: enhanced", { { true, 12000 }, { true, 14000 }, { false, 300 } });
    CPKAudioCDRead cd;
    ASSERT_EQ (cd.open (std::string ("E")), 0);
    EXPECT_EQ (cd.getNumTracks(), 2);
    // The gap of 6703200 frames is 11400 sectors, so the audio ends at sector 26000 - 11400 =
    // 14600. Track 1 starts at 12000 and keeps 2600 of its 14000 sectors.
    EXPECT_EQ (cd.getDiscEnd(), 26000 * 588 - 6703200);
    ASSERT_TRUE (cd.selectTrack (1));
    EXPECT_EQ (cd.getLengthFrames(), 14000 * 588 - 6703200);

    // A data track first: track 0 of the reader is the first audio track.
    registerFake ("D: data first", { { false, 50 }, { true, 100 }, { true, 60 } });
    ASSERT_EQ (cd.open (std::string ("D")), 0);
    ASSERT_EQ (cd.getNumTracks(), 2);
    ASSERT_TRUE (cd.selectTrack (0));
    // The range still starts at the disc's own frame 29400, behind the 50 data sectors, although
    // the reader calls this track 0.
    EXPECT_EQ (cd.getRangeStartFrames(), 50 * 588);
    EXPECT_EQ (cd.getLengthFrames(), 100 * 588);

    // An Enhanced CD whose gap is larger than its audio never gives a negative length.
    registerFake ("S: short", { { true, 100 }, { false, 50 } });
    ASSERT_EQ (cd.open (std::string ("S")), 0);
    // 100 sectors less a gap of 11400 would be negative; the length stops at zero.
    EXPECT_EQ (cd.getLengthFrames(), 0);
}

TEST (CPKAudioCDRead, AnImageOfAnEnhancedCdKeepsAllItsAudio)
{
    Drives scope;
    const auto dir = plektra::test::freshDir ("cdread-enhanced-image");
    // Two audio tracks, then a data track, as an image of an Enhanced CD holds them.
    const auto image = cdtest::makeImage (dir, { { true, 300 }, { true, 200 }, { false, 100 } });
    CdDrive::registerImageDrive ("I: image", image.cue.string());
    CPKAudioCDRead cd;
    ASSERT_EQ (cd.open (std::string ("I")), 0);
    ASSERT_EQ (cd.getNumTracks(), 2);
    const auto starts = cdtest::cdInfoStarts (image.cue);
    ASSERT_EQ (starts.size(), 4u);
    // No gap is taken off for an image: the audio ends at sector 300 + 200 = 500.
    EXPECT_EQ (cd.getDiscEnd(), starts[2] * 588) << "the audio ends where the data track begins";
    ASSERT_TRUE (cd.selectTrack (1));
    EXPECT_EQ (cd.getLengthFrames(), 200 * 588);
    // The last sector of the last track reads as the image holds it.
    ASSERT_EQ (cd.setPositionFrames (199 * 588), 199 * 588);
    std::vector<int32_t> l (600), r (600);
    int32_t* ch[] = { l.data(), r.data() };
    // One sector is left of the track, so 588 of the 600 frames are read and the last 12 are
    // zeros. On the disc it is sector 300 + 199 = 499.
    ASSERT_EQ (cd.readInt (ch, 600, 0), 588u);
    const size_t base = size_t (499 * 588) * 2;
    for (size_t i = 0; i < 588; ++i)
    {
        ASSERT_EQ (l[i], int32_t (uint32_t (uint16_t (image.samples[base + i * 2])) << 16)) << i;
        ASSERT_EQ (r[i], int32_t (uint32_t (uint16_t (image.samples[base + i * 2 + 1])) << 16)) << i;
    }
    EXPECT_EQ (l[588], 0);
}

TEST (CPKAudioCDRead, RangesPositionsAndShortReads)
{
    Drives scope;
    registerFake ("R: fake", { { true, 10 }, { true, 10 } });
    CPKAudioCDRead cd;
    EXPECT_EQ (cd.open (std::string ("Z")), 1) << "no drive begins with Z";
    // The format is known without a disc: these hold right after a failed open.
    EXPECT_EQ (cd.getSampleRate(), 44100u);
    EXPECT_EQ (cd.getNumChannels(), 2);
    EXPECT_EQ (cd.getBitsPerSample(), 16);
    ASSERT_EQ (cd.open (std::string ("R")), 0);
    EXPECT_TRUE (cd.isOpen());

    cd.setRange (0, 0);
    EXPECT_EQ (cd.getLengthFrames(), 20 * 588) << "an empty end selects to the end of the audio";
    // An end before the start also means the end of the audio: 11760 - 1000 = 10760 frames. The
    // tracks start at frames 0 and 5880, so one marker remains.
    cd.setRange (1000, 500);
    EXPECT_EQ (cd.getRangeStartFrames(), 1000);
    EXPECT_EQ (cd.getLengthFrames(), 20 * 588 - 1000);
    EXPECT_EQ (cd.getMarker().getCount(), 1) << "only the second track starts inside";

    cd.setRange (100, 1100);
    // Filled with 7, so that the zeros found after the read must have been written by it. The
    // range holds 1000 frames, and its last, index 999, is frame 1099 of the disc.
    std::vector<int32_t> l (8192, 7), r (8192, 7);
    int32_t* ch[] = { l.data(), r.data() };
    EXPECT_EQ (cd.readInt (ch, 8192, 0), 1000u);
    EXPECT_EQ (l[999], int32_t (uint32_t (uint16_t (FakeDisc::sampleAt (1099, 0))) << 16));
    EXPECT_EQ (l[1000], 0);
    EXPECT_EQ (r[8191], 0);

    // Two reads of 100 equal one of 200.
    cd.setPositionFrames (0);
    std::vector<int32_t> a (200), b (200), x (200), y (200);
    int32_t* one[] = { a.data(), b.data() };
    int32_t* two[] = { x.data(), y.data() };
    cd.readInt (one, 200, 0);
    // The read above moved the position, so it goes back to the start before the same frames are
    // read in two pieces.
    cd.setPositionFrames (0);
    cd.readInt (two, 100, 0);
    cd.readInt (two, 100, 100);
    EXPECT_EQ (a, x);
    EXPECT_EQ (b, y);

    // A position past the end is held at the range's length, where a read yields nothing.
    EXPECT_EQ (cd.setPositionFrames (5000), 1000);
    EXPECT_EQ (cd.readInt (ch, 10, 0), 0u);

    std::vector<float> fl (588), fr (588);
    float* fch[] = { fl.data(), fr.data() };
    cd.setPositionFrames (0);
    ASSERT_EQ (cd.readFloat (fch, 588, 0), 588u);
    // Index 3 of a range that starts at 100 is frame 103. Floats are the sample divided by 32768,
    // so 16384 would read as 0.5.
    EXPECT_EQ (fl[3], FakeDisc::sampleAt (103, 0) / 32768.0f);
}

TEST (CPKAudioCDRead, ARemovedDiscClosesAndItsSectorsAreCounted)
{
    Drives scope;
    auto disc = registerFake ("R: fake", { { true, 10 } });
    CPKAudioCDRead cd;
    // The fake drive registered last is also last in the list, whatever drives come before it.
    ASSERT_EQ (cd.openDrive (static_cast<int> (CPKAudioCDRead::getCDDriveNames().size()) - 1), 0);
    disc->removeAtSector (4);
    std::vector<float> l (10 * 588), r (l.size());
    float* ch[] = { l.data(), r.data() };
    // Sectors 0 to 3 are read and 4 to 9 fail, which makes six. The read still reports the full
    // 5880 frames, with silence for the lost ones, and the loss shows in isOpen() and the counter.
    EXPECT_EQ (cd.readFloat (ch, uint32_t (l.size()), 0), uint32_t (l.size()));
    EXPECT_FALSE (cd.isOpen());
    EXPECT_EQ (cd.getFailedSectors(), 6);
    EXPECT_EQ (l[5 * 588], 0.0f);
    // A failed open leaves no tracks of the previous disc behind.
    EXPECT_EQ (cd.openDrive (99), 1);
    EXPECT_EQ (cd.getNumTracks(), 0);
}
