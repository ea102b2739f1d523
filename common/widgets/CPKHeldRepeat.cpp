#include "common/widgets/CPKHeldRepeat.h"

#include <algorithm>

int CPKHeldRepeat::repeatsBy (double heldMs) const noexcept
{
    if (initialDelayMs < 0)
        return 0;
    int repeats = 0;
    // Each interval is the one the toolkit sets at the repeat before it: the hold's share of four
    // seconds, squared, of the way from the repeat delay to the minimum.
    for (double next = initialDelayMs; next <= heldMs; ++repeats)
    {
        int interval = repeatDelayMs;
        if (minimumDelayMs >= 0)
        {
            auto share = std::min (1.0, next / 4000.0);
            share *= share;
            interval = repeatDelayMs + (int) (share * (std::min (minimumDelayMs, repeatDelayMs) - repeatDelayMs));
        }
        next += std::max (1, interval);
    }
    return repeats;
}
