#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <span>
#include <string>

// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks) of texts as the online service
// expects them.
class CMBXBase64
{
public:
    // [any] The Base64 text of the text's 8-bit form.
    static juce::String encodeString (const juce::String& text);

    // [any]
    static juce::String encodeBytes (std::span<const std::uint8_t> bytes);

    // [any] One byte per character, the low eight bits of its code: the form in which texts are
    // hashed and encoded for the online service (they are plain ASCII there).
    static std::string toEightBitForm (const juce::String& text);
};
