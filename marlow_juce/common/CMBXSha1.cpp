#include "marlow_juce/common/CMBXSha1.h"

#include "marlow_juce/common/CMBXBase64.h"

CMBXSha1Digest computeSha1 (const juce::String& text)
{
    const auto bytes = CMBXBase64::toEightBitForm (text);
    return plektra::platform::crypto::sha1 ({ reinterpret_cast<const std::uint8_t*> (bytes.data()), bytes.size() });
}

juce::String digestToString (const CMBXSha1Digest& digest, bool base64)
{
    static constexpr char hexDigits[] = "0123456789abcdef";
    char hex[40];
    for (size_t i = 0; i < digest.size(); ++i)
    {
        hex[2 * i] = hexDigits[digest[i] >> 4];
        hex[2 * i + 1] = hexDigits[digest[i] & 15];
    }
    const juce::String text (hex, sizeof hex);
    return base64 ? CMBXBase64::encodeString (text) : text;
}

juce::String computeSha1Hex (const juce::String& text)
{
    return digestToString (computeSha1 (text), false);
}
