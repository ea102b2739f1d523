#pragma once

#include "marlow_juce/common/CMBXListenerOwner.h"
#include "marlow_juce/common/CMBXSingleton.h"

#include <juce_core/juce_core.h>

class CPKAuditionManager;

class CPKAuditionManagerListener
{
public:
    virtual ~CPKAuditionManagerListener() = default;
    virtual void auditionChanged (CPKAuditionManager*) {}
};

// The short audition riffs; its settings live in a file of their own ("Audition.xml").
class CPKAuditionManager : public CMBXSingleton<CPKAuditionManager>, public CMBXListenerOwner<CPKAuditionManagerListener>
{
public:
    // Reads "Audition.xml" from the per-user folder.
    CPKAuditionManager();
    ~CPKAuditionManager() override;

    CMBXCriticalSection& getLock() override { return lock; }

    // [message] Writes the settings to "Audition.xml" through a temporary file.
    bool saveSettings();
    // [message] Stops the riff that plays and tells the listeners.
    void stopAudition();

    static juce::File getSettingsFile();

    // [audio] Copies the playing riff into the two channels; silence when none plays. Virtual so that
    // the audio processor reaches it without linking the player.
    virtual void processAudio (float** channels, int frames) noexcept;

private:
    CMBXCriticalSection lock;
    std::unique_ptr<juce::XmlElement> settings;
};
