#pragma once

#include "effects/framework/CNQFXVst.h"

#include <atomic>
#include <cstdint>
#include <memory>

// The Sieve unit: reduces or extracts the guitar of a stereo song by where each frequency
// component sits in the stereo image. Its output runs exactly kLatency samples behind its input,
// the latency it announces to the player.
//
// Both channels are cut into frames of 8192 samples every 4096 samples (at fixed sample positions,
// whatever the call sizes), each frame is transformed, every bin inside the band gets a gain from its
// place in the stereo image through the beam curve, and the frames are transformed back, windowed and
// overlap-added.
//
// Threads: processBlock runs on the player's read-ahead thread [audio]; it takes no lock and never
// allocates. Parameter stores come from the engine at any moment and are single relaxed atomic
// fields: processBlock reads mode, on/off, smoothing and band once per call, the version once per
// frame and the curve fields for every bin. resume and destruction must NOT overlap processBlock:
// the unit has no lock of its own, and keeping them apart is the caller's (the player's) duty.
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

    static constexpr int kFrameSize = 8192;
    static constexpr int kHop = 4096;
    static constexpr int kBins = kFrameSize / 2;
    static constexpr int kWorkIndexSize = 66;

private:
    friend class SieveProcessingProbe; // the tests' view of the processing state

    void clearProcessingState() noexcept;
    void processFrame (bool extractionMode, bool onNow, bool smoothNow, std::int32_t lo, std::int32_t hi) noexcept; // [audio]
    void applyBinGains (std::int32_t lo, std::int32_t hi, bool extractionMode, bool smoothNow, bool off) noexcept; // [audio]
    double beamCurve (double x) const noexcept; // [audio]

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

    // Processing state, allocated at construction; nothing is allocated while processing.
    std::unique_ptr<float[]> inputRing[2];
    std::unique_ptr<double[]> accumulator[2];
    std::unique_ptr<double[]> frameBuffer[2];
    std::unique_ptr<int[]> fftWorkIndex;
    std::unique_ptr<double[]> fftTable;
    std::unique_ptr<double[]> previousGain;
    // ringWritePos and outputPos move together sample by sample; ringReadPos and accumulatePos move
    // together by kHop per frame. A resume keeps all four, so frames keep their phase.
    std::int32_t ringReadPos = 0;
    std::int32_t ringWritePos = 0;
    std::int32_t outputPos = 0;
    std::int32_t accumulatePos = 0;
};
