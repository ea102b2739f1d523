/*
 * Rips image-file and fake discs through CPKCDRipJob and checks the written files, reported
 * events, per-track results and library entries against what the disc held. Each test registers
 * its drive before it builds a Rip, because the Rip's constructor lists the disc at once. Job and
 * test share one CPKCDTrackList, so ticks are changed between listing and run. Entering the
 * library is a separate step, made after the list is set to Finished.
 */
#include "common/import/CPKCDRipJob.h"

#include "ImportTestSupport.h"
#include "marlow_juce/common/CMBXApplicationFolders.h"
#include "tests/platform/cd/CdImageFixture.h"

#include <gtest/gtest.h>

using plektra::cd::CdDrive;
using plektra::cd::FakeDisc;
using State = CPKCDTrackList::ImportState;

namespace
{
using Drives = cdtest::RegisteredDrives;

struct Rip
{
    CPKCDTrackList list;
    // Works on the list above, so it is declared after it: members are built in order and
    // destroyed in reverse.
    CPKCDRipJob job { list };
    std::vector<std::string> events;

    Rip()
    {
        job.pauseAfterTrackMs = 0;
        job.pauseAfterProgressMs = 0;
        job.waitForRoomMs = 1;
        // Format 0 gives .wav files and 1 gives .aif. Each new Rip puts it back to 0, so a test
        // that wants AIFF sets it after building its Rip.
        if (auto* prefs = CPKPreferences::instance())
            prefs->setIntValue ("Recording", "Settings", "Format", 0);
        list.setImportState (State::DiscReady);
        EXPECT_TRUE (list.refreshTrackList());
    }

    // Logs a rip as strings such as "start 1", "100" and "end", in the order the job reports them.
    // The log is never cleared, so a second run on the same Rip adds to it.
    void run (std::function<bool()> shouldExit = {})
    {
        job.prepareRipping();
        list.setImportState (State::Importing);
        CPKCDRipJob::Events e;
        e.shouldExit = std::move (shouldExit);
        e.trackStarted = [this] (int t) { events.push_back ("start " + std::to_string (t)); };
        e.progressChanged = [this] (int p) { events.push_back (std::to_string (p)); };
        e.trackEnded = [this] { events.push_back ("end"); };
        job.run (e);
    }
};

// Asks soxi for one property (-c channels, -r rate, -b bits, -s samples per channel); the trim
// takes off the line end so the answer compares as plain text.
std::string soxi (const juce::File& f, const char* option)
{
    std::string out;
    EXPECT_EQ (plektra::test::runProgram ({ "soxi", option, f.getFullPathName().toStdString() }, &out), 0);
    return juce::String (out).trim().toStdString();
}
} // namespace

