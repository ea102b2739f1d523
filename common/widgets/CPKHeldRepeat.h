#pragma once

// The clicks a button that repeats while held owes for a hold of a given length: the click of the
// release, and the repeats that begin `initialDelayMs` after the press and come every
// `repeatDelayMs`, an interval that narrows towards `minimumDelayMs` over the first four seconds of
// the hold (the toolkit's own schedule; a minimum below 0 keeps the interval fixed). Counted from
// the time held, a hold gives the same change however late a busy program's timer comes round.
struct CPKHeldRepeat
{
    int initialDelayMs = 500;
    int repeatDelayMs = 50;
    int minimumDelayMs = -1;

    // The repeats due by `heldMs` after the press (the release's own click not among them).
    int repeatsBy (double heldMs) const noexcept;
    // Every click a hold of `heldMs` stands for: its repeats and the release's click.
    int clicksFor (double heldMs) const noexcept { return repeatsBy (heldMs) + 1; }
};
