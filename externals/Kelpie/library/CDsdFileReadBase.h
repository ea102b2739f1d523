#pragma once

#include "externals/Kelpie/library/CAudioFileReadBase.h"

// Base of DSD file readers: one bit per sample; they supply readDsd.
class CDsdFileReadBase : public CAudioFileReadBase
{
public:
    ~CDsdFileReadBase() override = default;
    uint16_t getBitsPerSample() const override { return 1; }
    uint32_t readDsd (uint8_t* const* channels, uint32_t bitCount, uint32_t bitOffset) override = 0;
};
