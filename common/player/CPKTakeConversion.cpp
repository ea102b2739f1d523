#include "common/player/CPKTakeConversion.h"

#include "common/audio/CPKRecordingConverter.h"
#include "common/player/CPKAudioPlayerFactory.h"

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
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    const bool done = messages != nullptr && messages->isThisTheMessageThread()
                          ? converter->runThread (5)
                          : converter->convert() == CPKAudioFileConverter::Outcome::completed;
    if (! done)
        error = converter->getErrorText().isNotEmpty() ? converter->getErrorText() : juce::String ("The conversion was cancelled.");
    return done;
}
