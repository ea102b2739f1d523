#pragma once

#include "externals/Kelpie/library/CAudioFileWriteBase.h"

// Base of DSD file writers: one bit per sample; they supply writeDsd, the PCM writes take nothing.
class CDsdFileWriteBase : public CAudioFileWriteBase
{
public:
    ~CDsdFileWriteBase() override = default;
    uint16_t getBitsPerSample() const override { return 1; }
    uint16_t setBitsPerSample (uint16_t) override { return 1; }
    uint32_t writeDsd (uint8_t* const* channels, uint32_t bitCount) override = 0;
    uint32_t writeInt (int32_t* const*, uint32_t) override { return 0; }
    uint32_t writeFloat (float* const*, uint32_t) override { return 0; }
};
