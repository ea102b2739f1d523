// The driver packages' INF parser: any bytes either parse or are refused, never crash, loop or
// read out of bounds; a parsed file answers every lookup.
#include "device/setup/InfFile.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto inf = plektra::setup::InfFile::parse (std::string_view (reinterpret_cast<const char*> (data), size));
    if (! inf)
        return 0;
    for (const char* name : { "Version", "Manufacturer", "Strings", "DestinationDirs", "StartPanel" })
        if (const auto* lines = inf->section (name))
            for (const auto& line : *lines)
                for (std::size_t n = 0; n <= line.fields.size() + 1; ++n)
                    (void) plektra::setup::InfFile::field (line, n);
    return 0;
}
