#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <ctime>
#include <optional>

// The value of the online service's "X-WSSE" request header, a WS-Security UsernameToken:
//   UsernameToken Username="<user>", PasswordDigest="<digest>", Created="<UTC time>", Nonce="<nonce>"
// The digest is the Base64 text of the hexadecimal SHA-1 of nonce + created + password text.

// [any] A fresh nonce (64 bits from the system's strong generator) and time stamp for every call.
// Inside the quoted user name, '"' and '\' are escaped with a backslash so that a name cannot add
// fields. Empty when no header can be built: the generator failed, or the name holds a control
// character (which would end the header line).
juce::String buildWsseHeader (const juce::String& userName, const juce::String& passwordText);

// [any] The same with the time stamp and nonce given; `created` is a UTC calendar time.
juce::String buildWsseHeaderFor (const juce::String& userName, const juce::String& passwordText, std::time_t created,
                                 std::uint64_t nonce);

// The four values of a header as they were given (escapes undone; the nonce still in Base64).
struct CMBXWsseFields
{
    juce::String userName;
    juce::String passwordDigest;
    juce::String created;
    juce::String nonce;
};

// [any] Splits a header back into its four fields; nothing when it is not a UsernameToken with
// exactly those four quoted fields.
std::optional<CMBXWsseFields> parseWsseHeader (const juce::String& value);
