/*
 * Checks CD drives and the disc watcher against two kinds of disc: cue and bin images written to a
 * fresh directory, and FakeDisc objects that a test holds on to so it can spoil a sector or take
 * the disc out. Image results are compared with cd-info, cuebreakpoints and the samples that were
 * written. Reads and track starts count stereo frames, 588 to a sector, so a buffer needs two
 * int16_t values per frame. Registered drives sit in a list shared through CdDrive's static
 * functions, so the tests that register drives clear it at their end.
 */
#include "platform/cd/CdDiscWatcher.h"
#include "platform/cd/CdDrive.h"

#include "tests/platform/cd/CdImageFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>

using plektra::cd::CdDiscWatcher;
using plektra::cd::CdDrive;
using plektra::cd::FakeDisc;

TEST (CdDrive, ImageTableOfContentsAgreesWithCdInfoAndCuebreakpoints)
{
    const auto dir = plektra::test::freshDir ("cd-toc");
    const auto image = cdtest::makeImage (dir, { { true, 100 }, { true, 125 }, { true, 75 } });
    CdDrive drive;
    ASSERT_TRUE (drive.open (image.cue.string()));
    ASSERT_EQ (drive.getNumTracks(), 3);
    const auto starts = cdtest::cdInfoStarts (image.cue);
    // cd-info lists the lead-out as well, so three tracks give four starts.
    ASSERT_EQ (starts.size(), 4u);
    // Index 3 is one past the last track and gives the lead-out: 100 + 125 + 75 = 300 sectors, or
    // frame 176400.
    for (int i = 0; i <= 3; ++i)
    {
        EXPECT_EQ (drive.getTrackStartFrame (i), starts[size_t (i)] * 588) << i;
        EXPECT_EQ (drive.getTrackStartFrame (i), image.startSectors[size_t (i)] * 588) << i;
    }
    // The first track has no break point. Sector 100 is one second and 25 sectors, "0:01.25", and
    // sector 225 is "0:03.00".
    EXPECT_EQ (cdtest::cueBreakpoints (image.cue), (std::vector<std::string> { cdtest::msf (100), cdtest::msf (225) }));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (drive.isTrackAudio (i));
    EXPECT_TRUE (drive.isDiscPresent());
    EXPECT_FALSE (drive.eject()) << "an image has no tray";
}

TEST (CdDrive, ParanoiaReadsOfAnImageEqualTheSoxSamples)
{
    const auto dir = plektra::test::freshDir ("cd-read");
    const auto image = cdtest::makeImage (dir, { { true, 40 }, { true, 23 } });
    CdDrive drive;
    ASSERT_TRUE (drive.open (image.cue.string()));
    const int frames = 63 * 588;
    std::vector<int16_t> got (size_t (frames) * 2);
    // Unaligned pieces, a step back and on again: the sector cache and the paranoia seek agree.
    ASSERT_EQ (drive.read (0, 1000, got.data()), 1000);
    // Frame 1000 lies 412 frames into sector 1, so this read starts in mid-sector. The buffer
    // offset is 2000 because 1000 frames hold 2000 values.
    ASSERT_EQ (drive.read (1000, frames - 1000, got.data() + 2000), frames - 1000);
    EXPECT_EQ (got, image.samples);
    std::vector<int16_t> again (2 * 300);
    // Frame 5887 is 7 frames into sector 10, and the 300 frames end inside that same sector.
    ASSERT_EQ (drive.read (588 * 10 + 7, 300, again.data()), 300);
    EXPECT_TRUE (std::equal (again.begin(), again.end(), image.samples.begin() + (588 * 10 + 7) * 2));
    EXPECT_EQ (drive.getFailedSectors(), 0);
}

