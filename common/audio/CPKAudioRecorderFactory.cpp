/*
 * Maps a format word to a concrete recorder and hands it out only when its file could be set up.
 * The comparison is case-sensitive, and both an unknown word and a failed setup come back as null;
 * a nonzero error value then points to the failed setup.
 */
#include "common/audio/CPKAudioRecorder.h"

#include "common/audio/CPKPcmAudioRecorder.h"
#include "common/audio/CPKRawPcmAudioRecorder.h"
#include "common/audio/CPKWMAAudioRecorder.h"
#include "common/audio/CPKWavAudioRecorder.h"

std::unique_ptr<CPKAudioRecorder> createAudioRecorder (const juce::String& formatWord, const juce::String& path,
                                                       double sampleRate, int numChannels, double maximumMinutes,
                                                       int* error)
{
    if (error != nullptr)
        *error = 0;
    std::unique_ptr<CPKAudioRecorder> recorder;
    if (formatWord == "PCM")
        recorder = std::make_unique<CPKRawPcmAudioRecorder> (path, sampleRate, numChannels, maximumMinutes);
    else if (formatWord == "WAVE")
        recorder = std::make_unique<CPKWavAudioRecorder> (path, sampleRate, numChannels, maximumMinutes);
    else if (formatWord == "AIFF")
        recorder = std::make_unique<CPKPcmAudioRecorder> ("AIFF", path, sampleRate, numChannels, maximumMinutes);
    else if (formatWord == "WMA")
        recorder = std::make_unique<CPKWMAAudioRecorder> (path, sampleRate, numChannels, maximumMinutes);
    if (recorder != nullptr && ! recorder->isValid())
    {
        // Read before the reset below, which destroys the recorder that holds the value.
        if (error != nullptr)
            *error = recorder->getWriteError();
        recorder.reset();
    }
    return recorder;
}
