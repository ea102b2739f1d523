#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The wire side of the online service client: the endpoint, the request kinds with their paths,
// the form encoding, the extra header lines, and one exchange from request to parsed reply.

// A user name and the 40-digit password digest that an authenticated request proves. A login
// attempt hands in the typed password instead: the worker that sends the check hashes it (the first
// hash can take a while, and the caller is the message thread) and keeps only the digest.
struct CPKOnLineCredentials
{
    juce::String userName;
    juce::String digest;
    juce::String password;  // typed, until hashed
    juce::uint32 attempt = 0; // which login attempt a check answers
};

namespace CPKOnLineRequest
{
enum class Kind
{
    search,
    topHits,
    favorite,
    post,
    userValidation
};

// The path of a request kind under the endpoint.
const char* pathOf (Kind kind);

// The endpoint as the preferences give it (PlektraNet / Settings / Endpoint), without a trailing "/".
// Without that setting: PLEKTRA_ONLINE_ENDPOINT when it is set (as PLEKTRA_UPDATE_ENDPOINT moves
// the update program's; tests point both at loopback), else the service's own address.
juce::String endpoint();
constexpr const char* defaultEndpoint = "https://online.plektra.example";

// Whether an endpoint may be used: https to any host, http only to this machine (a clear-text
// exchange would hand the account's token to anyone on the way).
bool isUsableEndpoint (const juce::String& address);

// application/x-www-form-urlencoded: the UTF-8 bytes, blank as "+", letters, digits and "_-$.*!'(),"
// as they are, every other byte as "%" and two upper-case hexadecimal digits.
std::string formEncode (const juce::String& text);

// "name=value&name=value", each part form-encoded, in the given order.
std::string formEncodeParameters (const std::vector<std::pair<juce::String, juce::String>>& parameters);

// The extra header lines of a request: "User-Agent: Plektra / <version>" and, when authenticating,
// "X-WSSE: <UsernameToken>" built from `credentials` or, when none are given, from the stored
// account. Lines are joined by CR LF, with none at the end. An account whose token cannot be built
// sends no X-WSSE line (the service then refuses it).
juce::String buildRequestHeaders (bool authenticate, const CPKOnLineCredentials* credentials = nullptr);

// Limits of an exchange; the program keeps the defaults, tests shorten them.
struct Limits
{
    int connectTimeoutMs = 10000;
    int totalTimeoutMs = 30000;
};
Limits limits();
void setLimits (const Limits& newLimits);

// What one exchange ended in.
struct Outcome
{
    std::unique_ptr<juce::XmlElement> reply; // null when there was no usable reply
    bool reached = false;  // an answer came from the endpoint's host, whatever its status
    bool cancelled = false;
    juce::String error;    // why there is no reply, in a few words (never holds credentials)
};

// One request, blocking: builds the address and header lines, sends, and parses the body as a reply
// document, whatever the status. A body with a document type, not well-formed, or larger than the
// transport's cap gives no reply; so does a redirect off the endpoint's host.
// `shouldCancel` is polled during the exchange.
Outcome exchange (Kind kind, const std::vector<std::pair<juce::String, juce::String>>& parameters,
                  const CPKOnLineCredentials* credentials, const std::function<bool()>& shouldCancel);

// The user-validation request on the calling thread with the given (or, when null, the stored)
// account; the caller owns the result, null without a usable reply.
std::unique_ptr<juce::XmlElement> fetchUserValidationReply (const CPKOnLineCredentials* credentials = nullptr,
                                                            const std::function<bool()>& shouldCancel = {});
} // namespace CPKOnLineRequest
