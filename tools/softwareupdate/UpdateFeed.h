#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace juce
{
class XmlElement;
}

// The update feed (RSS of the appcast kind) and the verified download of what it offers.
namespace plektra::tools::softwareupdate
{
// The project's feed namespace: each enclosure's SHA-256 is its <plektra:sha256> sibling.
inline constexpr const char* feedNamespace = "https://www.marlow.org/xmlns/update/1";
// Items of this category (compared without regard to case) are offered on this platform.
inline constexpr const char* platformCategory = "Linux";
// The update service's path for a product's feed, after its endpoint; the product is the query's "c".
inline constexpr const char* feedPath = "/api/v1_0_0_0/products/version/index.ashx";

struct Item
{
    std::string title, version, url, category, pubDate, description;
    std::uint64_t length = 0;
    std::string sha256; // lower-case hex, 64 characters
};

enum class FeedProblem
{
    none,
    noConnection, // no answer: no network, the server not reachable, refused, timed out
    badAnswer,    // an answer, but not the feed: an HTTP status other than 200, or larger than any feed
    notAFeed,     // the answer is not XML (an HTML page, broken bytes, nested beyond any feed)
    noChannel,
};

struct Feed
{
    FeedProblem problem = FeedProblem::none;
    std::string detail; // what went wrong, in a few words; empty without a problem
    std::vector<Item> items;
    std::shared_ptr<const juce::XmlElement> root; // the document as read, without a problem
};

// The parts of `text` between the separators, each trimmed of white space, empty ones dropped.
std::vector<std::string> splitAndTrim (const std::string& text, const std::string& separator);

// Reads a feed's bytes: UTF-8, or UTF-16 of either order, found by its byte-order mark. Each item's
// description is the one whose "lang" is `language`, else the English one, else none.
Feed parseFeed (const std::string& bytes, const std::string& language = "en");

// A query value as a form sends it: letters, digits and _-$.*!'(), as they are, a blank as "+",
// every other byte as "%" and two hex digits.
std::string formEncode (const std::string& value);

// The address asked: the update service's endpoint ($PLEKTRA_UPDATE_ENDPOINT or the built-in one)
// with the feed path and the product; $PLEKTRA_UPDATE_FEED replaces it whole.
std::string feedAddress (const std::string& product);

// Fetches and parses, asking for `language`'s descriptions (the request's Accept-Language). Only
// https is used, except http to the local machine (tests).
Feed fetchFeed (const std::string& address, const std::string& language = "en");

// True when the feed's version brings nothing to offer over the installed one: nothing installed
// (an empty version, or one whose parts read 0 together, such as 0.0.0), or a feed version that is
// not newer. Versions are split at dots, their parts trimmed, empty ones dropped, and compared part
// by part as decimal numbers read up to their first other character (4b reads 4).
bool isInstalledUpToDate (const std::string& installedVersion, const std::string& feedVersion);

// An address a package or the feed is fetched from: https, or http to the local machine (tests).
bool isDownloadAddress (const std::string& url);
// A SHA-256 as the feed gives it: 64 lower-case hex digits.
bool isChecksum (const std::string& text);
// A package's declared length: its decimal digits (blanks around them aside); 0 for anything else.
std::uint64_t packageLength (const std::string& text);

// True when dotted version `a` is numerically greater than `b` (missing parts count as 0).
bool isNewer (const std::string& a, const std::string& b);

// The file name for a download address: the address's last path part with its escapes undone ("+" a
// blank, "%" and two hex digits a byte), without separators, control characters, ".." and leading
// dots; "download" when nothing is left.
std::string safeFileName (const std::string& url);

// `name` in `folder`, or "stem-1.ext", "stem-2.ext"... when taken.
std::filesystem::path freeFileName (const std::filesystem::path& folder, const std::string& name);

// The download folder "ALDOR Software Update" in `downloads`; when that name is taken by something
// that is not a folder, "... -1", "... -2" up to 50 tries; nullopt when none could be made.
std::optional<std::filesystem::path> downloadFolder (const std::filesystem::path& downloads);

// The user's download folder (XDG_DOWNLOAD_DIR in user-dirs.dirs, else ~/Downloads).
std::filesystem::path userDownloads();

struct DownloadResult
{
    bool ok = false;
    std::filesystem::path file; // where it was stored, when ok
    std::string error;
};

// [any] Downloads one item into `folder`, streamed to disk. The file appears only once its length
// and SHA-256 match the feed's; anything else (HTTP error, cut transfer, other bytes, cancel)
// leaves no file behind. `onBytes` hears the count received so far, on the calling thread.
DownloadResult download (const Item& item, const std::filesystem::path& folder, const std::function<bool()>& shouldCancel = {},
                         const std::string& caFile = {}, const std::function<void (std::uint64_t)>& onBytes = {});
} // namespace plektra::tools::softwareupdate
