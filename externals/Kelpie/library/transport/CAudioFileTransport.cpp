/*
 * Builds marker lookup, clock-style positions and the finish notice on the virtual position and
 * marker calls, so they work for each derived transport without knowing its source.
 */
#include "externals/Kelpie/library/transport/CAudioFileTransport.h"

#include "externals/Kelpie/library/CMarker.h"

#include <cmath>

// Without markers the answer is 0, so 0 alone does not prove that a marker exists.
int CAudioFileTransport::getMarkerIndex()
{
    const CMarker* m = getMarker();
    return m != nullptr ? m->findIndexAtOrBefore (getPositionSeconds()) : 0;
}

bool CAudioFileTransport::isAtStart()
{
    return getState() == stateStopped && getPositionSeconds() <= 0.0;
}

// 3725.5 seconds give 1 hour, 62 - 60 = 2 minutes and 3725.5 - 3720 = 5.5 seconds. A null pointer
// skips that part, and negative parts become 0.
void CAudioFileTransport::getPositionHms (int* hours, int* minutes, float* seconds)
{
    const double pos = getPositionSeconds();
    const long long whole = static_cast<long long> (pos);
    const int h = static_cast<int> (whole / 3600);
    const int m = static_cast<int> (whole / 60 - h * 60);
    const double s = pos - static_cast<double> ((whole / 60) * 60);
    if (hours != nullptr)
        *hours = h > 0 ? h : 0;
    if (minutes != nullptr)
        *minutes = m > 0 ? m : 0;
    if (seconds != nullptr)
        *seconds = s > 0.0 ? static_cast<float> (s) : 0.0f;
}

void CAudioFileTransport::setPositionHms (int hours, int minutes, float seconds)
{
    // The inverse of getPositionHms: 1, 2 and 5.5 make 62 * 60 + 5.5 = 3725.5 seconds. Parts are
    // not limited, so 90 minutes is accepted.
    setPositionSeconds ((minutes + hours * 60) * 60.0 + seconds);
}

void CAudioFileTransport::notifyFinished()
{
    callListeners ([this] (CAudioFileTransportListener* l) { l->transportFinished (this); });
}