// An image's samples come back in the byte order its cue sheet gives ("BINARY" little-endian,
// "MOTOROLA" big-endian), also when the music gives no hint of it: bytes like uniform noise, where
// guessing from the music swapped every sample.
TEST (CdDrive, ImageSamplesFollowTheCueSheetsByteOrderWhateverTheMusic)
{
    const auto dir = plektra::test::freshDir ("cd-byte-order");
    constexpr int sectors = 40;
    std::vector<int16_t> samples (size_t (sectors) * 588 * 2);
    std::mt19937 random (6); // a seed whose noise fooled the guess
    for (auto& s : samples)
        s = static_cast<int16_t> (random());
    for (const std::string type : { "BINARY", "MOTOROLA" })
    {
        SCOPED_TRACE (type);
        const auto bin = dir / (type + ".bin"), cue = dir / (type + ".cue");
        {
            // The enclosing block closes this stream before a drive opens the image, so no samples
            // are left in its buffer.
            std::ofstream out (bin, std::ios::binary);
            for (int16_t s : samples)
            {
                // Taken as unsigned so that the shift brings in no sign bits: -2 becomes 0xFFFE,
                // stored low byte first as FE FF.
                const auto u = static_cast<uint16_t> (s);
                const char bytes[] = { char (u & 0xff), char (u >> 8) };
                const char swapped[] = { bytes[1], bytes[0] };
                out.write (type == "BINARY" ? bytes : swapped, 2);
            }
            std::ofstream (cue) << "FILE \"" << type << ".bin\" " << type << "\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
        }
        // Both ways of reading have to apply the sheet's byte order.
        for (bool verified : { true, false })
        {
            CdDrive drive;
            ASSERT_TRUE (drive.open (cue.string(), verified));
            std::vector<int16_t> got (samples.size());
            ASSERT_EQ (drive.read (0, sectors * 588, got.data()), sectors * 588);
            EXPECT_EQ (got, samples) << (verified ? "through paranoia" : "plain reads");
            EXPECT_EQ (drive.getFailedSectors(), 0);
        }
    }
}

TEST (CdDrive, FakeDiscFailuresAreSilenceAndCountedAndRemovalEndsPresence)
{
    auto disc = std::make_shared<FakeDisc> (std::vector<FakeDisc::Track> { { true, 30 } });
    disc->addBadSector (4);
    CdDrive drive;
    ASSERT_TRUE (drive.open (disc, "fake"));
    std::vector<int16_t> got (30 * 588 * 2);
    // A bad sector does not shorten the read: the full count comes back and the failure shows in
    // getFailedSectors.
    ASSERT_EQ (drive.read (0, 10 * 588, got.data()), 10 * 588);
    EXPECT_EQ (drive.getFailedSectors(), 1);
    for (int i = 4 * 588; i < 5 * 588; ++i)
        ASSERT_EQ (got[size_t (i) * 2], 0) << "never the neighbour's samples";
    // The first frame after the bad sector, right channel: the silence must stop exactly at the
    // sector's end.
    EXPECT_EQ (got[size_t (5 * 588) * 2 + 1], FakeDisc::sampleAt (5 * 588, 1));

    disc->removeAtSector (20);
    ASSERT_EQ (drive.read (10 * 588, 20 * 588, got.data()), 20 * 588);
    // The count runs on across reads: 1 from the bad sector plus 10 from this read.
    EXPECT_EQ (drive.getFailedSectors(), 11) << "sectors 20 to 29 after the removal";
    EXPECT_FALSE (drive.isDiscPresent());
    // The buffer now begins at sector 10, so sector 25 is found 15 sectors in, at value 17640.
    EXPECT_EQ (got[size_t (25 * 588 - 10 * 588) * 2], 0);
}

TEST (CdDrive, RegisteredDrivesAreListedInOrderAndOpenByName)
{
    const auto dir = plektra::test::freshDir ("cd-registry");
    const auto image = cdtest::makeImage (dir, { { true, 10 } });
    CdDrive::registerImageDrive ("E: image", image.cue.string());
    auto disc = std::make_shared<FakeDisc> (std::vector<FakeDisc::Track> { { true, 5 }, { false, 5 } });
    CdDrive::registerDrive ("D: fake", [disc] { return disc; });
    // An opener that returns null stands for a drive with no disc in it.
    CdDrive::registerDrive ("F: empty", [] { return std::shared_ptr<plektra::cd::CdSource>(); });
    const auto names = CdDrive::listDrives();
    ASSERT_GE (names.size(), 3u);
    // The last three names are compared, which leaves room for others ahead of them. The order is
    // that of registration, not of the alphabet.
    EXPECT_EQ (std::vector<std::string> (names.end() - 3, names.end()), (std::vector<std::string> { "E: image", "D: fake", "F: empty" }));

    CdDrive drive;
    EXPECT_TRUE (drive.open ("E: image"));
    EXPECT_EQ (drive.getTrackStartFrame (1), 10 * 588) << "the lead-out";
    // The same object goes from one drive to the next with no close in between.
    EXPECT_TRUE (drive.open ("D: fake"));
    EXPECT_FALSE (drive.isTrackAudio (1));
    EXPECT_TRUE (drive.eject());
    EXPECT_FALSE (drive.isDiscPresent());
    EXPECT_FALSE (drive.open ("F: empty")) << "no disc in the drive";
    CdDrive::clearRegisteredDrives();
}

