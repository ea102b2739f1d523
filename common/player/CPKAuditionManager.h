#pragma once

#include "common/audio/CPKAudioBlockSource.h"
#include "marlow_juce/common/CMBXListenerOwner.h"
#include "marlow_juce/common/CMBXSingleton.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>
#include <vector>

class CPKAuditionManager;

class CPKAuditionManagerListener
{
public:
    virtual ~CPKAuditionManagerListener() = default;
    virtual void auditionChanged (CPKAuditionManager*) {}
};

// The short audition riffs: a list of riffs (from "Audition_Template" the first time, then the
// user's "Audition.xml"), the selected one, and its looping playback into the audio processor's
// block. The riff is held in memory whole, so the loop is seamless and the audio thread reads no
// file; it only try-locks (a block it cannot take is silent).
class CPKAuditionManager : public CMBXSingleton<CPKAuditionManager>, public CMBXListenerOwner<CPKAuditionManagerListener>,
                           public CPKAudioBlockSource
{
public:
    struct RiffItem
    {
        int menuId = 0; // the riff's ID read as hexadecimal digits
        juce::String name;
        bool ticked = false;
    };

    // Reads "Audition.xml" from the per-user folder, else the built-in template; loads the
    // selected riff.
    CPKAuditionManager();
    ~CPKAuditionManager() override;

    CMBXCriticalSection& getLock() override { return getClassLock(); }

    // [message] Writes the settings to "Audition.xml" through a temporary file.
    bool saveSettings();
    // [message] Starts and stops the selected riff and tells the listeners.
    void startAudition();
    void stopAudition();
    bool isPlaying() const noexcept { return playing.load(); }
    // [message] The riff with that menu ID becomes the selected one; its sound is loaded (playback
    // pauses meanwhile) and restarts when `play` is set. False for an unknown ID.
    bool selectRiff (int menuItemId, bool play, bool flag);
    // [message] The riff menu's items in list order, the selected riff ticked.
    std::vector<RiffItem> getRiffMenuItems() const;
    int getSelectedRiffMenuId() const;

    static juce::File getSettingsFile();

    // [not the audio thread; while the device is stopped] The riffs are made at 44.1 kHz; at any
    // other device rate the selected one is converted once, whole, so that it keeps its tempo and
    // pitch and still loops without a seam.
    void setDeviceSampleRate (double rate) override;
    double getDeviceSampleRate() const noexcept { return deviceRate.load(); }

    // [audio] Adds nothing, writes the playing riff (or silence) into the two channels.
    virtual void processAudio (float** channels, int frames) noexcept;
    void processAudioBlock (float** out, int frames) noexcept override { processAudio (out, frames); }

    // The riff's ID text ("0000000A") as its menu ID: the absolute value of the hexadecimal digits.
    static int menuIdOf (const juce::String& idText) noexcept;

protected:
    // For tests: a manager over the given settings, without the per-user file.
    explicit CPKAuditionManager (std::unique_ptr<juce::XmlElement> settingsToUse);

private:
    void loadSelectedRiff();
    const juce::XmlElement* findRiff (int menuId) const;

    std::unique_ptr<juce::XmlElement> settings; // message thread
    std::atomic<bool> playing { false };
    static constexpr double riffRate = 44100.0;
    std::atomic<double> deviceRate { riffRate };

    std::mutex soundLock; // the audio thread only try-locks it
    std::vector<float> sound;
    float level = 1.0f;
    size_t readPosition = 0;
};
