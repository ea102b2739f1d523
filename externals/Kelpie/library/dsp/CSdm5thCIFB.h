#pragma once

#include <cstdint>

// Fifth-order one-bit sigma-delta modulator (cascade of integrators with feedback, two resonators),
// turning float samples into packed DSD bytes at the same rate, up to four channels at once. The
// input enters the first integrator; each integrator feeds the next with 1/16, 1/8, 1/4 and 1/2; the
// output is fed back into all five, and the fifth and third integrators feed back into the fourth and
// second with -1/256. Quiet blocks get a small uniform dither so that idle tones do not form.
//
// The four channels run as the four lanes of one vector: lane i holds channel i mod the lane count,
// so spare lanes repeat a real channel and write the same bytes to the same place, and one dither
// draw per bit time serves every lane. Every step runs with rounding toward zero and flushed
// denormals, so the output bits are the same on any x86-64 processor.
class CSdm5thCIFB
{
public:
    static constexpr int maxLanes = 4;
    static constexpr unsigned delay = 16;

    explicit CSdm5thCIFB (int channels);
    virtual ~CSdm5thCIFB();

    CSdm5thCIFB (const CSdm5thCIFB&) = delete;
    CSdm5thCIFB& operator= (const CSdm5thCIFB&) = delete;

    // Modulates frames samples of every lane's channel; answers the one-bit samples written per
    // channel, always whole bytes. Up to seven samples that do not complete a byte wait for the next
    // call. Until the first block that is not digital silence, silence is written as idle bytes.
    virtual int process (const float* const* input, unsigned char* const* output, int frames);
    virtual void reset();
    virtual unsigned getDelay() const { return delay; }
    virtual unsigned getUpFactor() const { return 1; }
    virtual unsigned getDownFactor() const { return 1; }

    // The reset above, as a plain call that answers 0.
    int resetModulator();
    int getChannelCount() const noexcept { return lanes; }
    // 0 for a stage of 5 or more or a channel outside the lanes.
    float getIntegratorValue (int stage, int channel) const noexcept;
    // Input peak since the last call for this channel, in half-dB steps relative to half modulation;
    // clears the peak.
    float getInputLevelDb (int channel) noexcept;
    bool setDither (bool on) noexcept;
    bool isDitherOn() const noexcept { return ditherOn; }
    // Whether an integrator of the channel reached its bound since the last test; clears the record.
    bool isChannelOverloaded (int channel) noexcept;
    // The test above channel by channel, stopping at the first overloaded one.
    bool isOverloaded() noexcept;
    bool isStarted() const noexcept { return started; }
    // Samples waiting for the rest of their byte.
    int getPendingSamples() const noexcept;
    // The dither scale the last block chose.
    float getCurrentDitherScale() const noexcept;

    static float quietDitherScale() noexcept;
    static float mediumDitherScale() noexcept;

private:
    struct State;

    float inputPeaks[maxLanes] = {};
    float ditherQuiet = 0.0f;
    float ditherMedium = 0.0f;
    float ditherLoud = 0.0f;
    bool ditherOn = true;
    bool started = false;
    int lanes = 0;
    State* state = nullptr;
};
