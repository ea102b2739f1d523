#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CAudioPlayerInput;

// Sources played one after the other (not owned): the current one is read until it has nothing left,
// then the next one takes over.
class CAudioInputSequence
{
public:
    explicit CAudioInputSequence (uint16_t channels = 2) : channelCount (channels) {}

    void add (CAudioPlayerInput* source) { sources.push_back (source); }
    void clear() noexcept
    {
        sources.clear();
        current = 0;
    }
    size_t getCurrentIndex() const noexcept { return current; }
    void setCurrentIndex (size_t index) noexcept { current = index < sources.size() ? index : current; }

    // DSD frames (bits per channel) from the current source on; an empty sequence gives idle bytes and 0.
    uint32_t readDsdFromSequence (uint8_t* const* channels, uint32_t frames, uint32_t offset);

private:
    std::vector<CAudioPlayerInput*> sources;
    size_t current = 0;
    uint16_t channelCount;
};
