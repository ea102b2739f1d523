#pragma once

#include <juce_core/juce_core.h>

class CPKPreferences;

// Bringing settings files of older versions up to date; loading runs both, in this order.
// The forms without a store act on the store singleton.

// A file that no element stamps with a "Version" predates the recording format choice: Format 2.
void upgradeRecordingFormatSetting (juce::XmlElement* root);
void upgradeRecordingFormatSetting (CPKPreferences& store, juce::XmlElement* root);

// Files older than 1.11 used a buffer size the interface no longer offers: BufferSize2 256.
void upgradeAudioDeviceSettings (juce::XmlElement* root);
void upgradeAudioDeviceSettings (CPKPreferences& store, juce::XmlElement* root);

// The number the audio-device upgrade compares: the version without its last part, dots removed
// ("1.10.2" -> 110, "1.0.3" -> 10, "" -> 0).
int versionNumberWithoutLastPart (const juce::String& version);
