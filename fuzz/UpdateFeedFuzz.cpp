// libFuzzer target for the update program's reading of a feed as the server could send it: the
// byte-order-mark detection, the XML reader, the item fields, the offer filter with its version
// comparison, and the download file name made from each enclosure address. Any crash or sanitizer
// report is a fault, and so is a file name that could leave the download folder.

#include "tools/softwareupdate/CRssDataSource.h"
#include "tools/softwareupdate/UpdateFeed.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace su = plektra::tools::softwareupdate;

namespace
{
// A name that stays in the download folder: not empty, no separator, no control character, no "..",
// no leading dot, and text that can be shown (UTF-8). Blanks and letters of any language may stay.
bool safeName (const std::string& name)
{
    if (name.empty() || name.front() == '.' || name.find ("..") != std::string::npos)
        return false;
    for (const char c : name)
    {
        const auto u = static_cast<unsigned char> (c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f)
            return false;
    }
    return juce::CharPointer_UTF8::isValidString (name.c_str(), static_cast<int> (name.size()));
}

bool isLowerHex64 (const std::string& text)
{
    return text.size() == 64 && text.find_first_not_of ("0123456789abcdef") == std::string::npos;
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
    // What is offered is what the data source promises: the product's title, this platform's category
    // in any capitals, a version the installed one is not up to, a length and a checksum of 64 hex
    // digits; and its rows are items of the feed, each once.
    CRssDataSource source;
    source.setFeed (feed.root.get(), "en", [] (const std::string& title) { return title == "Plektra" ? std::string ("1.0") : std::string(); });
    const auto visible = source.getVisibleIndices();
    if (source.getNumItems() != visible.size() || source.getNumItems() > static_cast<int> (feed.items.size()))
        __builtin_trap();
    for (int row = 0; row < source.getNumItems(); ++row)
    {
        const auto& item = feed.items[static_cast<std::size_t> (visible[row])];
        if (! juce::String (juce::CharPointer_UTF8 (item.category.c_str())).equalsIgnoreCase (su::platformCategory)
            || item.title != "Plektra" || su::isInstalledUpToDate ("1.0", item.version) || item.length == 0 || ! isLowerHex64 (item.sha256)
            || source.getValue ("sha256", row).toStdString() != item.sha256 || (row > 0 && visible[row] <= visible[row - 1]))
            __builtin_trap();
    }
    if (source.getValue ("title", source.getNumItems()).isNotEmpty() || source.getFlag (source.getNumItems(), "ticked").isNotEmpty())
        __builtin_trap();
    // The address's tail on its own, as the downloader meets it.
    if (! safeName (su::safeFileName (bytes)))
        __builtin_trap();
    return 0;
}
