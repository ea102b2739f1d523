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
    // [control] Closes: stops the thread, writes the frames still queued, state 0.
    void stopAndRewind() override;
    double getBufferFillPercent() override;

protected:
    void run() override;
    void onOpen() override;

private:
    bool writeBlock (unsigned frames);

    std::unique_ptr<CRingBufferPcm> queue;
    std::unique_ptr<CSimpleBufferPcm> work;
};
