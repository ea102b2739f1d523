#include "common/player/CPKAudioPlayerManager.h"

#include "common/app/CPKPreferences.h"
#include "common/library/CPKDataProvider.h"
#include "common/library/CPKLibData.h"

#include <cstring>

CPKAudioPlayerManager::CPKAudioPlayerManager() : juce::Thread ("CPKAudioPlayerManager")
{
    if (auto* prefs = CPKPreferences::instance())
    {
        shuffle = prefs->getBoolValue ("Player", "Settings", "Shuffle", false);
        loopEnabled = prefs->getBoolValue ("Player", "Settings", "Loop", false);
        autoChange = prefs->getBoolValue ("Player", "Settings", "AutoChange", true);
        repeatMode = juce::jlimit (0, 2, prefs->getIntValue ("Player", "Settings", "Repeat", 0));
        pitchChange = prefs->getBoolValue ("Player", "Settings", "PitchChange", false);
        tempoChange = prefs->getBoolValue ("Player", "Settings", "TempoChange", false);
    }
    startThread();
}

CPKAudioPlayerManager::~CPKAudioPlayerManager() { stopThread (-1); }

void CPKAudioPlayerManager::run()
{
    // The read-ahead service loop; it wakes on notify() and ends when asked to.
    while (! threadShouldExit())
        wait (-1);
}

void CPKAudioPlayerManager::saveSettings()
{
    auto* prefs = CPKPreferences::instance();
    if (prefs == nullptr)
        return;
    CMBXScopedLock guard (playerLock);
    prefs->setIntValue ("Player", "Settings", "Shuffle", shuffle ? 1 : 0);
    prefs->setIntValue ("Player", "Settings", "Loop", loopEnabled ? 1 : 0);
    prefs->setIntValue ("Player", "Settings", "AutoChange", autoChange ? 1 : 0);
    prefs->setIntValue ("Player", "Settings", "Repeat", repeatMode);
    prefs->setIntValue ("Player", "Settings", "PitchChange", pitchChange ? 1 : 0);
    prefs->setIntValue ("Player", "Settings", "TempoChange", tempoChange ? 1 : 0);
}

void CPKAudioPlayerManager::stop()
{
    {
        CMBXScopedLock guard (playerLock);
        playing = false;
        position = loopEnabled ? loopStart : 0.0;
    }
    callListeners ([this] (CPKAudioPlayerManagerListener& l) { l.playStateChanged (this, 0); });
}

void CPKAudioPlayerManager::unloadSong()
{
    stop();
    const auto id = getCurrentSongId();
    if (! id.isNull())
    {
        savePitchToSong (id);
        saveTempoToSong (id);
        saveLoopAndMarkersToSong (id, seqPlayer.get());
    }
    {
        CMBXScopedLock guard (playerLock);
        currentSong = juce::Uuid::null();
        seqPlayer.reset();
        songLength = position = loopStart = loopEnd = 0.0;
    }
    callListeners ([this] (CPKAudioPlayerManagerListener& l) { l.songUnloaded (this); });
}

void CPKAudioPlayerManager::setCurrentSong (const juce::Uuid& id, double lengthSeconds)
{
    {
        CMBXScopedLock guard (playerLock);
        currentSong = id;
        songLength = juce::jmax (0.0, lengthSeconds);
        position = loopStart = 0.0;
        loopEnd = songLength;
        seqPlayer = std::make_unique<CPKSeqPlayer>();
    }
    callListeners ([this] (CPKAudioPlayerManagerListener& l) { l.songLoaded (this); });
}

bool CPKAudioPlayerManager::hasNoSong() const { return getCurrentSongId().isNull(); }

juce::Uuid CPKAudioPlayerManager::getCurrentSongId() const
{
    CMBXScopedLock guard (const_cast<CMBXCriticalSection&> (playerLock));
    return currentSong;
}

