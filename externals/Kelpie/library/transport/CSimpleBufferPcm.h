/*
 * Owns the channel arrays and lends them out as raw pointers, which stay valid only as long as the
 * block lives.
 */
#pragma once

#include <cstdint>

// A block of 32-bit samples per channel (at most two), each array aligned to 16 bytes.
class CSimpleBufferPcm
{
public:
    static constexpr unsigned maxChannels = 2;

    CSimpleBufferPcm (unsigned size, unsigned channels);
    virtual ~CSimpleBufferPcm();

    // Not copyable, since two blocks would free the same arrays.
    CSimpleBufferPcm (const CSimpleBufferPcm&) = delete;
    CSimpleBufferPcm& operator= (const CSimpleBufferPcm&) = delete;

    virtual void clear();

    float** getBuffers() noexcept { return channels; }
    float* getChannel (uint16_t index) noexcept { return index < channelCount && index < maxChannels ? channels[index] : nullptr; }
    unsigned getChannelCount() const noexcept { return channelCount; }
    unsigned getSize() const noexcept { return size; }
    void clearChannel (uint16_t index);
    void addToChannels (const float* values);
    void fillChannels (const uint32_t* values);

protected:
    // Entries past the channel count stay null. Protected so that the ring can use the arrays as
    // its storage.
    float* channels[maxChannels] = {};
    uint16_t channelCount = 0;
    uint32_t size = 0;
};