TEST (CPKCDRipJob, RippedTracksEqualTheirSourceSamplesAndEnterTheLibraryWithTheirRows)
{
    Drives scope;
    importtest::Program program;
    const auto dir = plektra::test::freshDir ("rip-image");
    // The tracks lie one after another: track 1 covers sectors 0 to 69, track 2 70 to 74, track 3
    // 75 to 164. A sector holds 588 stereo frames, so track 3 must give 90 * 588 = 52920 samples
    // per channel.
    const auto image = cdtest::makeImage (dir, { { true, 70 }, { true, 5 }, { true, 90 } });
    CdDrive::registerImageDrive ("I: image", image.cue.string());
    program.prefs->setIntValue ("Recording", "Settings", "Format", 0);

    Rip rip;
    rip.list.checkedTracks = { true, false, true };
    rip.run();
    EXPECT_FALSE (rip.job.wasStopped());
    EXPECT_EQ (rip.job.libraryEntryCountdown, 10);
    EXPECT_FALSE (rip.list.trackListBuilt);
    ASSERT_EQ (rip.events.front(), "start 1");
    EXPECT_EQ (std::count (rip.events.begin(), rip.events.end(), "end"), 2);
    // Track 2 is not ticked and reports nothing, so the two events before "start 3" are track 1's
    // last progress and its "end".
    const auto start3 = std::find (rip.events.begin(), rip.events.end(), "start 3");
    ASSERT_NE (start3, rip.events.end());
    EXPECT_EQ (*(start3 - 2), "100") << "a track's progress ends with 100";

    const juce::File folder (rip.job.getFolderPath());
    EXPECT_EQ (folder.getFileName(), "My Ripping CD 1");
    const auto track1 = folder.getChildFile ("Track 1.wav");
    const auto track3 = folder.getChildFile ("Track 3.wav");
    ASSERT_TRUE (track1.existsAsFile());
    ASSERT_TRUE (track3.existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("Track 2.wav").exists());
    EXPECT_EQ (soxi (track3, "-c"), "2");
    EXPECT_EQ (soxi (track3, "-r"), "44100");
    EXPECT_EQ (soxi (track3, "-b"), "16");
    EXPECT_EQ (soxi (track3, "-s"), std::to_string (90 * 588));

    // numpy: the WAV's samples are the track's bytes of the .bin.
    const std::string script = R"(
import sys, wave, numpy as np
w = wave.open(sys.argv[1]); pcm = np.frombuffer(w.readframes(w.getnframes()), dtype='<i2')
src = np.fromfile(sys.argv[2], dtype='<i2')[int(sys.argv[3]) * 1176:int(sys.argv[4]) * 1176]
# The recorders' smallest value is -32767 (their float conversion): -32768 is the one sample allowed to differ.
src = np.maximum(src, -32767)
print('equal' if pcm.shape == src.shape and np.array_equal(pcm, src) else 'differ %d %d %d' % (pcm.size, src.size, np.count_nonzero(pcm != src)))
)";
    // The end sector is exclusive. A sector is 1176 values of 16 bits (588 frames, two channels),
    // so track 3 is compared with values 88200 to 194039 of the .bin.
    for (const auto& [file, first, end] : { std::tuple { track1, 0, 70 }, std::tuple { track3, 75, 165 } })
    {
        std::string out;
        ASSERT_EQ (plektra::test::runProgram ({ PLEKTRA_PYTHON, "-c", script, file.getFullPathName().toStdString(), image.bin.string(),
                                                std::to_string (first), std::to_string (end) },
                                              &out),
                   0);
        EXPECT_EQ (juce::String (out).trim().toStdString(), "equal") << file.getFileName();
    }

    const auto row3 = *rip.list.data.getChildElement (2);
    rip.list.setImportState (State::Finished);
    rip.job.enterRippedTracks();
    const auto& results = rip.job.getResults();
    // Only ticked tracks get a result, so index 1 is track 3 here, not track 2.
    ASSERT_EQ (results.size(), 2u);
    EXPECT_TRUE (results[1].entered);
    EXPECT_TRUE (rip.job.describeOutcome().isEmpty());
    auto* music = program.library->findMasterLibrary ("Music", nullptr);
    ASSERT_NE (music, nullptr);
    CPKLibData* entered = nullptr;
    for (auto* e : music->children)
        if (e->getXml()->getStringAttribute ("Path") == track3.getFullPathName())
            entered = e;
    ASSERT_NE (entered, nullptr);
    EXPECT_EQ (entered->getXml()->getStringAttribute ("Name"), row3.getStringAttribute ("Name"));
    EXPECT_EQ (entered->getXml()->getStringAttribute ("Artist"), "-");
    // 90 sectors at 75 a second last 1.2 s; the row's text drops the fraction and the library
    // takes its seconds from that text.
    EXPECT_DOUBLE_EQ (entered->getXml()->getDoubleAttribute ("Time"), 1.0) << "\"0:01\" as seconds";
    EXPECT_TRUE (entered->getXml()->hasAttribute ("DateModified"));

    // A second rip of the same disc goes to the next folder, in AIFF.
    program.prefs->setIntValue ("Recording", "Settings", "Format", 1);
    rip.list.setImportState (State::DiscReady);
    ASSERT_TRUE (rip.list.refreshTrackList());
    rip.list.checkedTracks = { false, true, false };
    rip.run();
    EXPECT_EQ (juce::File (rip.job.getFolderPath()).getFileName(), "My Ripping CD 2");
    EXPECT_TRUE (juce::File (rip.job.getFolderPath()).getChildFile ("Track 2.aif").existsAsFile());
}

