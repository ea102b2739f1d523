#pragma once

#include "externals/Kelpie/library/CAudioFileReadBase.h"

// Base of PCM file readers: they supply readInt and readFloat; readDsd keeps the idle default.
class CPcmFileReadBase : public CAudioFileReadBase
{
public:
    ~CPcmFileReadBase() override = default;
    uint32_t readInt (int32_t* const* channels, uint32_t frames, uint32_t offset) override = 0;
    uint32_t readFloat (float* const* channels, uint32_t frames, uint32_t offset) override = 0;
};
