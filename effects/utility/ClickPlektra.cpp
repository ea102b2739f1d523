/*
 * Loads two 16-bit clicks and points the inherited sample reader at one of them. The vectors own
 * the data and select only borrows it, so setClicks has to select again after replacing them.
 */
#include "effects/utility/ClickPlektra.h"

#include "resources/EmbeddedResources.h"

#include <cstring>

namespace
{
std::vector<std::int16_t> readClick (const char* name)
{
    const auto found = plektra::resources::find (name, "pcm");
    // Halving drops an odd last byte. Without any bytes the vector stays empty, which select turns
    // into a null pointer and a count of 0.
    std::vector<std::int16_t> samples (found.bytes.size() / 2);
    if (!samples.empty())
        std::memcpy (samples.data(), found.bytes.data(), samples.size() * 2); // little-endian, as stored
    return samples;
}
} // namespace

ClickPlektra::ClickPlektra() : ClickPlektra (readClick ("Click_acc"), readClick ("Click_normal")) {}

ClickPlektra::ClickPlektra (std::vector<std::int16_t> accented, std::vector<std::int16_t> normal)
{
    setClicks (std::move (accented), std::move (normal));
}

void ClickPlektra::setClicks (std::vector<std::int16_t> accented, std::vector<std::int16_t> normal)
{
    accentedClick = std::move (accented);
    normalClick = std::move (normal);
    select (accentedClick);
    position = 0;
}

void ClickPlektra::trigger (std::uint32_t velocity) noexcept
{
    position = 0;
    select (velocity <= 30 ? normalClick : accentedClick);
}

void ClickPlektra::select (const std::vector<std::int16_t>& click) noexcept
{
    samples = click.empty() ? nullptr : click.data();
    count = static_cast<std::int32_t> (click.size());
}