#define PK_LOCKED_GET(type, name, member)                                                                     \
    type CPKAudioPlayerManager::name() const                                                                  \
    {                                                                                                         \
        CMBXScopedLock guard (const_cast<CMBXCriticalSection&> (playerLock));                                 \
        return member;                                                                                        \
    }
PK_LOCKED_GET (double, getPosition, position)
PK_LOCKED_GET (double, getLoopStart, loopStart)
PK_LOCKED_GET (double, getLoopEnd, loopEnd)
PK_LOCKED_GET (double, getSongLength, songLength)
PK_LOCKED_GET (bool, isLoopEnabled, loopEnabled)
PK_LOCKED_GET (int, getRepeatMode, repeatMode)
#undef PK_LOCKED_GET

void CPKAudioPlayerManager::moveLoopMarker (int flag, double seconds)
{
    if (seqPlayer == nullptr)
        return;
    int index = seqPlayer->indexWithFlag (flag);
    juce::Uuid id;
    bool added = false;
    {
        CMBXScopedLock guard (playerLock);
        if (index >= 0)
        {
            auto marker = *seqPlayer->getMarker (index);
            marker.time = seconds;
            // Re-inserted so the sequence stays in time order.
            CPKSeqPlayer rebuilt;
            for (int i = 0; i < seqPlayer->getNumMarkers(); ++i)
                if (i != index)
                    rebuilt.addMarker (*seqPlayer->getMarker (i));
            index = rebuilt.addMarker (marker);
            *seqPlayer = rebuilt;
            id = marker.id;
        }
        else
        {
            CPKSeqPlayer::Marker marker;
            marker.time = seconds;
            marker.flags = flag;
            index = seqPlayer->addMarker (marker);
            id = marker.id;
            added = true;
        }
    }
    callListeners ([&] (CPKAudioPlayerManagerListener& l) {
        if (added)
            l.markerAdded (this, index, id);
        else
            l.markerMoved (this, index, id);
    });
}

void CPKAudioPlayerManager::setLoopStart (double seconds)
{
    {
        CMBXScopedLock guard (playerLock);
        loopStart = juce::jlimit (0.0, juce::jmax (0.0, loopEnd), seconds);
        if (position < loopStart && loopEnabled)
            position = loopStart;
        seconds = loopStart;
    }
    moveLoopMarker (CPKSeqPlayer::loopStartFlag, seconds);
}

void CPKAudioPlayerManager::setLoopEnd (double seconds)
{
    {
        CMBXScopedLock guard (playerLock);
        loopEnd = juce::jlimit (loopStart, juce::jmax (loopStart, songLength), seconds);
        if (position > loopEnd)
            position = loopEnd;
        seconds = loopEnd;
    }
    moveLoopMarker (CPKSeqPlayer::loopEndFlag, seconds);
}

void CPKAudioPlayerManager::setLoopEnabled (bool enabled)
{
    {
        CMBXScopedLock guard (playerLock);
        loopEnabled = enabled;
        if (! currentSong.isNull() && position >= loopEnd && repeatMode == 2)
            position = loopStart;
    }
    callListeners ([&] (CPKAudioPlayerManagerListener& l) { l.loopEnabledChanged (this, enabled); });
}

void CPKAudioPlayerManager::setRepeatMode (int mode)
{
    if (mode < 0 || mode > 2)
        return;
    {
        CMBXScopedLock guard (playerLock);
        if (mode == repeatMode)
            return;
        repeatMode = mode;
    }
    callListeners ([&] (CPKAudioPlayerManagerListener& l) { l.repeatModeChanged (this, mode); });
}

void CPKAudioPlayerManager::setPosition (double seconds)
{
    CMBXScopedLock guard (playerLock);
    seconds = juce::jlimit (0.0, songLength, seconds);
    if (loopEnabled && repeatMode == 2 && seconds > loopEnd)
        seconds = loopStart;
    position = seconds;
}

