#include "PlayerTestUtil.h"

#include "common/app/CPKSystemErrorText.h"
#include "common/audio/CPKAudioFileConverter.h"
#include "common/audio/CPKRecordingConverter.h"
#include "common/library/CPKLibData.h"
#include "common/library/CPKLibraryManager.h"
#include "common/player/CPKRecordingNames.h"
#include "common/player/CPKTakeConversion.h"
#include "marlow_juce/common/CMBXApplicationFolders.h"
#include "marlow_juce/common/CMBXResource.h"
#include "tests/support/PostedMessages.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace playertest;

namespace
{
void pushBlocks (CPKAudioPlayerManager& p, int blocks, float value)
{
    std::vector<float> l (512, value), r (512, -value);
    float* ch[] = { l.data(), r.data() };
    for (int i = 0; i < blocks; ++i)
        p.processRecord (ch, 512);
}

// Files a raw take as the first free "My Recording N.wav" in `recordings` by sox, standing in for the
// converter: filed as the new recording, or kept raw when sox failed.
CPKTakeFiling fileWithSox (const juce::File& take, const juce::File& recordings)
{
    const auto target = recordingnames::makeRecordingPath (recordings, "WAVE");
    if (plektra::test::runProgram ({ "sox", "-t", "raw", "-r", "44100", "-e", "signed", "-b", "16", "-c", "2",
                                     take.getFullPathName().toStdString(), target.getFullPathName().toStdString() })
        != 0)
        return CPKTakeFiling::keptRaw ("sox failed");
    take.deleteFile();
    return CPKTakeFiling::filedAs (target);
}

// Runs `work` in a child process, which then waits to be killed with what the work left running
// (never deleted: the kill ends it); the child's process id once the work is done, or -1 when it
// failed (the child is then gone).
pid_t runUntilKilled (const std::function<bool()>& work)
{
    int ready[2];
    if (::pipe (ready) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close (ready[0]);
        const char byte = work() ? 1 : 0;
        [[maybe_unused]] auto written = ::write (ready[1], &byte, 1);
        ::pause();
        ::_exit (0);
    }
    ::close (ready[1]);
    char byte = 0;
    const bool told = child > 0 && ::read (ready[0], &byte, 1) == 1;
    ::close (ready[0]);
    if (child > 0 && ! (told && byte == 1))
    {
        ::kill (child, SIGKILL);
        ::waitpid (child, nullptr, 0);
        return -1;
    }
    return child;
}

int64_t soxiFrames (const juce::File& file)
{
    std::string samples;
    if (plektra::test::runProgram ({ "soxi", "-s", file.getFullPathName().toStdString() }, &samples) != 0)
        return -1;
    return std::stol (samples);
}

// What xmllint, not the program's reader, finds in a library file: the paths of the songs My
// Recordings lists (its entries refer to the masters in All Music by their OriginalID).
juce::StringArray listedInMyRecordings (const juce::File& libraryFile)
{
    juce::StringArray paths;
    const std::string recordings = "//Library[@ID='" + std::string (CPKLibraryManager::myRecordingsId) + "']/Item";
    std::string count;
    if (plektra::test::runProgram ({ "xmllint", "--xpath", "count(" + recordings + ")", libraryFile.getFullPathName().toStdString() }, &count) != 0)
        return paths;
    for (int i = 1; i <= std::stoi (count); ++i)
    {
        std::string path;
        const auto master = "//Item[@ID=string(" + recordings + "[" + std::to_string (i) + "]/@OriginalID)]";
        plektra::test::runProgram ({ "xmllint", "--xpath", "string(" + master + "/@Path)", libraryFile.getFullPathName().toStdString() }, &path);
        paths.add (juce::String (path).trim());
    }
    return paths;
}

// One take through the program's own filer, with a player of the test's.
CPKTakeFiling recordAndFile (int blocks)
{
    auto p = makePlayer();
    p->setTakeFiler (fileTakeAsRecording);
    if (! p->prepareRecording (true))
        return CPKTakeFiling::keptRaw ("not armed");
    p->startRecording();
    pushBlocks (*p, blocks, 0.5f);
    p->stopRecording();
    p->setTakeFiler ({});
    return p->getLastFiling();
}
} // namespace

