/*
 * Performs one blocking HTTP request on curl's multi interface, so that a cancel request is
 * noticed while the network is idle. The outer function checks the address and headers, then runs
 * one attempt per hop and decides itself whether a redirect may be followed. Each attempt uses
 * fresh curl handles and writes the reply into the caller's response through a size-limited sink.
 * Two helpers split an address into its origin and recognise loopback hosts.
 */
#include "platform/HttpTransport.h"

#include <curl/curl.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <memory>
#include <mutex>

namespace plektra::platform::http
{
namespace
{
// The certificate folder that Debian's OpenSSL reads; given beside a CA file, so that the file adds
// to the system's authorities instead of replacing them.
constexpr const char* systemCertificateFolder = "/etc/ssl/certs";
// How long one wait for network activity lasts before a cancel request is looked at again.
constexpr int pollIntervalMs = 20;

// curl's global set-up must be done before its other calls. Threads that arrive together wait here
// until the first has finished it, so each public function that uses curl starts with this call.
void initialiseOnce()
{
    static std::once_flag once;
    std::call_once (once, [] { curl_global_init (CURL_GLOBAL_DEFAULT); });
}

// These deleters let unique_ptr release each kind of curl object with its own clean-up function on
// every return path.
struct EasyDeleter
{
    void operator() (CURL* c) const noexcept { curl_easy_cleanup (c); }
};
struct MultiDeleter
{
    void operator() (CURLM* m) const noexcept { curl_multi_cleanup (m); }
};
struct ListDeleter
{
    void operator() (curl_slist* l) const noexcept { curl_slist_free_all (l); }
};
struct UrlDeleter
{
    void operator() (CURLU* u) const noexcept { curl_url_cleanup (u); }
};

// `body` is borrowed from the caller. `tooLarge` tells a reply over the limit from other write
// errors, which curl reports with the same code.
struct Sink
{
    std::string* body = nullptr;
    std::size_t limit = 0;
    bool tooLarge = false;
};

// curl may call this many times for one reply. With a limit of 10 and 8 bytes held, a chunk of 2
// fits exactly, while a chunk of 3 is refused whole.
size_t writeBody (char* data, size_t size, size_t count, void* user)
{
    auto& sink = *static_cast<Sink*> (user);
    const size_t n = size * count;
    if (sink.body->size() + n > sink.limit)
    {
        sink.tooLarge = true;
        return 0; // ends the transfer with a write error
    }
    sink.body->append (data, n);
    return n;
}

// A nonzero answer makes curl end the transfer with CURLE_ABORTED_BY_CALLBACK, which runOnce
// reports as cancelled. An empty function never cancels.
int progress (void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* cancel = static_cast<const std::function<bool()>*> (user);
    return (*cancel && (*cancel)()) ? 1 : 0;
}

std::string lower (std::string s)
{
    // The lambda takes an unsigned char because tolower is undefined for negative values other
    // than EOF.
    std::transform (s.begin(), s.end(), s.begin(), [] (unsigned char c) { return (char) std::tolower (c); });
    return s;
}

struct Attempt
{
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string redirectTo;
    bool tooLarge = false;
    bool cancelled = false;
};

// Makes one request without following redirects. `headers`, `body` and `options` are borrowed by
// curl and must stay alive until this returns. `replyBody` is emptied first, so nothing from an
// earlier hop remains in it.
Attempt runOnce (const std::string& method, const std::string& url, curl_slist* headers, const std::string& body,
                 const Options& options, std::string& replyBody)
{
    Attempt a;
    std::unique_ptr<CURL, EasyDeleter> easy (curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi (curl_multi_init());
    if (easy == nullptr || multi == nullptr)
    {
        a.code = CURLE_OUT_OF_MEMORY;
        return a;
    }
    CURL* e = easy.get();
    Sink sink { &replyBody, options.maxBodyBytes, false };
    replyBody.clear();

    curl_easy_setopt (e, CURLOPT_URL, url.c_str());
    curl_easy_setopt (e, CURLOPT_PROTOCOLS_STR, "http,https");
    // curl must not follow redirects itself: perform compares the origins first, since the same
    // header lines go to every hop.
    curl_easy_setopt (e, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl from using signals for time-outs, which would disturb a program with several
    // threads.
    curl_easy_setopt (e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt (e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt (e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (! options.caFile.empty())
    {
        curl_easy_setopt (e, CURLOPT_CAINFO, options.caFile.c_str());
        curl_easy_setopt (e, CURLOPT_CAPATH, systemCertificateFolder);
    }
    curl_easy_setopt (e, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    curl_easy_setopt (e, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
    // This stops a reply whose announced length is already too large; writeBody catches one that
    // announces no length.
    curl_easy_setopt (e, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t) options.maxBodyBytes);
    curl_easy_setopt (e, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt (e, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt (e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt (e, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt (e, CURLOPT_XFERINFODATA, &options.shouldCancel);
    curl_easy_setopt (e, CURLOPT_HTTPHEADER, headers);
    // Every exchange stands alone: no connection, cookie or session is kept between requests.
    curl_easy_setopt (e, CURLOPT_FORBID_REUSE, 1L);
    if (method == "POST")
    {
        curl_easy_setopt (e, CURLOPT_POST, 1L);
        // The explicit size lets the body hold zero bytes; without it curl would measure the body
        // with strlen. curl does not copy the data set on the next line.
        curl_easy_setopt (e, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t) body.size());
        curl_easy_setopt (e, CURLOPT_POSTFIELDS, body.data());
    }
    else
    {
        curl_easy_setopt (e, CURLOPT_HTTPGET, 1L);
    }

    curl_multi_add_handle (multi.get(), e);
    int running = 1;
    while (running > 0)
    {
        // Checked on each round, because the poll below returns after at most 20 ms even when
        // nothing arrives.
        if (options.shouldCancel && options.shouldCancel())
        {
            a.cancelled = true;
            a.code = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        if (curl_multi_perform (multi.get(), &running) != CURLM_OK)
        {
            a.code = CURLE_FAILED_INIT;
            break;
        }
        if (running > 0)
            curl_multi_poll (multi.get(), nullptr, 0, pollIntervalMs, nullptr);
    }
    if (! a.cancelled && a.code == CURLE_OK)
    {
        // curl_multi_perform only tells whether the multi handle worked; the transfer's own
        // result, such as a failed connection, comes as a message.
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read (multi.get(), &left))
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == e)
                a.code = msg->data.result;
        if (a.code == CURLE_ABORTED_BY_CALLBACK)
            a.cancelled = true;
    }
    a.tooLarge = sink.tooLarge || a.code == CURLE_FILESIZE_EXCEEDED;
    curl_easy_getinfo (e, CURLINFO_RESPONSE_CODE, &a.status);
    // The string belongs to the easy handle, so it is copied before the handle is cleaned up. curl
    // gives the absolute address it would have gone to.
    char* target = nullptr;
    if (curl_easy_getinfo (e, CURLINFO_REDIRECT_URL, &target) == CURLE_OK && target != nullptr)
        a.redirectTo = target;
    curl_multi_remove_handle (multi.get(), e);
    return a;
}
} // namespace

bool splitOrigin (const std::string& url, std::string& scheme, std::string& host, long& port)
{
    initialiseOnce();
    std::unique_ptr<CURLU, UrlDeleter> u (curl_url());
    if (u == nullptr || curl_url_set (u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return false;
    char* s = nullptr;
    char* h = nullptr;
    char* p = nullptr;
    bool ok = curl_url_get (u.get(), CURLUPART_SCHEME, &s, 0) == CURLUE_OK
              && curl_url_get (u.get(), CURLUPART_HOST, &h, 0) == CURLUE_OK
              && curl_url_get (u.get(), CURLUPART_PORT, &p, CURLU_DEFAULT_PORT) == CURLUE_OK;
    if (ok)
    {
        scheme = lower (s);
        host = lower (h);
        if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
            host = host.substr (1, host.size() - 2);
        port = std::strtol (p, nullptr, 10);
        ok = (scheme == "http" || scheme == "https") && ! host.empty();
    }
    // The three strings are the caller's to free. Those not reached after a failed call are still
    // null, which curl_free accepts.
    curl_free (s);
    curl_free (h);
    curl_free (p);
    return ok;
}

bool isLoopbackHost (const std::string& hostIn)
{
    const auto host = lower (hostIn);
    if (host == "localhost")
        return true;
    in_addr v4 {};
    if (inet_pton (AF_INET, host.c_str(), &v4) == 1)
        return (ntohl (v4.s_addr) >> 24) == 127;
    in6_addr v6 {};
    if (inet_pton (AF_INET6, host.c_str(), &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK (&v6);
    return false;
}

// An HTTP error status such as 404 counts as an answer: its body is kept and `error` stays empty.
// The failures found after a request was made clear the body.
Response perform (const Request& request, const Options& options)
{
    initialiseOnce();
    Response r;
    std::string scheme, host;
    long port = 0;
    if (! splitOrigin (request.url, scheme, host, port))
    {
        r.error = "not an http or https address";
        return r;
    }

    curl_slist* raw = nullptr;
    for (const auto& line : request.headerLines)
    {
        // A line break inside a value would start a header of its own.
        if (line.find_first_of ("\r\n") != std::string::npos)
        {
            // The list has no owning pointer yet, so this early return frees it by hand.
            curl_slist_free_all (raw);
            r.error = "a header line holds a line break";
            return r;
        }
        raw = curl_slist_append (raw, line.c_str());
    }
    // An empty value removes the header curl would add on its own.
    raw = curl_slist_append (raw, "Expect:");
    std::unique_ptr<curl_slist, ListDeleter> headers (raw);

    std::string method = request.method == "POST" ? "POST" : "GET";
    std::string url = request.url;
    for (int hop = 0;; ++hop)
    {
        const auto a = runOnce (method, url, headers.get(), method == "POST" ? request.body : std::string(), options,
                                r.body);
        r.status = a.status;
        r.finalUrl = url;
        if (a.cancelled)
        {
            r.cancelled = true;
            r.error = "cancelled";
            r.body.clear();
            return r;
        }
        if (a.tooLarge)
        {
            r.error = "the reply is larger than " + std::to_string (options.maxBodyBytes) + " bytes";
            r.body.clear();
            return r;
        }
        if (a.code != CURLE_OK)
        {
            r.error = curl_easy_strerror (a.code);
            r.body.clear();
            return r;
        }
        // A 3xx reply that names no target, such as 304, is handed back as the answer.
        if (a.status < 300 || a.status >= 400 || a.redirectTo.empty())
            return r;

        std::string toScheme, toHost;
        long toPort = 0;
        if (! splitOrigin (a.redirectTo, toScheme, toHost, toPort) || toScheme != scheme || toHost != host
            || toPort != port)
        {
            r.redirectRefused = true;
            r.error = "a redirect to another host was not followed";
            r.body.clear();
            return r;
        }
        // With maxRedirects 3, hops 0 to 2 may each lead to another request; a redirect in the
        // reply to hop 3 is an error, so at most four requests are made.
        if (hop >= options.maxRedirects)
        {
            r.error = "too many redirects";
            r.body.clear();
            return r;
        }
        // Only 303 turns a POST into a GET and drops its body; the other redirect codes repeat the
        // method and body.
        if (a.status == 303)
            method = "GET";
        url = a.redirectTo;
    }
}
} // namespace plektra::platform::http