TEST (CPKCDRipJob, DamagedOrInterruptedTracksKeepTheirFilesButAreNotEntered)
{
    Drives scope;
    importtest::Program program;
    auto disc = cdtest::registerFakeDisc ("F: fake", { { true, 30 }, { true, 30 }, { true, 30 } });
    // The tracks start at sectors 0, 30 and 60, so bad sector 40 hits track 2 alone and the
    // removal at 75 comes halfway through track 3. Track 1 stays sound.
    disc->addBadSector (40);
    disc->removeAtSector (75);
    Rip rip;
    rip.run();
    // Bound before the tracks are entered but read again afterwards: the entered flags below show
    // only because this refers to the job's own results.
    const auto& results = rip.job.getResults();
    ASSERT_EQ (results.size(), 3u);
    EXPECT_TRUE (results[0].isSound());
    EXPECT_EQ (results[1].failedSectors, 1);
    EXPECT_TRUE (results[2].discRemoved);
    rip.list.setImportState (State::Finished);
    rip.job.enterRippedTracks();
    EXPECT_TRUE (results[0].entered);
    EXPECT_FALSE (results[1].entered);
    EXPECT_FALSE (results[2].entered);
    for (const auto& r : results)
        EXPECT_TRUE (juce::File (r.path).existsAsFile()) << r.path;
    const auto outcome = rip.job.describeOutcome();
    EXPECT_TRUE (outcome.contains ("Track 2.wav: 1 sectors could not be read")) << outcome;
    EXPECT_TRUE (outcome.contains ("Track 3.wav: the disc was taken out")) << outcome;
    EXPECT_FALSE (outcome.contains ("Track 1.wav"));
}

TEST (CPKCDRipJob, AStoppedRipNamesTheFilesThatRemainAndEntersNothing)
{
    Drives scope;
    importtest::Program program;
    cdtest::registerFakeDisc ("F: fake", { { true, 200 }, { true, 200 } });
    Rip rip;
    int blocks = 0;
    // Answers true on the third call only and false again after it, so the job has to act on the
    // first true it gets.
    rip.run ([&] { return ++blocks == 3; });
    EXPECT_TRUE (rip.job.wasStopped());
    EXPECT_EQ (rip.job.libraryEntryCountdown, 0);
    const auto outcome = rip.job.describeOutcome();
    EXPECT_TRUE (outcome.contains ("Track 1.wav (incomplete)")) << outcome;
    EXPECT_TRUE (juce::File (rip.job.getFolderPath()).getChildFile ("Track 1.wav").existsAsFile());
}

TEST (CPKCDRipJob, NoTickedTrackMakesNoFolder)
{
    Drives scope;
    importtest::Program program;
    auto disc = cdtest::registerFakeDisc ("F: fake", { { true, 20 } });
    Rip rip;
    rip.list.deselectAllTracks();
    // Other rips may have left folders here, so the test compares the count before and after
    // instead of expecting none.
    const juce::File rippings (getMyRippingsFolder (false));
    const int before = rippings.getNumberOfChildFiles (juce::File::findDirectories);
    rip.run();
    EXPECT_TRUE (rip.job.getFolderPath().isEmpty());
    EXPECT_EQ (rippings.getNumberOfChildFiles (juce::File::findDirectories), before);
    EXPECT_EQ (disc->getSectorsRead(), 0);
}
