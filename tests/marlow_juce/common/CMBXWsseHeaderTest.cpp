#include "marlow_juce/common/CMBXBase64.h"
#include "marlow_juce/common/CMBXSha1.h"
#include "marlow_juce/common/CMBXWsseHeader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <set>
#include <string>

namespace
{
juce::String decodeBase64 (const juce::String& text)
{
    juce::MemoryOutputStream out;
    EXPECT_TRUE (juce::Base64::convertFromBase64 (out, text));
    return out.toString();
}

std::time_t parseUtcStamp (const juce::String& created)
{
    std::tm parts {};
    const char* end = strptime (created.toRawUTF8(), "%Y-%m-%dT%H:%M:%SZ", &parts);
    EXPECT_NE (end, nullptr);
    EXPECT_TRUE (end != nullptr && *end == 0);
    return timegm (&parts);
}

std::time_t now()
{
    return std::chrono::system_clock::to_time_t (std::chrono::system_clock::now());
}

// Checks everything the service checks: the digest proves the password for this nonce and time.
void expectVerifies (const CMBXWsseFields& f, const juce::String& password)
{
    const auto nonceHex = decodeBase64 (f.nonce);
    EXPECT_TRUE (nonceHex.isNotEmpty());
    EXPECT_LE (nonceHex.length(), 16);
    EXPECT_TRUE (nonceHex.containsOnly ("0123456789abcdef"));
    EXPECT_FALSE (nonceHex.startsWith ("0")); // no leading zeros
    EXPECT_EQ (f.passwordDigest, digestToString (computeSha1 (nonceHex + f.created + password), true));
}

class ScopedTimeZone
{
public:
    explicit ScopedTimeZone (const char* zone)
    {
        if (const char* old = std::getenv ("TZ"))
            saved = old, hadOne = true;
        setenv ("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (hadOne)
            setenv ("TZ", saved.c_str(), 1);
        else
            unsetenv ("TZ");
        tzset();
    }

private:
    std::string saved;
    bool hadOne = false;
};
} // namespace

TEST (CMBXWsseHeader, WorkedValueHasTheExactLayout)
{
    // 2009-06-30T12:34:56Z, nonce 0x1a2b3c4d5e6f
    const auto header = buildWsseHeaderFor ("guitarist", "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12", 1246365296,
                                            0x1a2b3c4d5e6fULL);
    const juce::String nonceHex ("1a2b3c4d5e6f");
    const juce::String created ("2009-06-30T12:34:56Z");
    const auto digest = CMBXBase64::encodeString (
        computeSha1Hex (nonceHex + created + "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"));
    EXPECT_EQ (header, "UsernameToken Username=\"guitarist\", PasswordDigest=\"" + digest + "\", Created=\"" + created
                           + "\", Nonce=\"" + CMBXBase64::encodeString (nonceHex) + "\"");
    EXPECT_EQ (CMBXBase64::encodeString (nonceHex), "MWEyYjNjNGQ1ZTZm");
}

TEST (CMBXWsseHeader, ParsesBackIntoFourFieldsAndTheDigestVerifies)
{
    const auto before = now();
    const auto header = buildWsseHeader ("guitarist", "secret-digest");
    const auto after = now();
    ASSERT_TRUE (header.isNotEmpty());

    const auto fields = parseWsseHeader (header);
    ASSERT_TRUE (fields.has_value()) << header;
    EXPECT_EQ (fields->userName, "guitarist");
    EXPECT_EQ (fields->passwordDigest.length(), 56);
    EXPECT_TRUE (fields->created.endsWith ("Z"));
    const auto created = parseUtcStamp (fields->created);
    EXPECT_GE (created, before);
    EXPECT_LE (created, after);
    expectVerifies (*fields, "secret-digest");
}

TEST (CMBXWsseHeader, CreatedIsUtcInEveryTimeZone)
{
    for (const char* zone : { "UTC", "Asia/Tokyo", "America/Los_Angeles", "Pacific/Chatham" })
    {
        SCOPED_TRACE (zone);
        ScopedTimeZone tz (zone);
        const auto before = now();
        const auto fields = parseWsseHeader (buildWsseHeader ("u", "p"));
        const auto after = now();
        ASSERT_TRUE (fields.has_value());
        EXPECT_TRUE (fields->created.endsWith ("Z"));
        const auto created = parseUtcStamp (fields->created);
        EXPECT_GE (created, before);
        EXPECT_LE (created, after);
    }
}

TEST (CMBXWsseHeader, EveryCallGetsAFreshNonce)
{
    // The nonce comes from the system's strong generator, so calls in the same millisecond differ too.
    std::set<juce::String> nonces;
    for (int i = 0; i < 200; ++i)
    {
        const auto fields = parseWsseHeader (buildWsseHeader ("u", "p"));
        ASSERT_TRUE (fields.has_value());
        nonces.insert (fields->nonce);
    }
    EXPECT_EQ (nonces.size(), 200u);
}

TEST (CMBXWsseHeader, UserNamesCannotAddOrChangeFields)
{
    const juce::String names[] = {
        "plain",
        "quote\"inside",
        "a\", PasswordDigest=\"forged",
        "back\\slash",
        "trailing\\",
        "\\\"both\\\"",
        juce::String (juce::CharPointer_UTF8 ("J\xc3\xbcrgen \xe3\x82\xae\xe3\x82\xbf")),
        "",
    };
    for (const auto& name : names)
    {
        SCOPED_TRACE (name);
        const auto header = buildWsseHeader (name, "pw");
        const auto fields = parseWsseHeader (header);
        ASSERT_TRUE (fields.has_value()) << header;
        EXPECT_EQ (fields->userName, name);
        expectVerifies (*fields, "pw");
    }
    EXPECT_TRUE (buildWsseHeader ("a\"b", "pw").contains ("Username=\"a\\\"b\""));

    // A line break would end the header line and start a forged one: no header is built.
    EXPECT_EQ (buildWsseHeader ("name\r\nX-Evil: 1", "pw"), "");
    EXPECT_EQ (buildWsseHeader (juce::String ("tab\there"), "pw"), "");
}

TEST (CMBXWsseHeader, ParserRejectsMalformedHeaders)
{
    const char* bad[] = {
        "",
        "UsernameToken",
        "Basic Username=\"a\", PasswordDigest=\"b\", Created=\"c\", Nonce=\"d\"",
        "UsernameToken Username=\"a\", PasswordDigest=\"b\", Created=\"c\"",
        "UsernameToken Username=\"a\", PasswordDigest=\"b\", Created=\"c\", Nonce=\"d",
        "UsernameToken Username=\"a\", PasswordDigest=\"b\", Created=\"c\", Nonce=\"d\", Extra=\"e\"",
        "UsernameToken Username=\"a\", Created=\"c\", PasswordDigest=\"b\", Nonce=\"d\"",
        "UsernameToken Username=\"a\\\", PasswordDigest=\"b\", Created=\"c\", Nonce=\"d\"",
        "UsernameToken Username=a, PasswordDigest=\"b\", Created=\"c\", Nonce=\"d\"",
    };
    for (const char* text : bad)
    {
        SCOPED_TRACE (text);
        EXPECT_FALSE (parseWsseHeader (text).has_value());
    }
    const auto ok = parseWsseHeader ("UsernameToken Username=\"a\\\\b\", PasswordDigest=\"\", Created=\"c\", Nonce=\"d\"");
    ASSERT_TRUE (ok.has_value());
    EXPECT_EQ (ok->userName, "a\\b");
    EXPECT_EQ (ok->passwordDigest, "");
}