TEST (CPKRecordingNames, FormatsBitRatesAndFreeNumbers)
{
    EXPECT_EQ ("WAVE", recordingnames::formatWordFor (0));
    EXPECT_EQ ("AIFF", recordingnames::formatWordFor (1));
    for (int f : { -1, 2, 3 })
        EXPECT_EQ ("WMA", recordingnames::formatWordFor (f));
    EXPECT_EQ (".aif", recordingnames::extensionFor ("AIFF"));
    EXPECT_EQ (".pcm", recordingnames::extensionFor ("PCM"));
    EXPECT_EQ (128, recordingnames::bitRateFor (9));
    EXPECT_EQ (320, recordingnames::bitRateFor (6));
    ScratchFolder scratch;
    scratch.folder.getChildFile ("My Recording 2.wav").create();
    EXPECT_EQ ("My Recording 1.wav", recordingnames::makeRecordingPath (scratch.folder, "WAVE").getFileName());
    scratch.folder.getChildFile ("My Recording 1.wav").create();
    EXPECT_EQ ("My Recording 3.wav", recordingnames::makeRecordingPath (scratch.folder, "WAVE").getFileName());

    // A number is taken by a take of any format: the next take never shares a name with one.
    struct Case
    {
        const char* present;
        const char* word;
        const char* next;
    };
    const Case cases[] = {
        { "My Recording 3.wma", "WAVE", "My Recording 4.wav" },
        { "My Recording 4.aif", "WMA", "My Recording 5.wma" },
        { "My Recording 5.wma", "AIFF", "My Recording 6.aif" },
        { "My Recording 6", "WAVE", "My Recording 7.wav" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.present);
        scratch.folder.getChildFile (c.present).create();
        EXPECT_EQ (c.next, recordingnames::makeRecordingPath (scratch.folder, c.word).getFileName());
    }
    // Another name that starts alike is no take of that number.
    scratch.folder.getChildFile ("My Recording 70.wav").create();
    scratch.folder.getChildFile ("My Recording 7 (copy).wav").create();
    EXPECT_EQ ("My Recording 7.wav", recordingnames::makeRecordingPath (scratch.folder, "WAVE").getFileName());
}

// Armed, started, fed, stopped: the raw take lies in the temporary folder and is filed as the
// first free "My Recording N.wav" (here by sox, standing in for the converter), whose length soxi
// reads back. Without a converter the raw take is kept and the report says where.
TEST (CPKAudioPlayerManager, ATakeIsWrittenToTheTemporaryFolderAndFiled)
{
    ScratchFolder scratch;
    TempFolder temp (scratch.folder);
    const auto recordings = scratch.folder.getChildFile ("My Recordings");
    recordings.createDirectory();
    auto p = makePlayer();
    juce::File seenTake;
    p->setTakeFiler ([&] (const juce::File& take) {
        seenTake = take;
        return fileWithSox (take, recordings);
    });
    EXPECT_TRUE (p->prepareRecording (true));
    EXPECT_EQ (1, p->getRecordState());
    EXPECT_TRUE (p->isRecordingWithoutSong());
    pushBlocks (*p, 10, 0.5f); // armed: nothing is taken
    p->startRecording();
    EXPECT_EQ (2, p->getRecordState());
    pushBlocks (*p, 100, 0.5f);
    p->stopRecording();
    EXPECT_EQ (0, p->getRecordState());
    EXPECT_FALSE (p->isRecordingWithoutSong());
    EXPECT_TRUE (seenTake.isAChildOf (scratch.folder)) << seenTake.getFullPathName();
    EXPECT_EQ (".pcm", seenTake.getFileExtension());
    const auto filed = recordings.getChildFile ("My Recording 1.wav");
    ASSERT_TRUE (filed.existsAsFile()) << p->getLastRecordingReport();
    std::string samples;
    ASSERT_EQ (0, plektra::test::runProgram ({ "soxi", "-s", filed.getFullPathName().toStdString() }, &samples));
    EXPECT_EQ (51200, std::stol (samples));

    p->setTakeFiler ({});
    p->prepareRecording (false);
    p->startRecording();
    pushBlocks (*p, 4, 0.25f);
    p->stopRecording();
    EXPECT_TRUE (p->getLastRecordingReport().contains ("kept at")) << p->getLastRecordingReport();
    EXPECT_FALSE (recordings.getChildFile ("My Recording 2.wav").exists());
}

// At a 48 kHz device the take is still 44.1 kHz: one second of blocks gives one second of take.
TEST (CPKAudioPlayerManager, ATakeAtAnotherDeviceRateIsConvertedTo44100)
{
    ScratchFolder scratch;
    TempFolder temp (scratch.folder);
    auto p = makePlayer();
    p->setDeviceSampleRate (48000.0);
    int64_t takeFrames = -1;
    p->setTakeFiler ([&] (const juce::File& take) {
        takeFrames = take.getSize() / 4;
        return CPKTakeFiling::filedAs (take);
    });
    ASSERT_TRUE (p->prepareRecording (true));
    p->startRecording();
    std::vector<float> l (480, 0.5f), r (480, -0.5f);
    float* ch[] = { l.data(), r.data() };
    for (int i = 0; i < 100; ++i)
        p->processRecord (ch, 480);
    p->stopRecording();
    EXPECT_NEAR (44100, takeFrames, 40);
}

