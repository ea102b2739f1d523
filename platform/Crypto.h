#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// Hashing and random bytes over OpenSSL's libcrypto.
namespace plektra::platform::crypto
{
using Sha1Digest = std::array<std::uint8_t, 20>;

Sha1Digest sha1 (std::span<const std::uint8_t> bytes) noexcept;

// Cryptographically strong random bytes; false when the generator cannot deliver (never silently
// weak bytes).
bool randomBytes (std::span<std::uint8_t> out) noexcept;
} // namespace plektra::platform::crypto
