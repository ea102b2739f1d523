#include "common/player/CPKTakeConversion.h"

#include "common/app/CPKPreferences.h"
#include "common/audio/CPKRecordingConverter.h"
#include "common/library/CPKLibData.h"
#include "common/library/CPKLibraryManager.h"
#include "common/player/CPKAudioPlayerManager.h"
#include "common/player/CPKAudioPlayerFactory.h"
#include "common/player/CPKRecordingNames.h"
#include "marlow_juce/common/CMBXApplicationFolders.h"
#include "platform/Processes.h"

#include <juce_events/juce_events.h>

bool convertTake (const juce::File& rawTake, const juce::String& formatWord, const juce::File& target,
                  const juce::XmlElement* settings, juce::String& error)
{
    auto converter = createRecordingConverter (formatWord, rawTake.getFullPathName(), target.getFullPathName(), settings, true);
    if (converter == nullptr)
    {
        error = "The recording could not be converted to " + target.getFullPathName() + ".";
        return false;
    }
    readRawTakeThroughPlayer (*converter);
    // Once the message loop has ended (a quit during a take) no progress window can run its loop.
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    const bool done = messages != nullptr && messages->isThisTheMessageThread() && ! messages->hasStopMessageBeenSent()
                          ? converter->runThread (5)
                          : converter->convert() == CPKAudioFileConverter::Outcome::completed;
    if (! done)
        error = converter->getErrorText().isNotEmpty() ? converter->getErrorText() : juce::String ("The conversion was cancelled.");
    if (converter->getOutcome() == CPKAudioFileConverter::Outcome::cancelled)
    {
        // The user gave the take up: what was converted of it is finished with the converter and
        // then goes, so that no part of a recording turns up as a song. The raw take stays.
        converter.reset();
        target.deleteFile();
    }
    return done;
}

namespace
{
// The recording an ended filing had made already, as its note names it: a file of the recordings
// folder standing under its own name, which the converted copy takes only once it is complete.
juce::File recordingTheNoteNames (const juce::File& note, const juce::File& folder)
{
    if (! note.existsAsFile() || note.getSize() > 65536)
        return {};
    const auto text = note.loadFileAsString().trim();
    if (! juce::File::isAbsolutePath (text))
        return {};
    const juce::File named (text);
    return named.getParentDirectory() == folder && named.existsAsFile() ? named : juce::File();
}

// Lists a filed recording in My Recordings and writes the library file at once, as a rename or a
// Save does: until then only this run's memory holds the entry, and a kill before the next auto-save
// would leave the recording unlisted. A start that finishes an ended filing lists it only when the
// library does not list it yet: the ended run may have listed and saved it, and what the library
// loaded is on disk.
void listRecording (CPKTakeFiling& filing, bool unlessListed)
{
    auto* library = CPKLibraryManager::instance();
    if (library == nullptr)
        return;
    auto* recordings = library->getLibrary (juce::Uuid (CPKLibraryManager::myRecordingsId), true);
    if (unlessListed && recordings != nullptr && library->findSongByPath (filing.recording, recordings) != nullptr)
    {
        filing.listed = filing.saved = true;
        return;
    }
    if (library->addAudioFile (filing.recording, recordings, true) == nullptr)
    {
        filing.error = "The library could not take the recording " + filing.recording.getFileName() + ".";
        return;
    }
    filing.listed = true;
    filing.saved = library->saveUserChange();
    if (! filing.saved)
        filing.error = "The library file could not be written; the recording " + filing.recording.getFileName()
                       + " is listed again at the next start if this run ends first.";
}

// The filing's note goes once nothing is left for a next start to finish: the recording is listed
// in the library file, or cannot be listed at all. A recording listed only in memory keeps its note,
// by which the next start lists it (once: it lists it unless listed).
void finishNote (const CPKTakeFiling& filing, const juce::File& note)
{
    if (filing.saved || ! filing.listed)
        note.deleteFile();
}
} // namespace

CPKTakeFiling fileTakeAsRecording (const juce::File& rawTake)
{
    const juce::File folder (getMyRecordingsFolder (true));
    const auto note = recordingnames::filingNoteFor (rawTake);
    // A run ended after the take's copy took its name and before the raw take went: the take is
    // filed, and what the filing had left to do is done now, rather than filing it a second time.
    if (const auto filed = recordingTheNoteNames (note, folder); filed != juce::File())
    {
        auto filing = CPKTakeFiling::filedAs (filed);
        listRecording (filing, true);
        rawTake.deleteFile();
        finishNote (filing, note);
        return filing;
    }
    auto* prefs = CPKPreferences::instance();
    const auto word = recordingnames::formatWordFor (prefs != nullptr ? prefs->getIntValue ("Recording", "Settings", "Format", 0) : 0);
    juce::XmlElement settings ("Settings");
    settings.setAttribute ("BitRate", recordingnames::bitRateFor (prefs != nullptr ? prefs->getIntValue ("Recording", "Settings", "BitRate", 2) : 2));
    const auto target = recordingnames::makeRecordingPath (folder, word);
    // Written (whole, through a temporary file) before the copy can take the recording's name.
    note.replaceWithText (target.getFullPathName());
    juce::String error;
    if (! convertTake (rawTake, word, target, &settings, error))
    {
        note.deleteFile();
        return CPKTakeFiling::keptRaw (error);
    }
    auto filing = CPKTakeFiling::filedAs (target);
    listRecording (filing, false);
    finishNote (filing, note);
    return filing;
}

juce::StringArray finishEndedFilings()
{
    juce::StringArray finished;
    const auto takes = CPKAudioPlayerManager::getRecordingTempFolder (false);
    const juce::File folder (getMyRecordingsFolder (false));
    if (! takes.isDirectory())
        return finished;
    // A note whose take has gone: the run ended between the take's removal and the note's, and may
    // not have listed the recording yet. A take still beside its note is filed by the recovery.
    for (const auto& note : takes.findChildFiles (juce::File::findFiles, false, "*.filing", juce::File::FollowSymlinks::no))
    {
        const auto take = note.getSiblingFile (note.getFileNameWithoutExtension());
        if (take.exists() || ! plektra::platform::processes::isOwnIdleFile (note))
            continue;
        if (const auto filed = recordingTheNoteNames (note, folder); filed != juce::File())
        {
            auto filing = CPKTakeFiling::filedAs (filed);
            listRecording (filing, true);
            if (filing.listed)
                finished.add (filed.getFileName());
            finishNote (filing, note);
        }
        else
            note.deleteFile();
    }
    return finished;
}

juce::StringArray removeHalfMadeRecordings()
{
    juce::StringArray removed;
    const juce::File folder (getMyRecordingsFolder (false));
    if (! folder.isDirectory())
        return removed;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, ".*.converting",
                                                   juce::File::FollowSymlinks::no))
        if (CPKAudioFileConverter::isTemporaryFile (file) && plektra::platform::processes::isOwnIdleFile (file) && file.deleteFile())
            removed.add (file.getFileName());
    return removed;
}
