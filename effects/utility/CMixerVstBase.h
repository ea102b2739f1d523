#pragma once

#include "effects/framework/ParameterRecord.h"
#include "effects/framework/ValueHandOver.h"
#include "platform/vst/AudioEffectX.h"

#include <atomic>
#include <cstdint>

// A stereo mixer of N input channels (at most 10) into two buses: MASTER (outputs 1 and 2) and
// OUT3/4 (outputs 3 and 4, the channels whose REC is on). Every channel has VOLUME, PAN (a balance
// law), MUTE and REC; every channel and both buses keep a peak meter. Answers the units' selectors 0..5.
//
// Threads: processReplacing [audio]; parameter writes and meter reads [any]. Every setting is designed
// under the writer lock into one record of all channels, handed over whole behind one atomic index
// (ValueHandOver) and taken at the start of the next block, so a pan's two gains never arrive apart.
// The smoothed gains belong to the audio thread; a reset of the channels reaches them as a counter.
// The peak meters are atomics, and a meter read raises a reset flag that only the audio thread lowers.
class CMixerVstBase : public AudioEffectX
{
public:
    static constexpr VstInt32 kMaxChannels = 10;
    static constexpr float kGainFloor = 3.162278e-10f; // −190 dB, where a gain is meant to be 0
    static constexpr float kMaxVolumeGain = 1.9952620f; // +6 dB
    static constexpr float kDefaultVolume = 0.795276f;  // 0 dB on the fader
    static constexpr int kFaderTableSize = 128;
    static const float kFaderTable[kFaderTableSize];
    static const ParameterRecord kKindRecords[4];

    enum Kind : VstInt32
    {
        kVolume = 0,
        kPan,
        kMute,
        kRec
    };

    // One channel's (or bus's) designed settings.
    struct ChannelSettings
    {
        float volumeGain;
        float volumeValue;
        float volumeCoefficient;
        float panGainLeft;
        float panGainRight;
        float panValue;
        float panCoefficient;
        float muteGain;
        float recEnabled;
        std::uint32_t smoothingResets; // raised by resetChannels: the smoothed gains start over
    };

    CMixerVstBase (audioMasterCallback audioMaster, VstInt32 channelCount);

    void setSampleRate (float rate) noexcept override;
    void processReplacing (float** inputs, float** outputs, VstInt32 frames) noexcept override; // [audio]
    void setParameter (VstInt32 index, float value) noexcept override;
    float getParameter (VstInt32 index) noexcept override;
    void getProgramName (char* name) noexcept override;
    void getParameterLabel (VstInt32 index, char* text) noexcept override;
    void getParameterDisplay (VstInt32 index, char* text) noexcept override;
    void getParameterName (VstInt32 index, char* text) noexcept override;
    VstInt32 getVendorVersion() noexcept override { return 0x50000; }
    VstIntPtr vendorSpecific (VstInt32 selector, VstIntPtr index, void* ptr, float opt) noexcept override;

    virtual VstInt32 getMixerId() const noexcept { return makeFourCC ('G', 'M', 'I', 'X'); }
    virtual void resetChannels (VstInt32 recordCount) noexcept;
    virtual void setChannelVolume (VstInt32 record, float value) noexcept;
    virtual void setChannelPan (VstInt32 record, float value) noexcept;
    virtual void setChannelMute (VstInt32 record, float value) noexcept;
    virtual void setChannelRec (VstInt32 record, float value) noexcept;
    virtual void setValue (VstInt32 index, float value) noexcept;
    virtual float getValue (VstInt32 index) noexcept;
    virtual void getChannelParameterName (VstInt32 record, VstInt32 kind, char* text) noexcept;
    virtual void getVolumeText (VstInt32 record, char* text) noexcept;
    virtual void getPanText (VstInt32 record, char* text) noexcept;
    virtual void getMuteText (VstInt32 record, char* text) noexcept;
    virtual void getRecText (VstInt32 record, char* text) noexcept;
    virtual void getParameterInfo (VstInt32 index, VstInt32 field, void* out) noexcept;
    virtual void getMeterValue (VstInt32 code, float* out) noexcept;
    virtual float getChannelMeter (VstInt32 record, VstInt32 side) noexcept;
    virtual float computeSmoothingCoefficient (VstInt32 index, float rate, float seconds) noexcept;
    virtual VstInt32 getChannelCount() const noexcept { return channelCount; }

    // The laws, exposed for tests and panes.
    static float quantizeGainToTenthDecibel (float gain, float scale) noexcept;
    static void formatDecibelText (float dB, char* text) noexcept; // 6 bytes at least
    static void formatPanText (VstInt32 position, char* text) noexcept; // 8 bytes at least
    static float panGainRightAt (VstInt32 position) noexcept; // R[p], p 0..126
    static float panGainLeftAt (VstInt32 position) noexcept;  // L[p] = R[126 − p]

    // What the buses do to a sum beyond full scale: pass it (None), clip it at ±1 (Clipper, what the
    // mixer always did) or bend it smoothly into ±1 with tanh (Saturation).
    enum PostProcessType : int
    {
        kPostProcessNone = 0,
        kPostProcessClipper = 1,
        kPostProcessSaturation = 2
    };
    // [any] Read once per block; a value outside 0..2 is refused and the type stays.
    void setPostProcessType (int type) noexcept;
    int getPostProcessType() const noexcept { return m_nPostProcessType.load (std::memory_order_relaxed); }

    // [any] The designed settings of a record (the channels, then MASTER and OUT3/4).
    ChannelSettings getRecord (VstInt32 record) const noexcept { return settings.design().channel[clampRecord (record)]; }

protected:
    VstInt32 clampRecord (VstInt32 record) const noexcept;
    VstInt32 clampIndex (VstInt32 index) const noexcept;

private:
    static constexpr VstInt32 kMaxRecords = kMaxChannels + 2;
    struct MixerSettings
    {
        ChannelSettings channel[kMaxRecords];
    };
    struct Smoothing // [audio]
    {
        float volume, panLeft, panRight;
        std::uint32_t resetsSeen;
    };
    struct Meter
    {
        std::atomic<float> peakLeft { 0.0f };
        std::atomic<float> peakRight { 0.0f };
        std::atomic<float> peakLeftReset { 0.0f };
        std::atomic<float> peakRightReset { 0.0f };
    };

    VstInt32 recordCount() const noexcept { return channelCount + 2; }
    static void designVolume (ChannelSettings& c, float value) noexcept;
    static void designPan (ChannelSettings& c, float value) noexcept;
    template <typename Change>
    void changeRecord (VstInt32 record, Change&& change) noexcept
    {
        const VstInt32 r = clampRecord (record);
        settings.change ([r, &change] (MixerSettings& d) { change (d.channel[r]); });
    }

    VstInt32 channelCount;
    std::atomic<int> m_nPostProcessType { kPostProcessClipper };
    ValueHandOver<MixerSettings> settings;
    Smoothing smoothing[kMaxRecords] = {};
    Meter meters[kMaxRecords];
};
