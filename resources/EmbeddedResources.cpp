/*
 * Finds a resource in one pass over the embedded table and returns a view of its bytes without
 * copying them.
 */
#include "resources/EmbeddedResources.h"

#include <cctype>

namespace plektra::resources
{
namespace
{
bool equalsIgnoringCase (std::string_view a, std::string_view b) noexcept
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower (static_cast<unsigned char> (a[i])) != std::tolower (static_cast<unsigned char> (b[i])))
            return false;
    return true;
}
} // namespace

Resource find (std::string_view name, std::string_view type, int language) noexcept
{
    const RawEntry* exact = nullptr;
    const RawEntry* english = nullptr;
    const RawEntry* first = nullptr;
    // The scan runs to the end because a better language may follow a weaker match. With entries
    // in 1033 and then 1031, asking for 1031 picks the second, and asking for 1036 falls back to
    // 1033.
    for (auto* e = rawEntries(); e->name != nullptr; ++e)
    {
        if (! equalsIgnoringCase (e->name, name) || ! equalsIgnoringCase (e->type, type))
            continue;
        if (first == nullptr)
            first = e;
        if (e->language == language && exact == nullptr)
            exact = e;
        if (e->language == 1033 && english == nullptr)
            english = e;
    }
    const RawEntry* pick = exact != nullptr ? exact : (english != nullptr ? english : first);
    if (pick == nullptr)
        return {};
    // The language returned is that of the entry picked, so a caller can tell a fallback from an
    // exact match.
    return { { pick->begin, static_cast<size_t> (pick->end - pick->begin) }, pick->language };
}
} // namespace plektra::resources
