/*
 * Turns bytes into Base64 text; a text is first cut to one byte per character by toEightBitForm,
 * so codes above 255 lose their high bits before encoding.
 */
#include "marlow_juce/common/CMBXBase64.h"

juce::String CMBXBase64::encodeString (const juce::String& text)
{
    const auto bytes = toEightBitForm (text);
    return encodeBytes ({ reinterpret_cast<const std::uint8_t*> (bytes.data()), bytes.size() });
}

juce::String CMBXBase64::encodeBytes (std::span<const std::uint8_t> bytes)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Rounds up to whole groups: 4 bytes reserve (4 + 2) / 3 * 4 = 8 characters.
    out.reserve ((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3)
    {
        // Three bytes form 24 bits, read as four 6-bit indexes from the top: "Man" gives "TWFu".
        const std::uint32_t group = (std::uint32_t (bytes[i]) << 16) | (std::uint32_t (bytes[i + 1]) << 8) | bytes[i + 2];
        out.push_back (alphabet[(group >> 18) & 63]);
        out.push_back (alphabet[(group >> 12) & 63]);
        out.push_back (alphabet[(group >> 6) & 63]);
        out.push_back (alphabet[group & 63]);
    }
    const size_t left = bytes.size() - i;
    if (left > 0)
    {
        // The absent bytes count as zero bits and "=" fills the group: "Ma" gives "TWE=", "M"
        // gives "TQ==".
        const std::uint32_t group = (std::uint32_t (bytes[i]) << 16) | (left == 2 ? std::uint32_t (bytes[i + 1]) << 8 : 0u);
        out.push_back (alphabet[(group >> 18) & 63]);
        out.push_back (alphabet[(group >> 12) & 63]);
        out.push_back (left == 2 ? alphabet[(group >> 6) & 63] : '=');
        out.push_back ('=');
    }
    return juce::String (out.data(), out.size());
}

std::string CMBXBase64::toEightBitForm (const juce::String& text)
{
    std::string bytes;
    bytes.reserve (static_cast<size_t> (text.length()));
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        bytes.push_back (static_cast<char> (static_cast<unsigned char> (*p & 0xff)));
    return bytes;
}
