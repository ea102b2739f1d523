#pragma once

#include "externals/Kelpie/library/transport/CRingBuffer.h"

// The ring of float frames; short reads fill with 0.0.
class CRingBufferPcm : public CRingBuffer<CSimpleBufferPcm, float>
{
public:
    using CRingBuffer::CRingBuffer;
};
