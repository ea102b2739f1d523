/*
 * Hashes bytes with SHA-1 and fills buffers with random bytes, both through OpenSSL calls.
 */
#include "platform/Crypto.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

namespace plektra::platform::crypto
{
Sha1Digest sha1 (std::span<const std::uint8_t> bytes) noexcept
{
    Sha1Digest d {};
    unsigned int len = 0;
    EVP_Digest (bytes.data(), bytes.size(), d.data(), &len, EVP_sha1(), nullptr);
    return d;
}

bool randomBytes (std::span<std::uint8_t> out) noexcept
{
    // An empty span succeeds at once, without asking the generator.
    if (out.empty())
        return true;
    return RAND_bytes (out.data(), static_cast<int> (out.size())) == 1;
}
} // namespace plektra::platform::crypto
