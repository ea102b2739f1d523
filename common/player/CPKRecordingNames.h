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
// The first "My Recording N" + extension in `folder`, N from 1, whose number no file there has in
// any format: a take filed as WAVE and one filed as WMA after a format change are told apart by name.
juce::File makeRecordingPath (const juce::File& folder, const juce::String& formatWord);
// A new raw take in `folder`: "Plektra Take <YYYYMMDD-HHMMSS>.pcm", numbered on when that name or the
// name it is recorded under (the recorder's partial file) is taken.
juce::File makeTempRecordingPath (const juce::File& folder);
// The raw takes in `folder` that a recorder had not completed: named as makeTempRecordingPath names
// them, under the recorder's partial name. Sorted by name, so oldest first.
juce::Array<juce::File> findPartialTakes (const juce::File& folder);
// Every raw take in `folder` that was not filed: the partial ones, and those complete or renamed
// as recovered that a run ended before it had filed. Sorted by name, so oldest first.
juce::Array<juce::File> findUnfiledTakes (const juce::File& folder);
// The name a take left by an ended run is filed from: "Plektra Take <date> recovered.pcm" beside
// it (numbered on when taken); a take already named so keeps its name.
juce::File recoveredNameFor (const juce::File& take);
// The note a filing keeps beside its raw take while it runs: "<the take's name>.filing", holding the
// path of the recording it makes. That recording standing under its name tells a later start that
// the take was filed, even when the run ended before the raw take went.
juce::File filingNoteFor (const juce::File& take);
} // namespace recordingnames
