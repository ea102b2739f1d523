#pragma once

#include <cstdint>
#include <span>

// Walks the descriptors of a configuration descriptor. Every step checks the length byte against
// what is left, so a damaged descriptor ends the walk instead of reading past the buffer.
namespace plektra::usb
{
class ConfigurationWalker
{
public:
    explicit ConfigurationWalker (std::span<const std::uint8_t> configuration) : bytes (configuration) {}

    // The next whole descriptor after the 9-byte header, or an empty span at the end or at a
    // descriptor whose length is 0 or runs past the end.
    std::span<const std::uint8_t> next()
    {
        if (position == 0)
            position = bytes.size() >= 9 ? bytes[0] : bytes.size();
        if (position + 2 > bytes.size())
            return {};
        const std::size_t len = bytes[position];
        if (len < 2 || position + len > bytes.size())
            return {};
        auto d = bytes.subspan (position, len);
        position += len;
        return d;
    }

    // The descriptor that next() would give, without moving on.
    std::span<const std::uint8_t> peek()
    {
        const auto saved = position;
        auto d = next();
        position = saved;
        return d;
    }

private:
    std::span<const std::uint8_t> bytes;
    std::size_t position = 0;
};
} // namespace plektra::usb