TEST (CdDiscWatcher, ReportsDiscsGoingInAndOutFromItsOwnThread)
{
    auto disc = std::make_shared<FakeDisc> (std::vector<FakeDisc::Track> { { true, 5 } });
    // Atomic because the opener may run on the watcher's thread while the test changes the value.
    std::atomic<bool> inserted { false };
    CdDrive::registerDrive ("W: watched", [disc, &inserted] { return inserted ? disc : nullptr; });
    std::mutex lock;
    std::vector<bool> seen;
    std::thread::id callbackThread;
    {
        // The callback and the opener refer to locals declared above, so the watcher lives in an
        // inner block and is destroyed before them.
        CdDiscWatcher watcher (
            [&] (const std::vector<CdDiscWatcher::DriveState>& states) {
                std::lock_guard<std::mutex> g (lock);
                callbackThread = std::this_thread::get_id();
                for (const auto& s : states)
                    if (s.name == "W: watched")
                        seen.push_back (s.discPresent);
            },
            5);
        auto waitFor = [&] (size_t n) {
            return plektra::test::waitUntil ([&] {
                std::lock_guard<std::mutex> g (lock);
                return seen.size() >= n;
            });
        };
        // The empty state must be reported before the disc goes in, or the expected first false
        // could be missed. The later waits keep the other changes apart in the same way.
        ASSERT_TRUE (waitFor (1));
        inserted = true;
        ASSERT_TRUE (waitFor (2));
        inserted = false;
        ASSERT_TRUE (waitFor (3));
    }
    std::lock_guard<std::mutex> g (lock);
    // The waits ask for at least three reports, so any further ones are left out of the
    // comparison.
    EXPECT_EQ (std::vector<bool> (seen.begin(), seen.begin() + 3), (std::vector<bool> { false, true, false }));
    EXPECT_NE (callbackThread, std::this_thread::get_id());
    CdDrive::clearRegisteredDrives();
}

// Sheets that are no sheet or name a missing file fail to open, and the process goes on (libcdio's
// own error handler would end it). cdrdao sheets are not taken as images.
TEST (CdDrive, BrokenSheetsFailWithoutEndingTheProcess)
{
    const auto dir = plektra::test::freshDir ("cd-sheets");
    const auto image = cdtest::makeImage (dir, { { true, 40 }, { true, 25 } });
    // Converted from a working image, so disc.toc is refused for its format and not for missing
    // audio.
    ASSERT_EQ (plektra::test::runProgram ({ "cueconvert", "-i", "cue", "-o", "toc", image.cue.string(), (dir / "disc.toc").string() }), 0);
    std::ofstream (dir / "notes.cue") << "no cue sheet here\n";
    // A well-formed sheet whose .bin is never written.
    std::ofstream (dir / "orphan.cue") << "FILE \"missing.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
    for (const char* name : { "notes.cue", "orphan.cue", "absent.cue", "disc.toc" })
    {
        CdDrive drive;
        EXPECT_FALSE (drive.open ((dir / name).string())) << name;
        EXPECT_FALSE (drive.isOpen()) << name;
    }
    // The test creates none of these paths, so the answer has to come from the name, with the
    // extension's case ignored.
    EXPECT_TRUE (plektra::cd::isImagePath ("/x/Disc.CUE"));
    EXPECT_FALSE (plektra::cd::isImagePath ("/x/disc.toc"));
    EXPECT_FALSE (plektra::cd::isImagePath ("/x/disc.bin"));
}
