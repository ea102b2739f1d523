#pragma once

#include "externals/Kelpie/library/transport/CAudioFileRecorderBase.h"

#include <atomic>
#include <memory>

class CRingBufferDsd;
class CSimpleBufferDsd;
class DsdBlockMeter;

// Records 1-bit DSD: render passes the bytes through (one byte array per channel behind the float**
// of the transport, counts in 1-bit samples), meters them through a decimation filter and, while
// recording, queues them; the writing thread hands 4096-byte blocks to the writer.
class CAudioFileRecorderDsd : public CAudioFileRecorderBase
{
public:
    static constexpr unsigned queueBytes = 2097152;
    static constexpr unsigned blockBytes = 4096;
    static constexpr unsigned meterFrames = 32768;

    explicit CAudioFileRecorderDsd (unsigned short channels);
    ~CAudioFileRecorderDsd() override;

    bool start (int priority) override;
    // [audio]
    int render (const float** in, float** out, int samples) override;
    double getBufferFillPercent() override;

protected:
    void onOpen() override;
    unsigned getQueued() const noexcept override;
    unsigned getBlockUnits() const noexcept override { return blockBytes; }
    bool writeBlock (unsigned bytes) override;

private:
    std::unique_ptr<CRingBufferDsd> queue;
    std::unique_ptr<CSimpleBufferDsd> work;
    // Used by render only; a restart asks render to clear its history rather than touching it.
    std::unique_ptr<DsdBlockMeter> meter;
    std::atomic<bool> meterResetPending { false };
};
