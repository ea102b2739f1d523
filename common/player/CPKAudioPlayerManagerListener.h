#pragma once

#include <juce_core/juce_core.h>

class CPKAudioPlayerManager;
class CPKLibData;

// Player state, songs, markers and the source list; called synchronously on the thread that made
// the change (the message thread or the player's own thread). Every operation has an empty body.
class CPKAudioPlayerManagerListener
{
public:
    virtual ~CPKAudioPlayerManagerListener() = default;
    virtual void songUnloaded (CPKAudioPlayerManager*) {}
    virtual void playStateChanged (CPKAudioPlayerManager*, int /*state*/) {}
    virtual void recordStateChanged (CPKAudioPlayerManager*, int /*state*/) {}
    virtual void repeatModeChanged (CPKAudioPlayerManager*, int /*mode*/) {}
    virtual void loopEnabledChanged (CPKAudioPlayerManager*, bool) {}
    virtual void shuffleChanged (CPKAudioPlayerManager*, bool) {}
    virtual void markerPlaybackChanged (CPKAudioPlayerManager*, bool) {}
    virtual void songLoaded (CPKAudioPlayerManager*) {}
    // Two reserved slots, never called.
    virtual void reserved1 (CPKAudioPlayerManager*) {}
    virtual void reserved2 (CPKAudioPlayerManager*) {}
    virtual void currentMarkerChanged (CPKAudioPlayerManager*, int /*index*/, juce::Uuid /*markerId*/) {}
    virtual void markerAdded (CPKAudioPlayerManager*, int /*index*/, juce::Uuid /*markerId*/) {}
    virtual void markerRemoved (CPKAudioPlayerManager*, int /*index*/, juce::Uuid /*markerId*/) {}
    virtual void markerMoved (CPKAudioPlayerManager*, int /*index*/, juce::Uuid /*markerId*/) {}
    virtual void markerFlagsChanged (CPKAudioPlayerManager*, int /*index*/, juce::Uuid /*markerId*/) {}
    virtual void sourceListChanged (CPKAudioPlayerManager*, CPKLibData* /*list*/) {}
    // The user changed the tempo or the pitch, or switched either on or off; a song taking its own
    // values over at load is no change.
    virtual void tempoOrPitchChanged (CPKAudioPlayerManager*) {}
};
