#pragma once

#include <cstdint>

// A block of DSD bytes (8 one-bit samples each) per channel, at most two; cleared to the idle byte.
class CSimpleBufferDsd
{
public:
    static constexpr unsigned maxChannels = 2;

    CSimpleBufferDsd (unsigned size, unsigned channels);
    virtual ~CSimpleBufferDsd();

    CSimpleBufferDsd (const CSimpleBufferDsd&) = delete;
    CSimpleBufferDsd& operator= (const CSimpleBufferDsd&) = delete;

    virtual void clear();

    uint8_t** getBuffers() noexcept { return channels; }
    uint8_t* getChannel (uint16_t index) noexcept { return index < channelCount && index < maxChannels ? channels[index] : nullptr; }
    unsigned getChannelCount() const noexcept { return channelCount; }
    unsigned getSize() const noexcept { return size; }

protected:
    uint8_t* channels[maxChannels] = {};
    uint16_t channelCount = 0;
    uint32_t size = 0;
};
