#pragma once

#include "externals/Kelpie/library/transport/CAudioFileRecorderBase.h"

#include <memory>

class CRingBufferPcm;
class CSimpleBufferPcm;

// Records float PCM: render passes the block through, meters it and, while recording, queues it; the
// writing thread hands 1024-frame blocks to the writer, and stopAndRewind writes what is left.
class CAudioFileRecorderPcm : public CAudioFileRecorderBase
{
public:
    static constexpr unsigned queueFrames = 262144;
    static constexpr unsigned blockFrames = 1024;

    explicit CAudioFileRecorderPcm (unsigned short channels);
    ~CAudioFileRecorderPcm() override;

    // [audio]
    int render (const float** in, float** out, int frames) override;
    double getBufferFillPercent() override;

protected:
    void onOpen() override;
    unsigned getQueued() const noexcept override;
    unsigned getBlockUnits() const noexcept override { return blockFrames; }
    bool writeBlock (unsigned frames) override;

private:

    std::unique_ptr<CRingBufferPcm> queue;
    std::unique_ptr<CSimpleBufferPcm> work;
};