// The audio thread pushes blocks while the message thread arms, starts and stops takes: a recorder
// is never used while it is stopped or deleted (ThreadSanitizer shows the hand-over).
TEST (CPKAudioPlayerManager, RecordingStopsWhileBlocksArrive)
{
    ScratchFolder scratch;
    TempFolder temp (scratch.folder);
    auto p = makePlayer();
    p->setTakeFiler ([] (const juce::File& take) {
        take.deleteFile();
        return CPKTakeFiling::filedAs (take);
    });
    std::atomic<bool> running { true };
    std::thread audio ([&] {
        while (running.load())
            pushBlocks (*p, 1, 0.1f);
    });
    for (int round = 0; round < 20; ++round)
    {
        p->prepareRecording (true);
        p->startRecording();
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
        p->stopRecording();
    }
    running.store (false);
    audio.join();
    EXPECT_EQ (0, p->getRecordState());
}

// A take armed with a song ends with it (AutoRecStop): the stop is the message thread's, and while a
// busy one has not come to it, the final mix the audio thread goes on handing over is not taken.
TEST (CPKAudioPlayerManager, ATakeEndingWithItsSongTakesNothingWhileItsStopWaits)
{
    ScratchFolder scratch;
    TempFolder temp (scratch.folder);
    const auto song = scratch.folder.getChildFile ("song.wav");
    const auto x = tone (440.0, 1.0);
    writeFloatWav (song, x, x);
    juce::MessageManager::getInstance();
    auto p = makePlayer();
    int64_t takeFrames = -1;
    p->setTakeFiler ([&] (const juce::File& take) {
        takeFrames = take.getSize() / 4;
        return CPKTakeFiling::filedAs (take);
    });
    ASSERT_TRUE (loadAndWait (*p, song));
    ASSERT_TRUE (p->prepareRecording (false));
    p->startRecordingAndPlay();
    ASSERT_EQ (2, p->getRecordState());
    int64_t handed = 0;
    for (int block = 0; block < 400 && p->getPlayState() == 2; ++block)
    {
        play (*p, 512);
        pushBlocks (*p, 1, 0.5f);
        handed += 512;
    }
    ASSERT_TRUE (waitFor ([&] { return p->getPlayState() == 0; })) << "the song never ended";
    EXPECT_EQ (2, p->getRecordState()) << "the take stopped without the message thread";
    pushBlocks (*p, 172, 0.5f); // two seconds of the final mix before the message thread comes
    ASSERT_TRUE (plektra::test::deliverPostedMessages());
    EXPECT_EQ (0, p->getRecordState());
    EXPECT_GT (takeFrames, 0);
    EXPECT_LE (takeFrames, handed + 512) << "the take went on past its song's end";
}

// The program's filer: the take becomes "My Recording N.wav" in the recordings folder and is listed
// in My Recordings, made again when the user deleted that list; the library refusing the file (one
// it cannot read as audio) is said in the report, the file is kept.
TEST (CPKAudioPlayerManager, ATakeIsFiledIntoMyRecordingsMadeAgainWhenDeleted)
{
    ScratchFolder scratch;
    TempFolder temp (scratch.folder);
    CMBXResource::getInstance();
    auto* library = CPKLibraryManager::getInstance();
    library->initialise();
    const juce::Uuid recordingsId (CPKLibraryManager::myRecordingsId);
    ASSERT_NE (library->findLibrary (recordingsId, nullptr, true), nullptr);
    ASSERT_TRUE (library->removeNodeById (recordingsId, true));
    ASSERT_EQ (library->findLibrary (recordingsId, nullptr, true), nullptr);
    const auto filing = recordAndFile (50);
    EXPECT_TRUE (filing.isFiled()) << filing.error;
    EXPECT_TRUE (filing.listed && filing.saved) << filing.error;
    const auto filed = juce::File (getMyRecordingsFolder (false)).getChildFile ("My Recording 1.wav");
    ASSERT_TRUE (filed.existsAsFile());
    std::string samples;
    ASSERT_EQ (0, plektra::test::runProgram ({ "soxi", "-s", filed.getFullPathName().toStdString() }, &samples));
    EXPECT_EQ (25600, std::stol (samples));
    auto* recordings = library->findLibrary (recordingsId, nullptr, true);
    ASSERT_NE (recordings, nullptr) << "My Recordings is made again";
    EXPECT_EQ (recordings->getXml()->getStringAttribute ("Name"), "My Recordings");
    ASSERT_EQ (recordings->children.size(), 1u);
    auto* music = library->findMasterLibrary ("Music", nullptr);
    ASSERT_NE (music, nullptr);
    int songs = 0;
    for (auto* item : music->children)
        songs += item->getXml()->getStringAttribute ("Path") == filed.getFullPathName() ? 1 : 0;
    EXPECT_EQ (songs, 1) << "the song is in All Music too";
    EXPECT_EQ (scratch.folder.findChildFiles (juce::File::findFiles, true, "*.pcm").size(), 0) << "the raw take is gone";
    filed.deleteFile();
    CPKLibraryManager::releaseInstance();
    CMBXResource::releaseInstance();
}

