/*
 * Owns the four stages of a player's output and presents them as one object. The base class covers
 * the user's settings; block processing, the song's placement for the fades and the peak readout
 * are added here. Values that the audio thread shares with control threads are held as atomics, in
 * the parts or in the peak array.
 */
#pragma once

#include "externals/Kelpie/library/transport/CDynamicControlParams.h"

#include <atomic>
#include <cstdint>
#include <memory>

// Forward declarations suffice as the parts are held by pointer; the constructor and destructor
// are defined where the full types are known.
class CDcCutFilter;
class CFadeControl;
class CGainControl;
class CPanControl;

// The end of every player's output: DC cut, gain, pan and fade in place, then a peak meter per
// channel in half-decibel steps. process runs on the audio thread; the setters on control threads.
class CDynamicControl : public CDynamicControlParams
{
public:
    static constexpr unsigned maxChannels = 4;
    // Marks a channel with no peak since the last readout; also returned for a channel out of
    // range.
    static constexpr float noPeak = -200.0f;

    explicit CDynamicControl (int channels);
    ~CDynamicControl() override;

    float setGainDb (float dB) override;
    float setPan (float pan) override;
    int setDcCut (unsigned on) override;
    void setFade (int fadeInCurve, float fadeInSeconds, int fadeOutCurve, float fadeOutSeconds) override;
    float getGainDb() const override;
    float getPan() const override;
    int isDcCut() const override;
    void getFade (int* fadeInCurve, float* fadeInSeconds, int* fadeOutCurve, float* fadeOutSeconds) const override;

    unsigned process (float** data, unsigned frames) noexcept;
    unsigned processCopy (float** input, float** output, unsigned frames) noexcept;
    float getPeakAndReset (int channel) noexcept;
    void reset();

    void setPositionSeconds (double s);
    void setDurationSeconds (double s);
    void setStartSeconds (double s);
    void setSampleRate (unsigned rate);

    float getFadeInSeconds() const;
    float getFadeOutSeconds() const;
    int64_t getFadeInFrames() const;
    int64_t getFadeOutStartFrame() const;
    uint16_t getChannelCount() const noexcept { return channels; }
    bool isNeutral() const;

    const CFadeControl& getFadeControl() const noexcept { return *fade; }
    const CPanControl& getPanControl() const noexcept { return *pan; }

private:
    std::unique_ptr<CDcCutFilter> dcCut;
    std::unique_ptr<CGainControl> gain;
    std::unique_ptr<CPanControl> pan;
    std::unique_ptr<CFadeControl> fade;
    // Set in the initialiser list, before the constructor body builds the parts from it.
    uint16_t channels;
    std::atomic<float> peaks[maxChannels];
};