int CPKAudioPlayerManager::mapMarkerIndexSkippingLoop (int n)
{
    CMBXScopedLock guard (playerLock);
    if (seqPlayer == nullptr || loopEnabled)
        return n;
    const int startIndex = seqPlayer->indexWithFlag (CPKSeqPlayer::loopStartFlag);
    const int endIndex = seqPlayer->indexWithFlag (CPKSeqPlayer::loopEndFlag);
    if (startIndex >= 0 && n >= startIndex)
        ++n;
    if (endIndex >= 0 && n >= endIndex)
        ++n;
    return n;
}

CPKSeqPlayer::Marker* CPKAudioPlayerManager::getMarkerAt (int index)
{
    return seqPlayer != nullptr ? seqPlayer->getMarker (index) : nullptr;
}

int CPKAudioPlayerManager::indexOfMarker (const juce::Uuid& id)
{
    CMBXScopedLock guard (playerLock);
    return seqPlayer != nullptr ? seqPlayer->indexOf (id) : -1;
}

void CPKAudioPlayerManager::selectMarker (int index, bool exclusive)
{
    juce::Uuid id;
    {
        CMBXScopedLock guard (playerLock);
        if (seqPlayer == nullptr || seqPlayer->getMarker (index) == nullptr)
            return;
        if (exclusive)
            for (int i = 0; i < seqPlayer->getNumMarkers(); ++i)
                seqPlayer->getMarker (i)->selected = false;
        seqPlayer->getMarker (index)->selected = true;
        id = seqPlayer->getMarker (index)->id;
    }
    callListeners ([&] (CPKAudioPlayerManagerListener& l) { l.markerFlagsChanged (this, index, id); });
}

namespace
{
// Runs `write` on the song item's element under the data provider's item lock.
template <typename Fn>
void withSongElement (CPKDataProvider* provider, const juce::Uuid& songId, Fn&& write)
{
    if (provider == nullptr || songId.isNull())
        return;
    provider->lock();
    if (auto* item = provider->acquireItem (songId, juce::Uuid::null()))
    {
        if (auto* xml = item->getXml())
            write (*xml);
        provider->releaseItem (item);
    }
    provider->unlock();
}
} // namespace

void CPKAudioPlayerManager::saveLoopAndMarkersToSong (const juce::Uuid& songId, CPKSeqPlayer* sequence)
{
    double start = 0, end = 0;
    {
        CMBXScopedLock guard (playerLock);
        start = loopStart;
        end = loopEnd;
    }
    withSongElement (dataProvider, songId, [&] (juce::XmlElement& xml) {
        xml.setAttribute ("StartTime", start);
        xml.setAttribute ("EndTime", end);
        if (sequence != nullptr)
        {
            if (auto* old = xml.getChildByName ("Seq"))
                xml.removeChildElement (old, true);
            xml.addChildElement (sequence->createXml().release());
        }
    });
}

void CPKAudioPlayerManager::savePitchToSong (const juce::Uuid& songId)
{
    if (auto* prefs = CPKPreferences::instance(); prefs != nullptr && prefs->getGlobalPitchChange())
        return;
    withSongElement (dataProvider, songId, [&] (juce::XmlElement& xml) { xml.setAttribute ("PitchChange", pitch); });
}

void CPKAudioPlayerManager::saveTempoToSong (const juce::Uuid& songId)
{
    if (auto* prefs = CPKPreferences::instance(); prefs != nullptr && prefs->getGlobalTempoChange())
        return;
    withSongElement (dataProvider, songId, [&] (juce::XmlElement& xml) { xml.setAttribute ("TempoChange", tempo); });
}

void CPKAudioPlayerManager::processAudioBlock (float** channels, int frames) noexcept
{
    // Playback arrives with the player's own work; until then the music is silence.
    for (int c = 0; c < 2 && channels != nullptr && frames > 0; ++c)
        if (channels[c] != nullptr)
            std::memset (channels[c], 0, sizeof (float) * static_cast<size_t> (frames));
}
