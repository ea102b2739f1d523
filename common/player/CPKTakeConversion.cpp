#include "common/player/CPKTakeConversion.h"

#include "common/app/CPKPreferences.h"
#include "common/audio/CPKRecordingConverter.h"
#include "common/library/CPKLibraryManager.h"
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

juce::String fileTakeAsRecording (const juce::File& rawTake, juce::String& error)
{
    auto* prefs = CPKPreferences::instance();
    const auto word = recordingnames::formatWordFor (prefs != nullptr ? prefs->getIntValue ("Recording", "Settings", "Format", 0) : 0);
    juce::XmlElement settings ("Settings");
    settings.setAttribute ("BitRate", recordingnames::bitRateFor (prefs != nullptr ? prefs->getIntValue ("Recording", "Settings", "BitRate", 2) : 2));
    const juce::File folder (getMyRecordingsFolder (true));
    const auto target = recordingnames::makeRecordingPath (folder, word);
    if (! convertTake (rawTake, word, target, &settings, error))
        return {};
    if (auto* library = CPKLibraryManager::instance())
    {
        auto* recordings = library->getLibrary (juce::Uuid (CPKLibraryManager::myRecordingsId), true);
        if (library->addAudioFile (target, recordings, true) == nullptr)
            error = "The library could not take the recording " + target.getFileName() + ".";
    }
    return target.getFullPathName();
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
