#pragma once

#include "externals/Kelpie/library/CAudioFileWriteBase.h"

// Base of PCM file writers: they supply writeInt and writeFloat; writeDsd takes nothing.
class CPcmFileWriteBase : public CAudioFileWriteBase
{
public:
    ~CPcmFileWriteBase() override = default;
    uint32_t writeDsd (uint8_t* const* channels, uint32_t bitCount) override { return 0; }
    uint32_t writeInt (int32_t* const* channels, uint32_t frames) override = 0;
    uint32_t writeFloat (float* const* channels, uint32_t frames) override = 0;
};