// Rec Without Song unloads the song and arms a take: the unloaded song's input stays with the file
// player, but neither the playing take nor what is heard carries any of it.
TEST (CPKAudioPlayerManager, RecWithoutSongLeavesTheUnloadedSongOutOfTheTake)
{
    ScratchFolder scratch;
    TempFolder temp (scratch.folder);
    const auto song = scratch.folder.getChildFile ("song.wav");
    const auto x = tone (440.0, 3.0);
    writeFloatWav (song, x, x);
    auto p = makePlayer();
    ASSERT_TRUE (loadAndWait (*p, song));
    p->startRecordingAndPlay(); // nothing armed: plays
    auto peak = [] (const std::vector<float>& v) {
        float m = 0.0f;
        for (float s : v)
            m = std::max (m, std::abs (s));
        return m;
    };
    EXPECT_GT (peak (play (*p, 8192)), 0.1f) << "the song plays before";
    p->stop();

    // What the command does.
    p->unloadSong();
    ASSERT_TRUE (p->prepareRecording (true));
    p->startRecordingAndPlay();
    EXPECT_EQ (2, p->getRecordState());
    ASSERT_TRUE (waitForReadAhead (*p));
    EXPECT_EQ (peak (play (*p, 44100)), 0.0f);
    p->stopRecording();
    p->stop();
}

// A process records a take through the player and is killed while it records: the next start's
// recovery files what reached the disk (here by sox, standing in for the converter), whose length
// soxi reads back, and leaves nothing in the temporary folder. While the recording process still
// runs, its take is not touched.
TEST (CPKAudioPlayerManager, ATakeLeftByAKilledRunIsFiledAsARecoveredTake)
{
    ScratchFolder scratch;
    TempFolder home (scratch.folder);
    const auto recordings = scratch.folder.getChildFile ("My Recordings");
    ASSERT_TRUE (recordings.createDirectory());
    // The recording run: armed, started and fed like the program's, until the file holds frames;
    // then it waits to be killed, its player still recording.
    const pid_t recorder = runUntilKilled ([] {
        auto* p = makePlayer().release();
        if (p->prepareRecording (true))
        {
            p->startRecording();
            pushBlocks (*p, 100, 0.25f);
            waitFor ([] {
                const auto takes = recordingnames::findPartialTakes (CPKAudioPlayerManager::getRecordingTempFolder (false));
                return takes.size() == 1 && takes[0].getSize() >= 32768 * 4;
            });
        }
        return true;
    });
    ASSERT_GT (recorder, 0);

    auto p = makePlayer();
    p->setTakeFiler ([&] (const juce::File& take) { return fileWithSox (take, recordings); });
    const auto folder = CPKAudioPlayerManager::getRecordingTempFolder (false);
    ASSERT_TRUE (folder.isAChildOf (scratch.folder)) << folder.getFullPathName() << " does not follow PLEKTRA_HOME";
    auto takes = recordingnames::findPartialTakes (folder);
    ASSERT_EQ (takes.size(), 1) << "the recording run wrote no take";
    EXPECT_EQ (p->recoverInterruptedTakes().found, 0) << "the take of a running recording was taken";
    EXPECT_TRUE (takes[0].existsAsFile());

    ::kill (recorder, SIGKILL);
    int status = 0;
    ASSERT_EQ (recorder, ::waitpid (recorder, &status, 0));
    ASSERT_TRUE (WIFSIGNALED (status));
    const auto frames = takes[0].getSize() / 4;
    EXPECT_GE (frames, 32768);

    EXPECT_EQ (p->recoverInterruptedTakes().filed, 1) << p->getLastRecordingReport();
    const auto filed = recordings.getChildFile ("My Recording 1.wav");
    ASSERT_TRUE (filed.existsAsFile()) << p->getLastRecordingReport();
    EXPECT_TRUE (p->getLastRecordingReport().contains ("Recovered")) << p->getLastRecordingReport();
    std::string samples;
    ASSERT_EQ (0, plektra::test::runProgram ({ "soxi", "-s", filed.getFullPathName().toStdString() }, &samples));
    EXPECT_EQ (frames, std::stol (samples));
    EXPECT_TRUE (folder.findChildFiles (juce::File::findFiles, false, "*").isEmpty()) << "the temporary folder still holds a take";
    EXPECT_EQ (p->recoverInterruptedTakes().found, 0);
}

