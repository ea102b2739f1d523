#pragma once

#include "effects/framework/CNQFXVst.h"

#include <atomic>
#include <cstdint>
#include <memory>

// The Sieve unit: reduces or extracts the guitar of a stereo song by where each frequency
// component sits in the stereo image. Its output runs exactly kLatency samples behind its input,
// the latency it announces to the player.
//
// Threads: processBlock runs on the player's read-ahead thread [audio]; parameter stores come from
// the engine at any moment and are single atomic fields. resume and destruction must not overlap
// processBlock (the player keeps them apart).
class CDizezuZovevavo : public CNQFXVst
{
public:
    enum Parameter : VstInt32
    {
        kExtraction = 0,
        kOn,
        kBeamType,
        kBeamWidth,
        kBeamDirection,
        kBeamGain,
        kBandMin,
        kBandMax,
        kSmooth,
        kVersion,
        kNumParameters
    };
    static constexpr VstInt32 kNumCountedParameters = 9; // the program's Param1..Param9
    static constexpr VstInt32 kLatency = 8192;
    static constexpr VstInt32 kVendorVersion = 459009;
    static const ParameterRecord kParameters[kNumParameters];

    explicit CDizezuZovevavo (audioMasterCallback audioMaster); // [message]
    ~CDizezuZovevavo() override;

    void processVariantImpl (float**, float**, VstInt32) noexcept override {}
    void processBlock (float** in, float** out, VstInt32 frames) noexcept override; // [audio]
    void setValue (VstInt32 index, float value) noexcept override;
    void getValue (VstInt32 index, float* out) noexcept override;
    void getParameterInfo (VstInt32 index, VstInt32 field, void* out) noexcept override;
    void getCount (VstInt32 which, VstInt32* out) noexcept override;
    void getValueText (VstInt32 index, char* out) noexcept override;
    void setParameterImpl (VstInt32 index, float normalized, VstInt32 rampLength) noexcept override;
    float getParameterImpl (VstInt32 index) noexcept override;
    void getParameterDisplayImpl (VstInt32 index, char* text) noexcept override;
    void getParameterNameImpl (VstInt32 index, char* text) noexcept override;
    VstInt32 getVendorVersionImpl() noexcept override { return kVendorVersion; }
    void resumeImpl() noexcept override;

private:
    void clearProcessingState() noexcept;

    std::atomic<bool> extraction {false};
    std::atomic<bool> on {true};
    std::atomic<std::int32_t> beamType {0};
    std::atomic<float> beamWidth {0.4f};
    std::atomic<float> beamDirection {0.0f};
    std::atomic<float> beamGain {1.0f};
    std::atomic<std::int32_t> bandMin {80};
    std::atomic<std::int32_t> bandMax {1600};
    std::atomic<bool> smooth {true};
    std::atomic<std::int32_t> version {2};

    // The two input rings; the output of a sample is the ring entry written kLatency samples earlier.
    std::unique_ptr<float[]> ring[2];
    std::int32_t ringPosition = 0;
};
