// Recording the final mix: arming, start, stop, filing of the take.
#include "common/player/CPKAudioPlayerManager.h"

#include "common/app/CPKPreferences.h"
#include "common/app/CPKSystemErrorText.h"
#include "common/audio/CPKAudioRecorder.h"
#include "common/engine/CPKEffectManager.h"
#include "common/player/CPKRecordingNames.h"
#include "platform/Folders.h"
#include "marlow_juce/common/CMBXResource.h"
#include "platform/PrivateSockets.h"
#include "platform/Processes.h"

#include <cerrno>
#include <cstring>
#include <thread>

namespace
{
// A WAV or AIFF file cannot pass 4 GiB. The converted take may use 4 bytes per sample (32-bit),
// so the raw take stops before 4 GiB / 8 bytes per stereo frame, less room for the headers.
constexpr double largestTakeFrames = (4294967296.0 - 65536.0) / 8.0;
} // namespace

juce::File CPKAudioPlayerManager::getRecordingTempFolder (bool create)
{
    // The raw take lives only until it is converted (TMPDIR moves it off a small in-memory /tmp),
    // in a folder of this user's alone, so that a take found there is one of ours.
    return plektra::platform::folders::get (plektra::platform::folders::Kind::temporary, create);
}

CPKAudioPlayerManager::TakeRecovery CPKAudioPlayerManager::recoverInterruptedTakes()
{
    TakeRecovery recovery;
    {
        CMBXScopedLock guard (getClassLock());
        if (recorder != nullptr)
            return recovery;
    }
    // A take some process still holds open is being recorded or filed (by a Plektra of another
    // PLEKTRA_HOME). One that nobody holds is a take a run ended with before it was filed: while it
    // recorded, or while it filed it (the take complete, or already renamed as recovered by a start
    // that was itself ended while it filed it), and it is filed now.
    juce::Array<juce::File> left;
    for (const auto& found : recordingnames::findUnfiledTakes (getRecordingTempFolder (false)))
        if (plektra::platform::processes::isOwnIdleFile (found))
            left.add (found);
    juce::StringArray reports;
    for (const auto& found : left)
    {
        if (found.getSize() <= 0)
        {
            found.deleteFile();
            continue;
        }
        // Renamed first, so that a take that cannot be filed now is not taken for a running one,
        // and so that the name says what it is; one with a filing's note beside it keeps its name,
        // by which the filer finds the note (the ended filing may have made its recording).
        const auto recovered = recordingnames::recoveredNameFor (found);
        const bool noted = recordingnames::filingNoteFor (found).existsAsFile();
        const auto take = noted ? found : ((recovered == found || found.moveFileTo (recovered)) ? recovered : found);
        ++recovery.found;
        if (fileRecording (take).isFiled())
            ++recovery.filed;
        reports.add ("Recovered take of an interrupted recording: " + getLastRecordingReport());
    }
    if (! reports.isEmpty())
    {
        CMBXScopedLock guard (getClassLock());
        lastRecordingReport = reports.joinIntoString ("\n");
    }
    return recovery;
}

void CPKAudioPlayerManager::refuseTakeFolder (const plektra::platform::FolderCheck& check)
{
    using plektra::platform::FolderFault;
    const auto name = plektra::platform::folders::pathOf (plektra::platform::folders::Kind::temporary).getFullPathName();
    lastRecordingReport = "The take folder is not this user's alone, so no take is recorded: "
                          + (check.why.empty() ? name : juce::String (check.why));
    // The user pressed Record and is told, in the alert, which folder it is and what to do, in the
    // alert's own language: the system's reason too.
    const char* messageKey = "AlertDialogWindow_TakeFolderUnusable_Message";
    juce::StringArray fills { name, juce::String (check.detail) };
    switch (check.fault)
    {
    case FolderFault::openToOthers:
        messageKey = "AlertDialogWindow_TakeFolderOpenToOthers_Message";
        break;
    case FolderFault::link:
        messageKey = "AlertDialogWindow_TakeFolderIsALink_Message";
        break;
    case FolderFault::otherOwner:
        messageKey = "AlertDialogWindow_TakeFolderOfAnotherUser_Message";
        break;
    case FolderFault::notAFolder:
        messageKey = "AlertDialogWindow_TakeFolderIsNoFolder_Message";
        break;
    case FolderFault::none:
    case FolderFault::unusable:
        if (check.error != 0)
            fills.set (1, systemErrorText (check.error));
        else if (auto* strings = CMBXResource::instance())
            fills.set (1, strings->getString ("AlertDialogWindow_TakeFolderCannotBeMade_Detail"));
        break;
    }
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        postMessage (new AlertMessage (this, "AlertDialogWindow_TakeFolderRefused_Title", messageKey, fills));
}

void CPKAudioPlayerManager::sayTakeNotWritten (const juce::File& folder, int error)
{
    // The user is told at once, where the take stopped, which folder refused it and why; the
    // recorder is at rest already and Record can be pressed again once there is room.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        postMessage (new AlertMessage (this, "AlertDialogWindow_TakeCannotBeWritten_Title", "AlertDialogWindow_TakeCannotBeWritten_Message",
                                       { folder.getFullPathName(), systemErrorText (error != 0 ? error : EIO) }));
}

juce::String CPKAudioPlayerManager::getLastRecordingReport() const
{
    CMBXScopedLock guard (getClassLock());
    return lastRecordingReport;
}

CPKTakeFiling CPKAudioPlayerManager::getLastFiling() const
{
    CMBXScopedLock guard (getClassLock());
    return lastFiling;
}

