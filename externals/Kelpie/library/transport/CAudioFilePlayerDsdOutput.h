#pragma once

#include "externals/Kelpie/library/transport/CAudioFilePlayerBase.h"

#include <atomic>
#include <memory>

class CRingBufferDsd;
class CSimpleBufferDsd;
class DsdBlockMeter;

// Plays a 1-bit file as DSD bytes at 2822400 Hz: the decoding thread fills a ring of 524288 bytes per
// channel, render hands out whole bytes (one byte array per channel behind the float** of the
// transport, counts in 1-bit samples) and meters them through a decimation filter to 44100 Hz.
class CAudioFilePlayerDsdOutput : public CAudioFilePlayerBase
{
public:
    static constexpr unsigned ringBytes = 524288;
    static constexpr unsigned blockBytes = 4096;
    static constexpr unsigned meterFrames = 4096;
    // The priming gate opens once more than this many bytes are buffered.
    static constexpr unsigned primedBytes = 131071;
    static constexpr int rate = 2822400;

    explicit CAudioFilePlayerDsdOutput (unsigned short channels);
    ~CAudioFilePlayerDsdOutput() override;

    // Refuses inputs that are not 1-bit sources.
    bool start (int priority) override;
    double getBufferFillPercent() override;
    // The peaks of the decimated output, relative to half modulation.
    void getLevels (float* decibels) override;

protected:
    void run() override;
    unsigned readOutput (float** out, unsigned samples) noexcept override;
    void configureConverter() override {}
    void fillSilence (float** out, unsigned samples, unsigned offset) noexcept override;
    bool isEndReached() override;
    void dropDecoded (double seconds) override;
    bool hasRoomForBlock() override;
    void decodeBlock() override;
    void flushOutput() override;

private:
    std::unique_ptr<CSimpleBufferDsd> dsdBuffer;
    std::unique_ptr<CRingBufferDsd> ring;
    // Used under the output lock only.
    std::unique_ptr<DsdBlockMeter> meter;
    std::atomic<float> peaks[maxChannels];
};
