/*
 * Keeps marker positions sorted and distinct to the millisecond. Every insertion goes through add,
 * so copying, splitting and moving keep the same order and uniqueness.
 */
#include "externals/Kelpie/library/CMarker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
int64_t millisecondKey (double t) noexcept
{
    // 1.2344 gives 1234 and 1.2346 gives 1235.
    return static_cast<int64_t> (t * 1000.0 + 0.5);
}
} // namespace

int CMarker::add (double seconds)
{
    // Keys grow with the positions, so the list is also ordered by key and a binary search finds the
    // insertion point; long cue lists from files stay cheap to load.
    const int64_t key = millisecondKey (seconds);
    auto it = std::lower_bound (positions.begin(), positions.end(), key,
                                [] (double p, int64_t k) { return millisecondKey (p) < k; });
    if (it != positions.end() && millisecondKey (*it) == key)
        return 0;
    positions.insert (it, seconds);
    return 1;
}

int CMarker::addMilliseconds (double seconds)
{
    // 1.2349 becomes 1.234. The rounding in the key absorbs a product that comes out slightly
    // below the whole millisecond.
    return add (std::trunc (seconds * 1000.0) * 0.001);
}

double CMarker::getPosition (int index) const noexcept
{
    return index >= 0 && index < getCount() ? positions[static_cast<size_t> (index)] : 0.0;
}

double CMarker::getStoredPosition (int index) const noexcept
{
    const double p = getPosition (index);
    return p > 0.0 ? p + 0.0005 : 0.0;
}

int CMarker::findIndexAtOrBefore (double seconds) const noexcept
{
    // Stays -1 for an empty list or when all positions are later.
    int found = -1;
    for (int i = 0; i < getCount(); ++i)
    {
        if (positions[static_cast<size_t> (i)] > seconds)
            break;
        found = i;
    }
    return found;
}

void CMarker::copyFrom (const CMarker& other)
{
    // Clearing would otherwise empty the source before it is read.
    if (&other == this)
        return;
    clear();
    for (double p : other.positions)
        add (p);
}

// A position exactly at the split goes to the second list as 0: 1, 5, 9 split at 5 gives 1 and 0,
// 4.
void CMarker::splitAt (CMarker& first, CMarker& second, double seconds) const
{
    const std::vector<double> source = positions; // this list may be one of the targets
    first.clear();
    second.clear();
    size_t i = 0;
    for (; i < source.size() && source[i] < seconds; ++i)
        first.add (source[i]);
    for (; i < source.size(); ++i)
        second.add (source[i] - seconds);
}

int CMarker::movePosition (int index, double seconds)
{
    if (index < 0 || index >= getCount())
        return index;
    // Erased first, so the marker's old key cannot block a small move. Moving index 0 of 1, 5, 9
    // to 7 gives 5, 7, 9 and answers 1. If another marker already has the new key, the list ends
    // up one shorter.
    positions.erase (positions.begin() + index);
    add (seconds);
    return findIndexAtOrBefore (seconds);
}
