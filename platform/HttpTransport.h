#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// One HTTP exchange over libcurl, with the bytes the caller gives and nothing of the library's own:
// no default user agent, no "Expect: 100-continue", no re-encoding of the address. TLS peers and
// host names are always verified, against the system's certificate authorities plus an optional
// CA file. Redirects are followed only within the same scheme, host and port, so that header lines
// meant for one server (credentials among them) never reach another.
namespace plektra::platform::http
{
struct Request
{
    std::string method = "GET"; // "GET" or "POST"
    std::string url;            // http:// or https:// only
    std::vector<std::string> headerLines; // "Name: value", without CR LF
    std::string body;                     // sent as is with POST
};

struct Options
{
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 30000;
    std::size_t maxBodyBytes = 4u * 1024u * 1024u;
    std::string caFile;   // added to the system's authorities; empty for none
    int maxRedirects = 3; // same-host redirects only
    // Polled often during the exchange (every few ten milliseconds); true ends it at once.
    std::function<bool()> shouldCancel;
};

struct Response
{
    long status = 0;          // the last HTTP status received; 0 when none came
    std::string body;         // the body of that answer (cut at nothing: too large is an error)
    std::string error;        // empty when an answer came; otherwise why not, in a few words
    std::string finalUrl;     // the address that gave the answer
    bool cancelled = false;   // ended by shouldCancel
    bool redirectRefused = false; // a redirect to another scheme, host or port was not followed

    bool answered() const noexcept { return error.empty(); }
};

// [any] Blocks for the whole exchange, within the time-outs of `options`.
Response perform (const Request& request, const Options& options);

// Scheme, host (lower case, IPv6 without brackets) and port of an http or https address;
// false when it is none.
bool splitOrigin (const std::string& url, std::string& scheme, std::string& host, long& port);

// Whether a host names the local machine: "localhost", 127.0.0.0/8 or ::1.
bool isLoopbackHost (const std::string& host);
} // namespace plektra::platform::http