// A run ended while it filed a take leaves the raw take, complete (a take that was stopped) or
// renamed as recovered (a take of a run before, which a start was filing): the next start files it,
// once, with every frame, and the start after finds nothing more.
TEST (CPKAudioPlayerManager, ATakeWhoseFilingWasEndedIsFiledOnceAtTheNextStart)
{
    ScratchFolder scratch;
    TempFolder home (scratch.folder);
    const auto recordings = scratch.folder.getChildFile ("My Recordings");
    ASSERT_TRUE (recordings.createDirectory());
    auto p = makePlayer();
    // A filing that never completes stands in for the run that ended during it: the raw take stays.
    p->setTakeFiler ([] (const juce::File&) { return CPKTakeFiling::keptRaw ("the run ended"); });
    ASSERT_TRUE (p->prepareRecording (true));
    p->startRecording();
    pushBlocks (*p, 60, 0.25f);
    p->stopRecording();
    const auto folder = CPKAudioPlayerManager::getRecordingTempFolder (false);
    auto left = recordingnames::findUnfiledTakes (folder);
    ASSERT_EQ (left.size(), 1) << p->getLastRecordingReport();
    EXPECT_TRUE (recordingnames::findPartialTakes (folder).isEmpty()) << "the stopped take is complete";
    const auto frames = left[0].getSize() / 4;
    EXPECT_EQ (frames, 60 * 512);

    // The start whose filing of it is ended in turn: it is left renamed as recovered.
    const auto ended = p->recoverInterruptedTakes();
    EXPECT_EQ (ended.found, 1);
    EXPECT_EQ (ended.filed, 0);
    EXPECT_EQ (p->getLastFiling().outcome, CPKTakeFiling::Outcome::keptRaw);
    left = recordingnames::findUnfiledTakes (folder);
    ASSERT_EQ (left.size(), 1);
    EXPECT_TRUE (left[0].getFileNameWithoutExtension().endsWith (" recovered")) << left[0].getFullPathName();
    EXPECT_TRUE (p->getLastRecordingReport().contains (left[0].getFullPathName())) << p->getLastRecordingReport();
    EXPECT_EQ (recordingnames::recoveredNameFor (left[0]), left[0]) << "a recovered take keeps its name";

    p->setTakeFiler ([&] (const juce::File& take) { return fileWithSox (take, recordings); });
    EXPECT_EQ (p->recoverInterruptedTakes().filed, 1) << p->getLastRecordingReport();
    const auto filed = recordings.getChildFile ("My Recording 1.wav");
    ASSERT_TRUE (filed.existsAsFile()) << p->getLastRecordingReport();
    EXPECT_EQ (soxiFrames (filed), frames);
    EXPECT_TRUE (recordingnames::findUnfiledTakes (folder).isEmpty());
    EXPECT_EQ (p->recoverInterruptedTakes().found, 0);
    EXPECT_EQ (recordings.findChildFiles (juce::File::findFiles, false, "*").size(), 1) << "filed more than once";
}

