#pragma once

#include <vector>

// An ascending list of positions in seconds. Two positions never share a millisecond key
// (trunc(t * 1000 + 0.5)); the stored value is the position itself.
class CMarker
{
public:
    CMarker() = default;
    virtual ~CMarker() = default;

    // 1 when inserted, 0 when a position with the same millisecond key is already there.
    int add (double seconds);
    // add of the position cut to whole milliseconds (how marker chunks are read).
    int addMilliseconds (double seconds);
    void clear() noexcept { positions.clear(); }
    int getCount() const noexcept { return static_cast<int> (positions.size()); }
    double getPosition (int index) const noexcept;
    // The position plus half a millisecond when above 0, so that writers truncating to whole
    // milliseconds or samples land on the intended one; 0.0 otherwise.
    double getStoredPosition (int index) const noexcept;
    int findIndexAtOrBefore (double seconds) const noexcept;
    void copyFrom (const CMarker& other);
    void splitAt (CMarker& first, CMarker& second, double seconds) const;
    int movePosition (int index, double seconds);

private:
    std::vector<double> positions;
};
