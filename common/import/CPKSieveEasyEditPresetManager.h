#pragma once

#include "marlow_juce/common/CMBXSingleton.h"

#include <juce_core/juce_core.h>

#include <memory>

// The presets of the Sieve editor's easy view: per mode (Reduce, Extract) one preset for every
// instrument part (0..8) and pan position (0..9), each a full set of the Sieve unit's parameters.
// Applies a preset, recognises which preset the current Sieve program equals, and carries the last
// applied key over into the other mode's set before a mode switch. A user file in the program's
// data folder replaces a built-in set as a whole; every operation reads the sets afresh.
//
// Threads: message thread only; the effect engine hands the parameters on to the audio thread.
class CPKSieveEasyEditPresetManager : public CMBXSingleton<CPKSieveEasyEditPresetManager>
{
public:
    CPKSieveEasyEditPresetManager() = default;
    ~CPKSieveEasyEditPresetManager() override = default;

    int getCurrentInstPart() const noexcept { return currentInstPart; }
    int getCurrentPan() const noexcept { return currentPan; }
    int findPresetInstPart() const;
    int findPresetPan() const;
    bool isCurrentPresetUnchanged() const;
    bool applyPreset (int instPart, int pan);
    void applyCurrentPreset();

    // The set of a mode: the user's file when it parses, else the built-in resource; null when
    // neither is there.
    static std::unique_ptr<juce::XmlElement> loadPresetSet (bool extract);
    static juce::File getUserPresetFile (bool extract);

private:
    static bool presetMatchesProgram (const juce::XmlElement* preset);
    static void applyPresetParameters (const juce::XmlElement& preset);
    static const juce::XmlElement* findPreset (const juce::XmlElement& set, int instPart, int pan);
    const juce::XmlElement* findMatch (std::unique_ptr<juce::XmlElement>& holder) const;

    std::unique_ptr<juce::XmlElement> lastApplied;
    int currentInstPart = -1;
    int currentPan = -1;
};
