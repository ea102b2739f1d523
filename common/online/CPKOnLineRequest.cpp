/*
 * Turns a request kind and its name/value pairs into one blocking HTTP call and an XML reply.
 * exchange() drives the rest: it takes the address from endpoint(), lets isUsableEndpoint() refuse
 * it before any header is built, puts the encoded pairs in the body for a post and in the query
 * for the other kinds, and hands the response body to CPKPlektraNetAPIParser::parseReply. Failures
 * come back as text in the Outcome. The one mutable state is the pair of limits, shared between
 * threads under a mutex.
 */
#include "common/online/CPKOnLineRequest.h"

#include "common/app/CPKPreferences.h"
#include "common/library/CPKVersion.h"
#include "common/online/CPKAccountValidator.h"
#include "common/online/CPKPlektraNetAPIParser.h"
#include "marlow_juce/common/CMBXWsseHeader.h"
#include "platform/HttpTransport.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace CPKOnLineRequest
{
namespace
{
std::mutex limitsLock;
Limits currentLimits;

juce::String preference (const char* key, const juce::String& fallback)
{
    auto* prefs = CPKPreferences::instance();
    if (prefs == nullptr)
        return fallback;
    return prefs->getStringValue ("PlektraNet", "Settings", key, fallback);
}

// c must not be 0, because strchr also matches the terminating zero of its list. formEncode()
// stops at that byte, so none gets here.
bool isKeptUnencoded (unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
           || std::strchr ("_-$.*!'(),", c) != nullptr;
}

} // namespace

const char* pathOf (Kind kind)
{
    switch (kind)
    {
        case Kind::search: return "/api/v1_0_0_0/search/index.aspx";
        case Kind::topHits: return "/api/v1_0_0_0/search/tophit/index.aspx";
        case Kind::favorite: return "/api/v1_0_0_0/search/favorite/index.aspx";
        case Kind::post: return "/api/v1_0_0_0/post/index.aspx";
        case Kind::userValidation: return "/api/v1_0_0_0/user/index.aspx";
    }
    return "";
}

juce::String endpoint()
{
    const char* moved = std::getenv ("PLEKTRA_ONLINE_ENDPOINT");
    auto address = preference ("Endpoint", moved != nullptr && *moved != '\0' ? juce::String::fromUTF8 (moved) : defaultEndpoint).trim();
    // pathOf() starts with a slash, so those at the end must go: "host//" becomes "host", and the
    // joined address has a single slash before "api".
    while (address.endsWithChar ('/'))
        address = address.dropLastCharacters (1);
    return address;
}

bool isUsableEndpoint (const juce::String& address)
{
    std::string scheme, host;
    long port = 0;
    if (! plektra::platform::http::splitOrigin (address.toStdString(), scheme, host, port))
        return false;
    // Only scheme, host and port: the request paths are fixed.
    const auto afterScheme = address.fromFirstOccurrenceOf ("://", false, false);
    // exchange() appends the path straight to this text, so a "?" or "#" would pull the path into
    // the query or fragment, and an "@" would turn what precedes it into user information instead
    // of the host. Even a lone trailing "/" is refused here; endpoint() has stripped it
    // beforehand.
    if (afterScheme.containsAnyOf ("/?#@"))
        return false;
    return scheme == "https" || (scheme == "http" && plektra::platform::http::isLoopbackHost (host));
}

std::string formEncode (const juce::String& text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (auto* p = text.toRawUTF8(); *p != 0; ++p)
    {
        // Unsigned, because a UTF-8 byte above 127 can be negative as a char, and c >> 4 would
        // then index before the table. "é" is the bytes C3 A9 and becomes "%C3%A9"; a literal "+"
        // becomes "%2B", so it cannot be read back as a blank.
        const auto c = static_cast<unsigned char> (*p);
        if (c == ' ')
            out += '+';
        else if (isKeptUnencoded (c))
            out += (char) c;
        else
        {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string formEncodeParameters (const std::vector<std::pair<juce::String, juce::String>>& parameters)
{
    std::string out;
    for (const auto& [name, value] : parameters)
    {
        // After the first pair, out holds at least "=", even for an empty name and value, so this
        // test puts "&" between pairs and nowhere else.
        if (! out.empty())
            out += '&';
        out += formEncode (name) + "=" + formEncode (value);
    }
    return out;
}

juce::String buildRequestHeaders (bool authenticate, const CPKOnLineCredentials* credentials)
{
    // The field names stand right before their colon: HTTP allows no blank there ("User-Agent : "),
    // and a server must refuse such a request with 400 (RFC 9112, 5.1). The service reads the same
    // two fields either way.
    juce::String text ("User-Agent: Plektra / ");
    text << applicationVersionText;
    if (! authenticate)
        return text;
    CPKOnLineCredentials stored;
    if (credentials == nullptr)
    {
        if (auto* validator = CPKAccountValidator::instance())
        {
            stored.userName = validator->getUserName();
            stored.digest = validator->getStoredPassword();
        }
        credentials = &stored;
    }
    // The token is built from the digest, not the typed password: a caller holding a freshly typed
    // one must have hashed it into digest before.
    const auto token = buildWsseHeader (credentials->userName, credentials->digest);
    if (token.isNotEmpty())
        text << "\r\nX-WSSE: " << token;
    return text;
}

Limits limits()
{
    std::lock_guard<std::mutex> guard (limitsLock);
    return currentLimits;
}

void setLimits (const Limits& newLimits)
{
    std::lock_guard<std::mutex> guard (limitsLock);
    currentLimits = newLimits;
}

Outcome exchange (Kind kind, const std::vector<std::pair<juce::String, juce::String>>& parameters,
                  const CPKOnLineCredentials* credentials, const std::function<bool()>& shouldCancel)
{
    Outcome outcome;
    const auto base = endpoint();
    if (! isUsableEndpoint (base))
    {
        outcome.error = "the endpoint setting is not a usable address";
        return outcome;
    }
    namespace http = plektra::platform::http;
    http::Request request;
    request.url = (base + pathOf (kind)).toStdString();
    const bool authenticate = kind == Kind::post || kind == Kind::userValidation;
    const auto encoded = formEncodeParameters (parameters);
    if (kind == Kind::post)
    {
        request.method = "POST";
        request.body = encoded;
        request.headerLines.push_back ("Content-Type: application/x-www-form-urlencoded");
    }
    else if (! encoded.empty())
    {
        request.url += "?" + encoded;
    }
    for (const auto& line : juce::StringArray::fromLines (buildRequestHeaders (authenticate, credentials)))
        if (line.isNotEmpty())
            request.headerLines.push_back (line.toStdString());

    // One copy taken under the lock, so both timeouts belong to the same setLimits() call.
    const auto l = limits();
    http::Options options;
    options.connectTimeoutMs = l.connectTimeoutMs;
    options.totalTimeoutMs = l.totalTimeoutMs;
    options.caFile = preference ("CAFile", {}).toStdString();
    options.shouldCancel = shouldCancel;

    const auto response = http::perform (request, options);
    // Set before the early return below, so the caller can tell a cancelled exchange from a failed
    // one.
    outcome.cancelled = response.cancelled;
    if (! response.answered())
    {
        outcome.error = response.error;
        return outcome;
    }
    // The service answers in its XML document whatever the status line says (its errors come as
    // documents too): the document is the reply. Only an answer without one is a failure.
    outcome.reached = true;
    outcome.reply = CPKPlektraNetAPIParser::parseReply (response.body.data(), response.body.size());
    if (outcome.reply == nullptr)
        outcome.error = "the answer with status " + juce::String (response.status) + " is not a document of the service";
    return outcome;
}

std::unique_ptr<juce::XmlElement> fetchUserValidationReply (const CPKOnLineCredentials* credentials,
                                                            const std::function<bool()>& shouldCancel)
{
    // The reason for a null result is dropped here; a caller that must tell cancellation from
    // failure needs exchange().
    return exchange (Kind::userValidation, {}, credentials, shouldCancel).reply;
}
} // namespace CPKOnLineRequest