// The copy a conversion writes under its temporary name stays while its process lives, and goes at
// the next start once that process was killed; the finished recordings beside it stay.
TEST (CPKTakeConversion, AHalfMadeRecordingGoesOnceNoProcessWritesIt)
{
    ScratchFolder scratch;
    TempFolder home (scratch.folder);
    const juce::File recordings (getMyRecordingsFolder (true));
    ASSERT_TRUE (recordings.isAChildOf (scratch.folder)) << recordings.getFullPathName();
    const auto finished = recordings.getChildFile ("My Recording 2.wav");
    ASSERT_TRUE (finished.replaceWithText ("RIFF"));
    const auto raw = scratch.folder.getChildFile ("raw.pcm");
    ASSERT_TRUE (raw.replaceWithData (std::vector<char> (4096 * 4).data(), 4096 * 4));
    const auto target = recordings.getChildFile ("My Recording 1.wav");
    // The converting run: its target is open under the temporary name until it is killed.
    const pid_t converting = runUntilKilled ([&] {
        return createRecordingConverter ("WAVE", raw.getFullPathName(), target.getFullPathName(), nullptr, true).release() != nullptr;
    });
    ASSERT_GT (converting, 0) << "the converter could not be made";
    const auto halfMade = recordings.getChildFile (".My Recording 1.wav.converting");
    ASSERT_TRUE (halfMade.existsAsFile());
    EXPECT_TRUE (CPKAudioFileConverter::isTemporaryFile (halfMade));
    for (const char* name : { "My Recording 1.wav", ".converting", "notes.converting", ".My Recording 1.wav" })
        EXPECT_FALSE (CPKAudioFileConverter::isTemporaryFile (recordings.getChildFile (name))) << name;

    EXPECT_TRUE (removeHalfMadeRecordings().isEmpty()) << "the copy of a running conversion was removed";
    EXPECT_TRUE (halfMade.existsAsFile());

    ::kill (converting, SIGKILL);
    int status = 0;
    ASSERT_EQ (converting, ::waitpid (converting, &status, 0));
    EXPECT_EQ (removeHalfMadeRecordings(), juce::StringArray (".My Recording 1.wav.converting"));
    EXPECT_FALSE (halfMade.exists());
    EXPECT_TRUE (finished.existsAsFile());
    EXPECT_TRUE (raw.existsAsFile()) << "the take the copy was made from stays";
    EXPECT_FALSE (target.exists());
    EXPECT_TRUE (removeHalfMadeRecordings().isEmpty());
}

