#include "tools/softwareupdate/UpdateFeed.h"

#include "platform/Folders.h"
#include "platform/HttpTransport.h"
#include "platform/XmlReader.h"
#include "tools/softwareupdate/CRssParser.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <curl/curl.h>
#include <openssl/evp.h>
#include <memory>
#include <fstream>

namespace fs = std::filesystem;

namespace plektra::tools::softwareupdate
{
bool isChecksum (const std::string& s)
{
    if (s.size() != 64)
        return false;
    for (char c : s)
        if (! ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

std::vector<std::string> splitAndTrim (const std::string& text, const std::string& separator)
{
    std::vector<std::string> parts;
    if (separator.empty())
        parts.push_back (text);
    else
        for (std::size_t at = 0; at <= text.size();)
        {
            const auto next = text.find (separator, at);
            parts.push_back (text.substr (at, next == std::string::npos ? std::string::npos : next - at));
            if (next == std::string::npos)
                break;
            at = next + separator.size();
        }
    std::vector<std::string> kept;
    // Bytes, not characters: a command line or a feed may hold bytes that are no UTF-8.
    const char* blanks = " \t\r\n\v\f";
    for (const auto& p : parts)
        if (const auto first = p.find_first_not_of (blanks); first != std::string::npos)
            kept.push_back (p.substr (first, p.find_last_not_of (blanks) - first + 1));
    return kept;
}

Feed parseFeed (const std::string& bytes, const std::string& language)
{
    Feed feed;
    // The reply is outside input: the checked reader (UTF-16 by its mark, no entities, bounded depth).
    juce::String error;
    auto root = platform::xml::parse (bytes.data(), bytes.size(), &error);
    if (root == nullptr || root->getTagName().equalsIgnoreCase ("html"))
    {
        feed.problem = FeedProblem::notAFeed;
        feed.detail = root != nullptr ? std::string ("the answer is a web page, not the list of updates")
                                      : "the answer is not the list of updates: " + (error.isNotEmpty() ? error.toStdString() : std::string ("not XML"));
        return feed;
    }
    if (CRssParser::firstChild (root.get(), "channel") == nullptr)
    {
        feed.problem = FeedProblem::noChannel;
        feed.detail = "the answer holds no channel of updates";
        return feed;
    }
    const CASURssParser parser (root.get(), juce::String::fromUTF8 (language.c_str()));
    for (int n = 0; n < parser.getNumItems(); ++n)
    {
        Item i;
        i.title = parser.getTitle (n).trim().toStdString();
        i.category = parser.getCategory (n).trim().toStdString();
        i.pubDate = parser.getPubDate (n).trim().toStdString();
        i.description = parser.getDescription (n).trim().toStdString();
        i.sha256 = parser.getSha256 (n).toStdString();
        i.url = parser.getUrl (n).toStdString();
        i.version = parser.getVersion (n).toStdString();
        i.length = packageLength (parser.getLength (n).toStdString());
        feed.items.push_back (std::move (i));
    }
    feed.root = std::move (root);
    return feed;
}

std::string formEncode (const std::string& value)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const char c : value)
    {
        const auto u = static_cast<unsigned char> (c);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || std::strchr ("_-$.*!'(),", c) != nullptr)
            out += c;
        else if (c == ' ')
            out += '+';
        else
        {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return out;
}

std::string feedAddress (const std::string& product)
{
    if (const char* v = std::getenv ("PLEKTRA_UPDATE_FEED"); v != nullptr && *v != '\0')
        return v;
    std::string endpoint = "https://update.marlow.org";
    if (const char* e = std::getenv ("PLEKTRA_UPDATE_ENDPOINT"); e != nullptr && *e != '\0')
        endpoint = e;
    while (! endpoint.empty() && endpoint.back() == '/')
        endpoint.pop_back();
    return endpoint + feedPath + "?c=" + formEncode (product);
}

std::uint64_t packageLength (const std::string& text)
{
    const auto length = juce::String::fromUTF8 (text.c_str()).trim();
    if (length.isNotEmpty() && length.length() <= 19 && length.containsOnly ("0123456789"))
        return static_cast<std::uint64_t> (length.getLargeIntValue());
    return 0;
}

bool isDownloadAddress (const std::string& url)
{
    std::string scheme, host;
    long port = 0;
    if (! platform::http::splitOrigin (url, scheme, host, port))
        return false;
    return scheme == "https" || (scheme == "http" && platform::http::isLoopbackHost (host));
}

Feed fetchFeed (const std::string& address, const std::string& language)
{
    Feed feed;
    if (! isDownloadAddress (address))
    {
        feed.problem = FeedProblem::noConnection;
        feed.detail = "only https addresses are asked: " + address;
        return feed;
    }
    platform::http::Request request;
    request.url = address;
    // The feed answers with descriptions in the user's language first.
    if (! language.empty())
        request.headerLines.push_back ("Accept-Language: " + language);
    platform::http::Options options;
    if (const char* ca = std::getenv ("PLEKTRA_UPDATE_CA"); ca != nullptr)
        options.caFile = ca;
    const auto response = platform::http::perform (request, options);
    // An answer that came but is not the feed is no network problem, and is not reported as one.
    if (! response.answered())
    {
        const bool cameButTooLarge = response.error.find ("larger than") != std::string::npos;
        feed.problem = response.status != 0 || cameButTooLarge ? FeedProblem::badAnswer : FeedProblem::noConnection;
        feed.detail = response.error;
        return feed;
    }
    if (response.status != 200)
    {
        feed.problem = FeedProblem::badAnswer;
        feed.detail = "the server answered with HTTP status " + std::to_string (response.status);
        return feed;
    }
    return parseFeed (response.body, language);
}

bool isNewer (const std::string& a, const std::string& b)
{
    const auto pa = juce::StringArray::fromTokens (juce::String (a), ".", "");
    const auto pb = juce::StringArray::fromTokens (juce::String (b), ".", "");
    for (int i = 0; i < std::max (pa.size(), pb.size()); ++i)
    {
        const auto x = pa[i].trim().getLargeIntValue(), y = pb[i].trim().getLargeIntValue();
        if (x != y)
            return x > y;
    }
    return false;
}

namespace
{
// A decimal integer as C's reading of one: blanks, a sign and the digits up to the first other
// character; 0 without digits. Held at the ends of the range instead of wrapping.
long long readDecimal (const std::string& text)
{
    std::size_t at = text.find_first_not_of (" \t\r\n\v\f");
    if (at == std::string::npos)
        return 0;
    bool negative = false;
    if (text[at] == '+' || text[at] == '-')
        negative = text[at++] == '-';
    long long value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        value = value > (std::numeric_limits<long long>::max() - 9) / 10 ? std::numeric_limits<long long>::max() : value * 10 + (text[at] - '0');
    return negative ? -value : value;
}
} // namespace

bool isInstalledUpToDate (const std::string& installedVersion, const std::string& feedVersion)
{
    auto a = splitAndTrim (installedVersion, ".");
    auto b = splitAndTrim (feedVersion, ".");
    std::string joined;
    for (const auto& part : a)
        joined += part;
    // Nothing installed, or an installed 0.0.0: nothing to bring up to date.
    if (readDecimal (joined) == 0)
        return true;
    const auto n = std::max (a.size(), b.size());
    a.resize (n + 16, "0");
    b.resize (n + 16, "0");
    for (std::size_t i = 0; i < n; ++i)
    {
        const auto x = readDecimal (a[i]), y = readDecimal (b[i]);
        if (y != x)
            return y < x;
    }
    return true;
}

std::string safeFileName (const std::string& url)
{
    auto path = url;
    if (const auto cut = path.find_first_of ("?#"); cut != std::string::npos)
        path.resize (cut);
    const auto slash = path.rfind ('/');
    const auto tail = slash == std::string::npos ? path : path.substr (slash + 1);
    // The address's escapes undone byte by byte: "+" is a blank, "%" and two hex digits that byte
    // (a "%00" must not end the name early).
    std::string decoded;
    for (std::size_t i = 0; i < tail.size(); ++i)
    {
        const auto hex = [] (char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1; };
        if (tail[i] == '%' && i + 2 < tail.size() && hex (tail[i + 1]) >= 0 && hex (tail[i + 2]) >= 0)
        {
            decoded += static_cast<char> (hex (tail[i + 1]) * 16 + hex (tail[i + 2]));
            i += 2;
        }
        else
            decoded += tail[i] == '+' ? ' ' : tail[i];
    }
    // Whatever the name says, the file stays in the download folder: no separators, no control
    // characters, no "..", no leading dot. Blanks and letters of any language stay.
    std::string name;
    for (char c : decoded)
    {
        const auto u = static_cast<unsigned char> (c);
        if (c != '/' && c != '\\' && u >= 0x20 && u != 0x7f)
            name += c;
    }
    // Bytes that are no UTF-8 could not be shown; only the plain ones are kept then.
    if (! juce::CharPointer_UTF8::isValidString (name.c_str(), (int) name.size()))
        std::erase_if (name, [] (char c) { return static_cast<unsigned char> (c) >= 0x80; });
    for (std::size_t at; (at = name.find ("..")) != std::string::npos;)
        name.erase (at, 1);
    while (! name.empty() && name.front() == '.')
        name.erase (0, 1);
    return name.empty() ? "download" : name;
}

fs::path freeFileName (const fs::path& folder, const std::string& name)
{
    std::error_code ec;
    if (! fs::exists (folder / name, ec))
        return folder / name;
    const auto stem = fs::path (name).stem().string();
    const auto ext = fs::path (name).extension().string();
    for (int n = 1;; ++n)
    {
        const auto candidate = folder / (stem + "-" + std::to_string (n) + ext);
        if (! fs::exists (candidate, ec))
            return candidate;
    }
}

std::optional<fs::path> downloadFolder (const fs::path& downloads)
{
    std::error_code ec;
    const std::string base = "ALDOR Software Update";
    for (int n = 0; n <= 50; ++n)
    {
        const auto candidate = downloads / (n == 0 ? base : base + "-" + std::to_string (n));
        if (fs::is_directory (candidate, ec) || (! fs::exists (candidate, ec) && fs::create_directories (candidate, ec)))
            return candidate;
    }
    return std::nullopt;
}

fs::path userDownloads()
{
    if (const auto set = platform::folders::userDirsEntry ("DOWNLOAD"); ! set.empty())
        return set;
    const char* home = std::getenv ("HOME");
    return fs::path (home != nullptr && home[0] == '/' ? home : "/tmp") / "Downloads";
}

namespace
{
struct CurlDeleter
{
    void operator() (CURL* c) const noexcept { curl_easy_cleanup (c); }
};
struct DigestDeleter
{
    void operator() (EVP_MD_CTX* c) const noexcept { EVP_MD_CTX_free (c); }
};

// What the transfer writes into: the hidden part file and the running digest, cut one byte past
// the announced length so that a longer answer is seen without being stored whole.
struct Stream
{
    std::ofstream* out = nullptr;
    EVP_MD_CTX* digest = nullptr;
    std::uint64_t limit = 0, received = 0;
    bool writeFailed = false;
    const std::function<bool()>* shouldCancel = nullptr;
    const std::function<void (std::uint64_t)>* onBytes = nullptr;
    bool cancelled = false;
};

std::size_t writeChunk (char* data, std::size_t size, std::size_t count, void* user)
{
    auto& s = *static_cast<Stream*> (user);
    const auto n = size * count;
    if (s.received + n > s.limit)
        return 0; // longer than announced: ends the transfer
    s.out->write (data, static_cast<std::streamsize> (n));
    if (! *s.out)
    {
        s.writeFailed = true;
        return 0;
    }
    EVP_DigestUpdate (s.digest, data, n);
    s.received += n;
    if (*s.onBytes)
        (*s.onBytes) (s.received);
    return n;
}

int transferProgress (void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto& s = *static_cast<Stream*> (user);
    if (*s.shouldCancel && (*s.shouldCancel)())
    {
        s.cancelled = true;
        return 1;
    }
    return 0;
}

std::string hexOf (const unsigned char* bytes, unsigned size)
{
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < size; ++i)
    {
        out += hex[bytes[i] >> 4];
        out += hex[bytes[i] & 15];
    }
    return out;
}
} // namespace

DownloadResult download (const Item& item, const fs::path& folder, const std::function<bool()>& shouldCancel, const std::string& caFile,
                         const std::function<void (std::uint64_t)>& onBytes)
{
    DownloadResult r;
    if (! isDownloadAddress (item.url))
    {
        r.error = "the address is not https: " + item.url;
        return r;
    }
    std::string ca = caFile;
    if (ca.empty())
        if (const char* env = std::getenv ("PLEKTRA_UPDATE_CA"); env != nullptr)
            ca = env;

    // Written beside its place under a hidden name, then renamed: a half-written file never looks done.
    const auto target = freeFileName (folder, safeFileName (item.url));
    const auto temp = folder / ("." + target.filename().string() + ".part");
    std::error_code ec;
    const auto fail = [&] (std::string why) {
        fs::remove (temp, ec);
        r.error = std::move (why);
        return r;
    };
    std::ofstream out (temp, std::ios::binary | std::ios::trunc);
    if (! out)
    {
        r.error = "the file could not be written in " + folder.string();
        return r;
    }
    std::unique_ptr<EVP_MD_CTX, DigestDeleter> digest (EVP_MD_CTX_new());
    std::unique_ptr<CURL, CurlDeleter> easy (curl_easy_init());
    if (digest == nullptr || easy == nullptr || EVP_DigestInit_ex (digest.get(), EVP_sha256(), nullptr) != 1)
        return fail ("out of memory");

    Stream stream;
    stream.out = &out;
    stream.digest = digest.get();
    stream.limit = item.length;
    stream.shouldCancel = &shouldCancel;
    stream.onBytes = &onBytes;
    CURL* e = easy.get();
    curl_easy_setopt (e, CURLOPT_URL, item.url.c_str());
    curl_easy_setopt (e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt (e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt (e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt (e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt (e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (! ca.empty())
        curl_easy_setopt (e, CURLOPT_CAINFO, ca.c_str());
    curl_easy_setopt (e, CURLOPT_CONNECTTIMEOUT_MS, 10000L);
    // A stalled transfer ends after a minute below 1 byte/s; a slow but moving one goes on.
    curl_easy_setopt (e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt (e, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt (e, CURLOPT_FAILONERROR, 0L);
    curl_easy_setopt (e, CURLOPT_WRITEFUNCTION, writeChunk);
    curl_easy_setopt (e, CURLOPT_WRITEDATA, &stream);
    curl_easy_setopt (e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt (e, CURLOPT_XFERINFOFUNCTION, transferProgress);
    curl_easy_setopt (e, CURLOPT_XFERINFODATA, &stream);
    curl_easy_setopt (e, CURLOPT_BUFFERSIZE, 256L * 1024L);
    const auto code = curl_easy_perform (e);
    long status = 0;
    curl_easy_getinfo (e, CURLINFO_RESPONSE_CODE, &status);
    out.close();

    if (stream.cancelled)
        return fail ("cancelled");
    if (stream.writeFailed || (code == CURLE_OK && ! out))
        return fail ("the file could not be written in " + folder.string());
    if (status != 0 && status != 200)
        return fail ("the server answered " + std::to_string (status));
    if (code != CURLE_OK && stream.received <= item.length && code != CURLE_WRITE_ERROR)
        return fail (curl_easy_strerror (code));
    if (code == CURLE_WRITE_ERROR)
        return fail ("the download is longer than " + std::to_string (item.length) + " bytes");
    if (stream.received != item.length)
        return fail ("the download is " + std::to_string (stream.received) + " bytes, not " + std::to_string (item.length));
    unsigned char bytes[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    if (EVP_DigestFinal_ex (digest.get(), bytes, &size) != 1 || hexOf (bytes, size) != item.sha256)
        return fail ("the download's SHA-256 differs from the feed's");
    // The name is taken again at the end: another download may have taken it meanwhile.
    const auto finalTarget = fs::exists (target, ec) ? freeFileName (folder, safeFileName (item.url)) : target;
    fs::rename (temp, finalTarget, ec);
    if (ec)
        return fail ("the file could not be stored in " + folder.string());
    r.ok = true;
    r.file = finalTarget;
    return r;
}
} // namespace plektra::tools::softwareupdate
