#pragma once

#include "common/audio/CPKAudioFileConverter.h"

#include <juce_core/juce_core.h>

#include <memory>

// The converter of a finished raw recording (".pcm") into the format word's file: "WAVE" or "AIFF"
// (16-bit stereo 44100 Hz) or "WMA" (Windows Media audio; `settings` may carry the integer attribute
// "BitRate" in kbit/s, 128 without it). The word is compared exactly. Null for any other word, for a
// source that is not a ".pcm" file, and when the target cannot be created (the source is then left
// alone). `deleteSource`: the source is deleted once the destination is complete, never otherwise.
//
// Use: createRecordingConverter, then runThread (5) on the message thread (or convert() off it), then
// getOutcome / getDestinationPath, then destroy the converter.
std::unique_ptr<CPKAudioFileConverter> createRecordingConverter (const juce::String& formatWord,
                                                                 const juce::String& sourcePath,
                                                                 const juce::String& destinationPath,
                                                                 const juce::XmlElement* settings, bool deleteSource);
