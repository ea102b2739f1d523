#pragma once

#include <juce_core/juce_core.h>

// The recording format settings and the names a finished take is filed under.
namespace recordingnames
{
// Recording/Settings/Format: 0 "WAVE", 1 "AIFF", anything else "WMA".
juce::String formatWordFor (int format);
// "PCM" ".pcm", "AIFF" ".aif", "WAVE" ".wav", "AAC" ".m4a", "WMA" ".wma".
juce::String extensionFor (const juce::String& formatWord);
// Recording/Settings/BitRate index 0 to 6: 64, 96, 128, 160, 192, 256, 320; any other 128.
int bitRateFor (int index);
// The first free "My Recording N" + extension in `folder`, N from 1.
juce::File makeRecordingPath (const juce::File& folder, const juce::String& formatWord);
} // namespace recordingnames
