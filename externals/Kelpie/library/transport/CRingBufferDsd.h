#pragma once

#include "externals/Kelpie/library/transport/CRingBuffer.h"

// The ring of DSD bytes, counted in bytes; short reads fill with the idle byte 0x96.
class CRingBufferDsd : public CRingBuffer<CSimpleBufferDsd, uint8_t>
{
public:
    using CRingBuffer::CRingBuffer;
};