// A take folder that is not this user's alone is refused: nothing is armed or written there, and
// the report names the folder and what is wrong with it.
TEST (CPKAudioPlayerManager, ATakeFolderNotOursAloneIsRefusedAndNamed)
{
    struct Case
    {
        const char* what;
        std::function<void (const juce::File& folder, const juce::File& home)> make;
        const char* said;
    };
    const Case cases[] = {
        { "open to all", [] (const juce::File& f, const juce::File&) { f.createDirectory(); ::chmod (f.getFullPathName().toRawUTF8(), 0777); },
          "is open to other users (mode 0777" },
        { "a link",
          [] (const juce::File& f, const juce::File& home) {
              const auto target = home.getChildFile ("elsewhere");
              target.createDirectory();
              ::chmod (target.getFullPathName().toRawUTF8(), 0700);
              target.createSymbolicLink (f, false);
          },
          "is not a folder but a link" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ScratchFolder scratch;
        TempFolder home (scratch.folder);
        const auto folder = scratch.folder.getChildFile ("tmp");
        c.make (folder, scratch.folder);
        auto p = makePlayer();
        EXPECT_FALSE (p->prepareRecording (true));
        EXPECT_EQ (0, p->getRecordState());
        const auto report = p->getLastRecordingReport();
        EXPECT_TRUE (report.contains (folder.getFullPathName() + " " + c.said)) << report;
        EXPECT_TRUE (folder.findChildFiles (juce::File::findFiles, true, "*").isEmpty()) << "something was written there";
    }
}

// The filing keeps the take in the library before it returns (the auto-save copy at once, the
// library file once the save queue has written it): the next start lists it, once.
TEST (CPKTakeConversion, AFiledTakeIsInTheLibraryFileWhenTheFilingReturns)
{
    ScratchFolder scratch;
    TempFolder home (scratch.folder);
    CMBXResource::getInstance();
    auto* library = CPKLibraryManager::getInstance();
    library->initialise();
    const auto file = library->getLibraryFilePath (false);
    ASSERT_FALSE (file.existsAsFile()) << "a library file before anything was saved";

    const auto filing = recordAndFile (40);
    EXPECT_EQ (filing.outcome, CPKTakeFiling::Outcome::filed) << filing.error;
    EXPECT_TRUE (filing.listed);
    EXPECT_TRUE (filing.saved) << filing.error;
    EXPECT_EQ (filing.recording.getFileName(), "My Recording 1.wav");
    library->waitForWrites();
    ASSERT_TRUE (file.existsAsFile()) << "the filing did not write the library file";
    EXPECT_EQ (listedInMyRecordings (file), juce::StringArray (filing.recording.getFullPathName()));
    const auto takes = CPKAudioPlayerManager::getRecordingTempFolder (false);
    EXPECT_TRUE (takes.findChildFiles (juce::File::findFiles, false, "*").isEmpty()) << "a take or its note stayed";

    // The next start: the tree as the file holds it.
    CPKLibraryManager::releaseInstance();
    library = CPKLibraryManager::getInstance();
    library->initialise();
    auto* recordings = library->getLibrary (juce::Uuid (CPKLibraryManager::myRecordingsId), false);
    ASSERT_NE (recordings, nullptr);
    EXPECT_NE (library->findSongByPath (filing.recording, recordings), nullptr);
    EXPECT_TRUE (finishEndedFilings().isEmpty());
    EXPECT_EQ (recordings->children.size(), 1u);
    CPKLibraryManager::releaseInstance();
    CMBXResource::releaseInstance();
}

// A library file that cannot be written (a full disk) keeps the filing's note: the recording is
// listed in memory only, and a run killed then finds it listed at the next start, once.
TEST (CPKTakeConversion, AFilingWhoseLibraryCannotBeWrittenIsFinishedAtTheNextStart)
{
    ScratchFolder scratch;
    TempFolder home (scratch.folder);
    CMBXResource::getInstance();
    auto* library = CPKLibraryManager::getInstance();
    library->initialise();
    library->setFileWriter ([] (const juce::File&, const juce::String&, juce::String* error, int*) {
        if (error != nullptr)
            *error = "No space left on device";
        return false;
    });
    const auto filing = recordAndFile (20);
    EXPECT_TRUE (filing.isFiled());
    EXPECT_TRUE (filing.listed);
    EXPECT_FALSE (filing.saved);
    EXPECT_TRUE (filing.error.isNotEmpty());
    const auto file = library->getLibraryFilePath (false);
    EXPECT_FALSE (file.existsAsFile());
    const auto takes = CPKAudioPlayerManager::getRecordingTempFolder (false);
    EXPECT_EQ (takes.findChildFiles (juce::File::findFiles, false, "*.filing").size(), 1) << "the note went with nothing saved";

    // Killed now; the next start writes where it can.
    CPKLibraryManager::releaseInstance();
    library = CPKLibraryManager::getInstance();
    library->initialise();
    EXPECT_EQ (finishEndedFilings(), juce::StringArray ("My Recording 1.wav"));
    library->waitForWrites();
    EXPECT_EQ (listedInMyRecordings (file), juce::StringArray (filing.recording.getFullPathName()));
    EXPECT_TRUE (takes.findChildFiles (juce::File::findFiles, false, "*").isEmpty());
    EXPECT_TRUE (finishEndedFilings().isEmpty()) << "finished twice";
    CPKLibraryManager::releaseInstance();
    library = CPKLibraryManager::getInstance();
    library->initialise();
    EXPECT_EQ (library->getLibrary (juce::Uuid (CPKLibraryManager::myRecordingsId), false)->children.size(), 1u);
    CPKLibraryManager::releaseInstance();
    CMBXResource::releaseInstance();
}

// What the recovery counts is the filer's outcome, whatever its words say.
TEST (CPKAudioPlayerManager, TheRecoveryCountsOutcomesNotWords)
{
    struct Case
    {
        const char* what;
        bool filed;
        const char* words;
    };
    const Case cases[] = {
        { "filed, said otherwise", true, "Aufnahme abgelegt" },
        { "filed with a complaint", true, "The library could not take the recording." },
        { "kept, said as filed", false, "Recording filed: nowhere" },
        { "kept, said as recovered", false, "Recovered take" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ScratchFolder scratch;
        TempFolder home (scratch.folder);
        auto p = makePlayer();
        p->setTakeFiler ([] (const juce::File&) { return CPKTakeFiling::keptRaw ("left for the recovery"); });
        ASSERT_TRUE (p->prepareRecording (true));
        p->startRecording();
        pushBlocks (*p, 4, 0.5f);
        p->stopRecording();
        ASSERT_EQ (recordingnames::findUnfiledTakes (CPKAudioPlayerManager::getRecordingTempFolder (false)).size(), 1);
        p->setTakeFiler ([&c] (const juce::File& take) {
            auto filing = c.filed ? CPKTakeFiling::filedAs (take.withFileExtension (".wav")) : CPKTakeFiling::keptRaw (c.words);
            filing.error = c.words;
            if (c.filed)
                take.deleteFile();
            return filing;
        });
        const auto recovery = p->recoverInterruptedTakes();
        EXPECT_EQ (recovery.found, 1);
        EXPECT_EQ (recovery.filed, c.filed ? 1 : 0) << p->getLastRecordingReport();
        EXPECT_EQ (p->getLastFiling().isFiled(), c.filed);
        p->setTakeFiler ({});
    }
}

// A take folder that cannot be made is refused with the alert in the user's language, the
// system's reason too: a German user reads German, not the C library's English.
TEST (CPKAudioPlayerManager, ATakeFolderThatCannotBeMadeIsRefusedInTheAlertsLanguage)
{
    ScratchFolder scratch;
    const auto home = scratch.folder.getChildFile ("home");
    ASSERT_TRUE (home.replaceWithText ("a file where the home should be"));
    TempFolder moved (home);
    const char* lang = std::getenv ("LANG");
    const std::string previousLang = lang != nullptr ? lang : "";
    ::setenv ("LANG", "de_DE.UTF-8", 1);
    ::unsetenv ("LANGUAGE");
    ::unsetenv ("LC_ALL");
    ::unsetenv ("LC_MESSAGES");
    CMBXResource::getInstance();
    juce::MessageManager::getInstance();
    std::vector<juce::StringArray> alerts;
    {
        auto p = makePlayer();
        p->setAlertSink ([&] (const char* title, const char* message, const juce::StringArray& fills) {
            alerts.push_back (juce::StringArray { title, message });
            alerts.back().addArray (fills);
        });
        EXPECT_FALSE (p->prepareRecording (true));
        EXPECT_EQ (0, p->getRecordState());
        for (int i = 0; i < 200 && alerts.empty(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        p->setAlertSink ({});
    }
    ASSERT_EQ (alerts.size(), 1u);
    const auto& alert = alerts[0];
    ASSERT_EQ (alert.size(), 4);
    EXPECT_EQ (alert[1], "AlertDialogWindow_TakeFolderUnusable_Message");
    EXPECT_EQ (alert[2], home.getChildFile ("tmp").getFullPathName());
    EXPECT_EQ (alert[3], juce::String::fromUTF8 ("ein Teil des Pfads ist kein Ordner")) << alert[3];
    EXPECT_FALSE (alert[3].contains (std::strerror (ENOTDIR)));
    CMBXResource::releaseInstance();
    juce::MessageManager::deleteInstance();
    if (previousLang.empty())
        ::unsetenv ("LANG");
    else
        ::setenv ("LANG", previousLang.c_str(), 1);
}

// A take whose file the system refuses to grow (here past a file size limit of nothing, as a full
// disk refuses it) stops on its own from the recorder's thread, and the user is told at once which
// folder refused it and why; the recorder is at rest and the empty raw take is gone.
TEST (CPKAudioPlayerManager, ATakeThatCannotBeWrittenIsSaidAndTheRecorderRests)
{
    ScratchFolder scratch;
    TempFolder home (scratch.folder);
    CMBXResource::getInstance();
    juce::MessageManager::getInstance();
    std::vector<juce::StringArray> alerts;
    const auto folder = CPKAudioPlayerManager::getRecordingTempFolder (true);
    {
        auto p = makePlayer();
        p->setAlertSink ([&] (const char* title, const char* message, const juce::StringArray& fills) {
            alerts.push_back (juce::StringArray { title, message });
            alerts.back().addArray (fills);
        });
        ASSERT_TRUE (p->prepareRecording (true));
        rlimit previous {};
        ASSERT_EQ (0, ::getrlimit (RLIMIT_FSIZE, &previous));
        const auto previousSignal = std::signal (SIGXFSZ, SIG_IGN);
        rlimit none = previous;
        none.rlim_cur = 0;
        ASSERT_EQ (0, ::setrlimit (RLIMIT_FSIZE, &none));
        p->startRecording();
        for (int i = 0; i < 500 && alerts.empty(); ++i)
        {
            pushBlocks (*p, 4, 0.5f);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }
        ::setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousSignal);
        EXPECT_EQ (0, p->getRecordState()) << "the recorder did not go back to rest";
        p->setAlertSink ({});
    }
    ASSERT_EQ (alerts.size(), 1u);
    const auto& alert = alerts[0];
    ASSERT_EQ (alert.size(), 4);
    EXPECT_EQ (alert[0], "AlertDialogWindow_TakeCannotBeWritten_Title");
    EXPECT_EQ (alert[1], "AlertDialogWindow_TakeCannotBeWritten_Message");
    EXPECT_EQ (alert[2], folder.getFullPathName());
    EXPECT_EQ (alert[3], systemErrorText (EFBIG)) << "not the system's reason in the user's words";
    EXPECT_FALSE (alert[3].contains (std::strerror (EFBIG)));
    EXPECT_TRUE (recordingnames::findUnfiledTakes (folder).isEmpty()) << "the empty raw take stayed";
    CMBXResource::releaseInstance();
    juce::MessageManager::deleteInstance();
}
