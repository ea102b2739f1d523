#pragma once

#include "externals/Kelpie/library/transport/CAudioFilePlayerBase.h"

#include <memory>

class CRealTimeFsConverterPcmOutput;
class CRingBufferPcm;
class CSimpleBufferPcm;

// Plays an audio file as float PCM at a fixed output rate: the decoding thread reads the file,
// converts it to the output rate and fills a ring of 262144 frames; render takes blocks from the ring
// through the dynamic control. The priming gate (no-data flag) keeps a half-filled ring silent after
// every locate until 65536 frames are buffered or the file is read to its end.
class CAudioFilePlayerPcmOutput : public CAudioFilePlayerBase
{
public:
    static constexpr unsigned ringFrames = 262144;
    static constexpr unsigned decodeFrames = 16384;
    static constexpr unsigned conversionFrames = 1024;
    static constexpr unsigned primedFrames = 65536;

    explicit CAudioFilePlayerPcmOutput (unsigned short channels);
    ~CAudioFilePlayerPcmOutput() override;

    bool start (int priority) override;
    double getBufferFillPercent() override;
    double getLatencySeconds();

protected:
    void run() override;
    unsigned readOutput (float** out, unsigned frames) noexcept override;
    void configureConverter() override;
    void fillSilence (float** out, unsigned frames, unsigned offset) noexcept override;
    bool isEndReached() override;
    void dropDecoded (double seconds) override;

    bool hasRoomForBlock() override;
    void decodeBlock() override;
    void flushOutput() override;

private:

    double rateRatio = 1.0;
    int64_t framesDecoded = 0;
    std::unique_ptr<CRingBufferPcm> ring;
    std::unique_ptr<CSimpleBufferPcm> decodeBuffer;
    std::unique_ptr<CSimpleBufferPcm> conversionBuffer;
    std::unique_ptr<CRealTimeFsConverterPcmOutput> converter;
};
