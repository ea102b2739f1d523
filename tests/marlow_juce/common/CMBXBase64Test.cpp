/*
 * Compares the Base64 and SHA-1 routines with known answers and with the system's base64 and
 * sha1sum programs. Each entry of oracleInputs is used twice: text() feeds the routine under test
 * and eightBit() gives the bytes that runOracle pipes into the program. The two results agree only
 * if the routine reduces each character to its low eight bits. The two comparison tests fail,
 * rather than pass unnoticed, when their program is missing.
 */
#include "marlow_juce/common/CMBXBase64.h"
#include "marlow_juce/common/CMBXSha1.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A text of the given character codes, and the 8-bit form the oracles receive: one byte per
// character, the low eight bits of its code.
struct Input
{
    const char* name;
    std::u32string codes;

    juce::String text() const
    {
        juce::String s;
        for (char32_t c : codes)
            s += juce::String::charToString (static_cast<juce::juce_wchar> (c));
        return s;
    }

    // The cast drops the upper bits: U+20AC becomes the byte 0xAC.
    std::string eightBit() const
    {
        std::string bytes;
        for (char32_t c : codes)
            bytes.push_back (static_cast<char> (c & 0xff));
        return bytes;
    }
};

std::vector<Input> oracleInputs()
{
    std::u32string every;
    // Starts at 1 because a zero character would end the juce::String.
    for (char32_t c = 1; c < 256; ++c)
        every.push_back (c);
    std::u32string longText;
    // 7919 and 255 share no factor, so the codes pass through all values from 1 to 255 before they
    // repeat. A length of 30001 leaves one character over after groups of three, so the end is
    // padded.
    for (int i = 0; i < 30001; ++i)
        longText.push_back (static_cast<char32_t> (1 + (i * 7919) % 255));
    return {
        { "empty", U"" },
        { "one byte", U"a" },
        { "two bytes", U"ab" },
        { "three bytes", U"abc" },
        { "digest-like", U"2fd4e1c67a2d28fced849ee1bb76e7391b93eb12" },
        { "every code 1-255", every },
        { "latin-1", U"caf\u00e9 M\u00fcller \u00ff" },
        { "beyond 8 bits keeps the low byte", U"\u20ac\u30ae" },
        { "long", longText },
    };
}

std::string runOracle (const std::vector<std::string>& argv, const std::string& input)
{
    std::string out;
    EXPECT_EQ (plektra::test::runProgram (argv, &out, input), 0);
    while (! out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}
} // namespace

TEST (CMBXBase64, KnownValues)
{
    EXPECT_EQ (CMBXBase64::encodeString ("abc"), "YWJj");
    EXPECT_EQ (CMBXBase64::encodeString ("ab"), "YWI=");
    EXPECT_EQ (CMBXBase64::encodeString ("a"), "YQ==");
    EXPECT_EQ (CMBXBase64::encodeString (""), "");
}

TEST (CMBXBase64, AgreesWithTheBase64Program)
{
    if (! plektra::test::hasProgram ("base64"))
        FAIL() << "base64 is not installed (scripts/deps.sh installs coreutils)";
    for (const auto& input : oracleInputs())
    {
        SCOPED_TRACE (input.name);
        // Without -w 0 the program breaks its output into lines, and the longer inputs would not
        // match.
        const auto expected = runOracle ({ "base64", "-w", "0" }, input.eightBit());
        EXPECT_EQ (CMBXBase64::encodeString (input.text()).toStdString(), expected);
    }
}

TEST (CMBXSha1, AgreesWithTheSha1sumProgram)
{
    if (! plektra::test::hasProgram ("sha1sum"))
        FAIL() << "sha1sum is not installed (scripts/deps.sh installs coreutils)";
    for (const auto& input : oracleInputs())
    {
        SCOPED_TRACE (input.name);
        // sha1sum prints a file name field after the digest; the first 40 characters are the
        // digest itself.
        const auto expected = runOracle ({ "sha1sum" }, input.eightBit()).substr (0, 40);
        EXPECT_EQ (computeSha1Hex (input.text()).toStdString(), expected);
    }
}

TEST (CMBXSha1, PublishedDigestsAndTheirBase64Form)
{
    // FIPS 180 examples.
    EXPECT_EQ (computeSha1Hex ("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ (computeSha1Hex (""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");

    const auto digest = computeSha1 ("abc");
    EXPECT_EQ (digest[0], 0xa9);
    EXPECT_EQ (digest[19], 0x9d);

    // The Base64 form encodes the 40 hexadecimal characters, not the 20 raw bytes.
    const auto b64 = digestToString (digest, true);
    // 40 characters make 13 full groups of three and one left over: 14 groups of four give 56,
    // ending in two padding signs.
    EXPECT_EQ (b64.length(), 56);
    EXPECT_TRUE (b64.endsWith ("=="));
    EXPECT_EQ (b64, CMBXBase64::encodeString ("a9993e364706816aba3e25717850c26c9cd0d89d"));
    if (plektra::test::hasProgram ("base64"))
    {
        EXPECT_EQ (b64.toStdString(), runOracle ({ "base64", "-w", "0" }, "a9993e364706816aba3e25717850c26c9cd0d89d"));
    }
}
