#pragma once

#include "externals/Kelpie/library/CAiffFileRead.h"

// Reads AIFC files of compression type "sowt": AIFF's integer PCM stored least significant byte first.
class CAifcSowtFileRead : public CAiffFileRead
{
public:
    ~CAifcSowtFileRead() override = default;

protected:
    int readCommonChunk (int64_t fileSize) override;
    const char* getFormType() const override { return "AIFC"; }
    void convertFrames (const uint8_t* src, int32_t* const* dst, uint32_t frames, uint32_t offset) override;
    void convertFrames (const uint8_t* src, float* const* dst, uint32_t frames, uint32_t offset) override;
};
