#include "marlow_juce/common/CMBXWsseHeader.h"

#include "marlow_juce/common/CMBXBase64.h"
#include "marlow_juce/common/CMBXSha1.h"
#include "platform/Crypto.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace
{
const char* const wsseScheme = "UsernameToken ";
const char* const wsseFieldNames[] = { "Username", "PasswordDigest", "Created", "Nonce" };

juce::String quotedWsseValue (const juce::String& value)
{
    juce::String out ("\"");
    for (auto p = value.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c == '"' || c == '\\')
            out << '\\';
        out << juce::String::charToString (c);
    }
    return out + "\"";
}

bool holdsControlCharacter (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return true;
    return false;
}

juce::String utcTimeStamp (std::time_t t)
{
    std::tm parts {};
    if (gmtime_r (&t, &parts) == nullptr)
        return {};
    char text[40];
    std::strftime (text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}
} // namespace

juce::String buildWsseHeaderFor (const juce::String& userName, const juce::String& passwordText, std::time_t created,
                                 std::uint64_t nonce)
{
    if (holdsControlCharacter (userName))
        return {};
    const auto createdText = utcTimeStamp (created);
    char nonceHex[24];
    std::snprintf (nonceHex, sizeof nonceHex, "%llx", static_cast<unsigned long long> (nonce));
    const juce::String nonceText (nonceHex);

    const auto digest = digestToString (computeSha1 (nonceText + createdText + passwordText), true);

    return juce::String (wsseScheme) + "Username=" + quotedWsseValue (userName)
           + ", PasswordDigest=" + quotedWsseValue (digest)
           + ", Created=" + quotedWsseValue (createdText)
           + ", Nonce=" + quotedWsseValue (CMBXBase64::encodeString (nonceText));
}

juce::String buildWsseHeader (const juce::String& userName, const juce::String& passwordText)
{
    // A nonce from a time-seeded generator repeats for calls in the same millisecond and can be
    // guessed; the service's replay check needs it unpredictable.
    std::array<std::uint8_t, 8> random {};
    if (! plektra::platform::crypto::randomBytes (random))
        return {};
    std::uint64_t nonce = 0;
    for (auto b : random)
        nonce = (nonce << 8) | b;
    const auto now = std::chrono::system_clock::to_time_t (std::chrono::system_clock::now());
    return buildWsseHeaderFor (userName, passwordText, now, nonce);
}

std::optional<CMBXWsseFields> parseWsseHeader (const juce::String& value)
{
    if (! value.startsWith (wsseScheme))
        return std::nullopt;
    auto p = value.getCharPointer() + static_cast<int> (std::strlen (wsseScheme));

    std::array<juce::String, 4> values;
    for (size_t field = 0; field < values.size(); ++field)
    {
        if (field > 0)
        {
            if (*p != ',' || *(p + 1) != ' ')
                return std::nullopt;
            p += 2;
        }
        const juce::String name (wsseFieldNames[field]);
        if (! juce::String (p).startsWith (name + "=\""))
            return std::nullopt;
        p += name.length() + 2;

        juce::String v;
        for (;;)
        {
            const auto c = *p;
            if (c == 0)
                return std::nullopt; // unterminated value
            ++p;
            if (c == '"')
                break;
            if (c == '\\')
            {
                if (*p == 0)
                    return std::nullopt;
                v << juce::String::charToString (*p);
                ++p;
                continue;
            }
            v << juce::String::charToString (c);
        }
        values[field] = v;
    }
    if (! p.isEmpty())
        return std::nullopt;
    return CMBXWsseFields { values[0], values[1], values[2], values[3] };
}
