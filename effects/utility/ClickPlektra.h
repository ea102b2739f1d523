#pragma once

#include "effects/utility/Osc.h"

#include <vector>

// The count-in unit's click: an accented and a normal sampled click, owned here. Loaded from the
// embedded "pcm" resources "Click_acc" and "Click_normal"; a missing one stays silent.
class ClickPlektra : public Osc
{
public:
    ClickPlektra();                 // loads both clicks from the embedded resources
    ClickPlektra (std::vector<std::int16_t> accented, std::vector<std::int16_t> normal);

    // Velocities of 30 or less play the normal click, higher ones the accented click.
    void trigger (std::uint32_t velocity) noexcept override;

    // [message] replaces the clicks (tests, other sounds); selects the accented click at position 0
    void setClicks (std::vector<std::int16_t> accented, std::vector<std::int16_t> normal);

    std::size_t accentedCount() const noexcept { return accentedClick.size(); }
    std::size_t normalCount() const noexcept { return normalClick.size(); }

private:
    void select (const std::vector<std::int16_t>& click) noexcept;

    std::vector<std::int16_t> accentedClick;
    std::vector<std::int16_t> normalClick;
};
