#pragma once

#include "externals/Kelpie/library/converters/CAudioFileConverterBase.h"

// PCM output at 44.1 to 192 kHz from PCM or DSD input; the dynamic control runs on the converted
// blocks at the output rate, and the tail is faded out over the converter's latency.
class CAudioFileConverterPcmOutput : public CAudioFileConverterBase
{
public:
    enum RollOff
    {
        rollOffFast = 0,
        rollOffSlow = 1,
        rollOffPlain = 2
    };
    static constexpr uint32_t outputFrames = 4096;

    explicit CAudioFileConverterPcmOutput (uint16_t channels);
    ~CAudioFileConverterPcmOutput() override;

    // The filter of 2822400 Hz to 176400 and 192000 Hz; a change drops a converter of those pairs so
    // that the next set-up builds the chosen one.
    void setRollOff (int value);
    int getRollOff() const noexcept { return rollOff; }

    // 6 x input number + output number, or -1.
    static int pairIndex (uint32_t inputRate, uint32_t outputRate) noexcept;

protected:
    bool createConverter() override;
    void setupDynamicControl() override;
    uint32_t computeBlockFrames() override;
    void primeConverter() override;
    void processBody() override;
    void flushConverter() override;
    void processSameRate() override;
    void notifyProgress() override;

private:
    std::unique_ptr<CSimpleBufferPcm> outputBuffer;
    int rollOff = rollOffFast;
};