void CPKAudioPlayerManager::toggleRecording()
{
    CMBXScopedLock guard (getClassLock());
    switch (recordState.load())
    {
    case 0:
        if (prepareRecording (currentSongId.isNull()) && playState.load() == 2)
            startRecording();
        break;
    case 1:
        stopRecording();
        break;
    default:
        break;
    }
}

bool CPKAudioPlayerManager::prepareRecording (bool noSong)
{
    CMBXScopedLock guard (getClassLock());
    if (recorder == nullptr)
    {
        auto* prefs = CPKPreferences::instance();
        double maxMinutes = prefs != nullptr ? prefs->getDoubleValue ("Recording", "Settings", "MaxRecTimeAsMinutes", 0.0) : 0.0;
        const double ceiling = largestTakeFrames / outputRate / 60.0;
        if (! (maxMinutes > 0.0) || maxMinutes > ceiling)
            maxMinutes = ceiling;
        // Where takes go, and why not when they cannot: decided where the folder is.
        const auto use = plektra::platform::folders::use (plektra::platform::folders::Kind::temporary, true);
        const auto folder = use.folder;
        if (folder == juce::File() || ! folder.isDirectory())
        {
            refuseTakeFolder (use.refusal);
            return false;
        }
        const auto path = recordingnames::makeTempRecordingPath (folder);
        int refused = 0;
        auto created = createAudioRecorder ("PCM", path.getFullPathName(), outputRate, 2, maxMinutes, &refused);
        if (created == nullptr || ! created->isValid())
        {
            lastRecordingReport = "The recording file cannot be created: " + path.getFullPathName()
                                  + (refused != 0 ? " (" + juce::String (std::strerror (refused)) + ")" : juce::String());
            sayTakeNotWritten (folder, refused);
            return false;
        }
        // The size limit or a write error ends the take from the recorder's thread: the stop runs
        // on the message thread, where the take is filed.
        created->onRecordingMustStop = [this] {
            stopMessagePending.store (true);
            if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
                postMessage (new StopRecordingMessage (stopMessageCode, this));
        };
        recorder = std::move (created);
        recordingWithoutSong.store (noSong);
        songlessTake.store (noSong && currentSongId.isNull());
        if (recordState.load() != 1)
            setRecordState (1, false);
    }
    if (playState.load() != 2)
    {
        // The read-ahead is rebuilt at the position, so the take starts with what is heard.
        seekTarget.store (position.load());
        wakeThread();
        // Armed while stopped: the count-in listens to the guitar and its start note starts the
        // take and the song together (the engine's recording starter calls startRecordingAndPlay).
        if (recorder != nullptr && engine != nullptr)
            engine->setCountInArmed (true);
    }
    return recorder != nullptr;
}

void CPKAudioPlayerManager::startRecording()
{
    CMBXScopedLock guard (getClassLock());
    if (recorder == nullptr)
        return;
    recorder->start();
    liveRecorder.store (recorder.get());
    if (recordState.load() != 2)
        setRecordState (2, false);
}

void CPKAudioPlayerManager::stopRecording()
{
    std::unique_ptr<CPKAudioRecorder> finished;
    {
        CMBXScopedLock guard (getClassLock());
        if (recorder != nullptr)
        {
            // Taken away from the audio thread first, and only then stopped.
            liveRecorder.store (nullptr);
            while (recordersInUse.load() != 0)
                std::this_thread::yield();
            finished = std::move (recorder);
            // A stop still on its way (the song's end, the size limit) has been done here.
            stopMessagePending.store (false);
            if (engine != nullptr)
                engine->setCountInArmed (false);
            if (recordState.load() != 0)
                setRecordState (0, false);
        }
        recordingWithoutSong.store (false);
        songlessTake.store (false);
    }
    if (finished == nullptr)
        return;
    // Stopping drains the recorder's ring into the file; conversion follows, both without the
    // player lock, so the transport stays usable meanwhile.
    finished->stop();
    const juce::File take (finished->getFilePath());
    if (const int refused = finished->getWriteError(); refused != 0)
        sayTakeNotWritten (take.getParentDirectory(), refused);
    juce::String report;
    if (finished->isMaximumReached())
        report = "The recording reached its longest length and was stopped. ";
    if (auto error = finished->getErrorText(); error.isNotEmpty())
        report += error + " ";
    finished.reset();
    if (take.getSize() <= 0)
    {
        take.deleteFile();
        CMBXScopedLock guard (getClassLock());
        lastRecordingReport = report + "The recording was empty and was not kept.";
        lastFiling = {};
        lastFiling.outcome = CPKTakeFiling::Outcome::empty;
        return;
    }
    fileRecording (take);
    if (report.isNotEmpty())
    {
        CMBXScopedLock guard (getClassLock());
        lastRecordingReport = report + lastRecordingReport;
    }
}

CPKTakeFiling CPKAudioPlayerManager::fileRecording (const juce::File& rawTake)
{
    // The program installs the filer that converts and lists the take; without one the raw take
    // stays where it was written.
    const auto filing = takeFiler ? takeFiler (rawTake) : CPKTakeFiling::keptRaw ("The recording converter is not available.");
    CMBXScopedLock guard (getClassLock());
    lastFiling = filing;
    if (filing.isFiled())
        lastRecordingReport = "Recording filed: " + filing.recording.getFullPathName()
                              + (filing.error.isNotEmpty() ? ". " + filing.error : juce::String());
    else
        lastRecordingReport = filing.error + " The raw take is kept at " + rawTake.getFullPathName();
    return filing;
}
