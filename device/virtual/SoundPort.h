#pragma once

#include <cstdint>

// The analog side of the virtual interface: where its inputs come from and where its outputs go.
// Samples are left-aligned signed 32-bit integers, two channels interleaved. Called from the bus's
// frame clock, once per packet.
namespace plektra::device
{
class SoundPort
{
public:
    virtual ~SoundPort() = default;

    virtual void configure (int sampleRate) {}                         // [any]
    virtual void capture (std::int32_t* interleaved, int frames) = 0;  // [audio] fill the inputs
    virtual void play (const std::int32_t* interleaved, int frames) = 0; // [audio] take the outputs
};
} // namespace plektra::device
