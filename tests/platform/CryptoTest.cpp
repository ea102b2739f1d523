/*
 * Checks SHA-1 against the sha1sum program and against fixed digests, and the random source for
 * gross failures. Inputs chosen around the block size go to sha1sum's standard input, and the
 * start of its output is compared with the digest computed here. The fixed digests still tell
 * something if that program itself is at fault.
 */
#include "platform/Crypto.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

using namespace plektra::platform;

namespace
{
std::string hex (const crypto::Sha1Digest& d)
{
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (auto b : d)
    {
        // The high half comes first, so 0xa9 becomes "a9", in lower case as sha1sum prints it.
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

crypto::Sha1Digest sha1Of (const std::string& bytes)
{
    return crypto::sha1 ({ reinterpret_cast<const std::uint8_t*> (bytes.data()), bytes.size() });
}

struct HashCase
{
    const char* label;
    std::string bytes;
};

std::vector<HashCase> hashCases()
{
    std::string allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes += static_cast<char> (i);
    std::string pseudoRandom;
    // A fixed start and wrapping 32-bit arithmetic give the same bytes in each run, so a failure
    // can be repeated. The top byte is taken because the low bits of such a generator repeat after
    // short periods.
    std::uint32_t x = 12345;
    for (int i = 0; i < 300000; ++i)
    {
        x = x * 1664525u + 1013904223u;
        pseudoRandom += static_cast<char> (x >> 24);
    }
    // Padding adds one byte and an 8-byte length: 55 + 1 + 8 = 64 fills one block, 56 + 1 + 8 = 65
    // needs a second. The string with zero bytes is given its length, as it would otherwise end at
    // the first zero.
    return {
        { "empty", "" },
        { "abc", "abc" },
        { "one block less padding (55 bytes)", std::string (55, 'q') },
        { "padding spills into a second block (56 bytes)", std::string (56, 'q') },
        { "exactly one block", std::string (64, 'z') },
        { "every byte value", allBytes },
        { "embedded zero bytes", std::string ("a\0b\0\0c", 6) },
        { "non-ASCII UTF-8", "Grüße, ギター, добро" },
        { "long binary", pseudoRandom },
    };
}
} // namespace

TEST (Crypto, Sha1MatchesTheSha1sumProgram)
{
    if (! plektra::test::hasProgram ("sha1sum"))
        FAIL() << "sha1sum is not installed (scripts/deps.sh installs coreutils)";
    for (const auto& c : hashCases())
    {
        SCOPED_TRACE (c.label);
        std::string out;
        ASSERT_EQ (plektra::test::runProgram ({ "sha1sum", "-b", "-" }, &out, c.bytes), 0);
        // A digest is 20 bytes, hence 40 digits; the rest of the line is not compared.
        ASSERT_GE (out.size(), 40u);
        EXPECT_EQ (hex (sha1Of (c.bytes)), out.substr (0, 40));
    }
}

TEST (Crypto, Sha1GivesThePublishedDigests)
{
    // FIPS 180 examples, independent of any program on the machine.
    EXPECT_EQ (hex (sha1Of ("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ (hex (sha1Of ("")), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ (hex (sha1Of ("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
               "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
}

TEST (Crypto, RandomBytesAreNotConstant)
{
    std::array<std::uint8_t, 32> a {}, b {};
    ASSERT_TRUE (crypto::randomBytes (a));
    ASSERT_TRUE (crypto::randomBytes (b));
    EXPECT_NE (a, b);
    EXPECT_FALSE (std::all_of (a.begin(), a.end(), [] (auto v) { return v == 0; }));

    // Over many bytes every value shows up: a generator stuck on a few values would fail this.
    std::vector<std::uint8_t> many (65536);
    ASSERT_TRUE (crypto::randomBytes (many));
    std::array<int, 256> seen {};
    // Each value is expected about 65536 / 256 = 256 times, so one missing by chance is
    // practically impossible.
    for (auto v : many)
        ++seen[v];
    EXPECT_TRUE (std::all_of (seen.begin(), seen.end(), [] (int n) { return n > 0; }));

    EXPECT_TRUE (crypto::randomBytes (std::span<std::uint8_t> {}));
}
