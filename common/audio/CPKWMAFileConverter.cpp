/*
 * Feeds the frames of a conversion to a Windows Media encoder and passes its error texts to the
 * base class. The constructor opens the encoder on the temporary file, writeFrames hands over
 * blocks and finishTarget completes the file.
 */
#include "common/audio/CPKWMAFileConverter.h"

CPKWMAFileConverter::CPKWMAFileConverter (const juce::String& source, const juce::String& destination,
                                          const juce::XmlElement* settings, bool deleteSource)
    : CPKAudioFileConverter (source, destination, deleteSource)
{
    if (settings != nullptr)
        bitRate = settings->getIntAttribute ("BitRate", 128);
    // The setting is in kbit/s and the encoder takes bit/s: 128 becomes 128000.
    opened = encoder.open (getTemporaryFile().getFullPathName().toStdString(), static_cast<int> (sampleRate),
                           numChannels, bitRate * 1000);
    if (! opened)
        setError (encoder.getError());
}

// Also runs after finishTarget and after a failed open, so it relies on finish accepting both.
CPKWMAFileConverter::~CPKWMAFileConverter() { encoder.finish(); }

bool CPKWMAFileConverter::writeFrames (float** channels, int frames)
{
    if (encoder.write (channels, frames))
        return true;
    setError (encoder.getError());
    return false;
}

bool CPKWMAFileConverter::finishTarget()
{
    if (encoder.finish())
        return true;
    setError (encoder.getError());
    return false;
}
