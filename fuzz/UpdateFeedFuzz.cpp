// libFuzzer target for the update program's reading of a feed as the server could send it: the
// byte-order-mark detection, the XML reader, the item fields, the offer filter with its version
// comparison, and the download file name made from each enclosure address. Any crash or sanitizer
// report is a fault, and so is a file name that could leave the download folder.

#include "tools/softwareupdate/UpdateFeed.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace su = plektra::tools::softwareupdate;

namespace
{
bool safeName (const std::string& name)
{
    if (name.empty() || name.front() == '.' || name.find ("..") != std::string::npos)
        return false;
    for (const char c : name)
        if (! ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '+' || c == '-'))
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const std::string bytes (reinterpret_cast<const char*> (data), size);
    const auto feed = su::parseFeed (bytes);
    if (feed.problem != su::FeedProblem::none && ! feed.items.empty())
        __builtin_trap();
    for (const auto& item : feed.items)
    {
        if (! safeName (su::safeFileName (item.url)))
            __builtin_trap();
        if (su::isNewer (item.version, item.version))
            __builtin_trap();
    }
    for (const auto& item : su::offered (feed.items, "Plektra", "1.0"))
        if (item.category != su::platformCategory || item.title != "Plektra" || ! su::isNewer (item.version, "1.0") || item.sha256.size() != 64)
            __builtin_trap();
    // The address's tail on its own, as the downloader meets it.
    if (! safeName (su::safeFileName (bytes)))
        __builtin_trap();
    return 0;
}
