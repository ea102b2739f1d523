#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// The resources compiled into this binary: names, types and languages as the build embedded them.
namespace plektra::resources
{
struct RawEntry
{
    const char* name;
    const char* type;
    int language; // Windows language id of a string table (1033 English...), 0 for everything else
    const unsigned char* begin;
    const unsigned char* end;
};

// Null-terminated table generated at build time.
const RawEntry* rawEntries() noexcept;

struct Resource
{
    std::span<const unsigned char> bytes;
    int language = 0;
};

// Looks a resource up by name and type, both ignoring case. Where several languages carry the
// name, the one in `language` wins, then English (1033), then the first one embedded.
// Returns an empty span when nothing matches.
Resource find (std::string_view name, std::string_view type, int language = 1033) noexcept;

// Every embedded resource of a type, for loaders that enumerate (the image table, tests).
template <typename Fn>
void forEach (Fn&& fn)
{
    for (auto* e = rawEntries(); e->name != nullptr; ++e)
        fn (*e);
}
} // namespace plektra::resources
