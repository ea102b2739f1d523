#pragma once

#include <juce_core/juce_core.h>

// Converts a finished raw take into `target` in the recording format `formatWord` ("WAVE", "AIFF",
// "WMA"), reading the take through the raw-PCM player. On the message thread it runs behind the
// progress window with its Cancel button, elsewhere in place. True when the target is complete (the
// raw take is then deleted); otherwise `error` says why and the raw take stays.
bool convertTake (const juce::File& rawTake, const juce::String& formatWord, const juce::File& target,
                  const juce::XmlElement* settings, juce::String& error);
