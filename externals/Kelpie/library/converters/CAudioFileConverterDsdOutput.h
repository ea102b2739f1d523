#pragma once

#include "externals/Kelpie/library/converters/CAudioFileConverterBase.h"

class CSimpleBufferDsd;
class CConverterDsdOutputDspBase;

// DSD output at 2822400, 5644800 or 11289600 Hz from PCM or DSD input. The dynamic control runs on
// the input before the modulator. A stream at its own rate keeps its own bits: only the fades are
// re-modulated, and the job switches between the two streams where their bits agree. A stream that
// ends in the modulator is steered to rest and cut where it turns into the idle pattern.
class CAudioFileConverterDsdOutput : public CAudioFileConverterBase
{
public:
    static constexpr uint32_t dsdBytes = 4096;
    // Samples over which a settling offset walks the first integrator to zero.
    static constexpr uint32_t settleSamples = 131072;

    explicit CAudioFileConverterDsdOutput (uint16_t channels);
    ~CAudioFileConverterDsdOutput() override;

    // 3 x input number + output number, or -1.
    static int pairIndex (uint32_t inputRate, uint32_t outputRate) noexcept;

protected:
    bool createConverter() override;
    void setupDynamicControl() override;
    uint32_t computeBlockFrames() override;
    bool prepare() override;
    void primeConverter() override;
    void processBody() override;
    void flushConverter() override;
    void processSameRate() override;
    void notifyProgress() override;

private:
    CConverterDsdOutputDspBase& dsd() const;
    uint32_t writeDsd (uint8_t* const* buffer, uint32_t bits);
    // The first integrator of a channel, wrapped into [-1, 1].
    float wrappedIntegrator (int channel) const;

    void remodulateFadeIn();
    bool switchToCopy();
    uint32_t copyDsdBlock();
    bool switchToRemodulation();
    void remodulateToEnd();
    bool finishStream();
    void remodulateWhile (bool untilFadeInEnds);

    std::unique_ptr<CSimpleBufferDsd> dsdBuffer;
    // The two halves of a splice: the input's bits and the same stretch re-modulated.
    std::unique_ptr<CSimpleBufferDsd> spliceInput, spliceRemodulated;
};
