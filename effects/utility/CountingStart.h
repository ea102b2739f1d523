#pragma once

#include "effects/utility/ClickPlektra.h"
#include "effects/framework/ParameterRecord.h"
#include "effects/framework/ValueHandOver.h"
#include "platform/vst/AudioEffectX.h"

#include <atomic>
#include <cstdint>
#include <memory>

// The count-in unit: listens on the guitar input for four taps at a steady pace, echoes each with a
// click on output 1, and about one beat after the fourth tap sends its host the start note
// (note-on 0x90 0x5A 0x7F) through audioMasterProcessEvents.
//
// Threads: processReplacing [audio]; setters and the sample rate [any], designed whole and handed
// over behind one atomic index (ValueHandOver), taken at the start of the next block. suspend and
// resume [any, the audio thread too: the engine arms the unit where it runs] never wait: the active
// flag and a restart counter share one atomic word the next block answers. The detector's getters
// are for the audio thread or between blocks.
class CountingStart : public AudioEffectX
{
public:
    enum Parameter : VstInt32
    {
        kSense = 0,
        kCountVolume,
        kTimingAdjustment,
        kNumParameters
    };
    static const ParameterRecord kParameters[kNumParameters];

    enum DetectorState : VstInt32
    {
        kWaiting = 1,
        kOneTap = 2,
        kCounting = 4
    };

    static constexpr unsigned char kStartKey = 0x5A;

    explicit CountingStart (audioMasterCallback audioMaster);
    // With given clicks instead of the embedded ones.
    CountingStart (audioMasterCallback audioMaster, std::unique_ptr<ClickPlektra> clicks);
    ~CountingStart() override;

    void suspend() noexcept override;
    void resume() noexcept override;
    void setSampleRate (float rate) noexcept override;
    void processReplacing (float** in, float** out, VstInt32 frames) noexcept override; // [audio]
    void setParameter (VstInt32 index, float value) noexcept override;
    float getParameter (VstInt32 index) noexcept override;
    void getParameterLabel (VstInt32 index, char* label) noexcept override;
    void getParameterDisplay (VstInt32 index, char* text) noexcept override;
    void getParameterName (VstInt32 index, char* text) noexcept override;
    VstIntPtr vendorSpecific (VstInt32 selector, VstIntPtr index, void* ptr, float opt) noexcept override;

    VstInt32 getDetectorState() const noexcept { return state; }
    VstInt32 getTapCount() const noexcept { return tapCount; }
    VstInt32 getBeatInterval() const noexcept { return beatInterval; }
    bool isActive() const noexcept { return (runRequest.load (std::memory_order_acquire) & 1u) != 0; }
    ClickPlektra& getClick() noexcept { return *click; }

private:
    struct Settings
    {
        float sense;
        float timingOffset;
        float clickLevel;
        float rate;
    };

    void requestRun (bool activate) noexcept;
    void resetDetection() noexcept;
    void onTap (VstInt32 k, VstInt32 frame) noexcept;
    void onStart (VstInt32 frame) noexcept;
    void sendNote (unsigned char key, VstInt32 frame) noexcept;

    ValueHandOver<Settings> settings { Settings { 0.47f, 0.71f, 0.8f, 44100.0f } };
    // Bit 0 whether the unit is active, the bits above it how many times the detection restarted.
    std::atomic<std::uint32_t> runRequest { 0 };
    const float windowFactor = 0.1f;
    const VstInt32 countTarget = 4;
    // [audio] only from here on.
    std::uint32_t restartsSeen = 0;
    float envelope = 0.0f;
    float rise = 0.0f;
    float levelSum = 0.0f;
    VstInt32 windowCounter = 0;
    VstInt32 interval = 0;
    VstInt32 countdown = 0;
    VstInt32 beatInterval = 0;
    VstInt32 state = kWaiting;
    std::unique_ptr<ClickPlektra> click;
    VstInt32 tapCount = 0;
    bool active = false;  // as the current block took it
    float clickGain = 0.0f;
};
