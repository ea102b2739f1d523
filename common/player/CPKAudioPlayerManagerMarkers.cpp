// Markers through the player, the auto change switch and the song-item write-back.
#include "common/player/CPKAudioPlayerManager.h"

#include "common/app/CPKPreferences.h"
#include "common/library/CPKDataProvider.h"
#include "common/library/CPKLibData.h"
#include "common/library/CPKSongData.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Marker edits and queries are passed to the sequence under the class lock, and the song's loop,
// markers, tempo and pitch are written back into its XML element. Queries hand out copies or ids,
// so no pointer into the sequence outlives the lock. Without a sequence an edit does nothing and a
// query gives a neutral answer such as -1, a null id or an empty optional. A moved marker comes
// back through markerMoved, which carries a loop marker's new time over to the loop region before
// listeners hear of it. The write-back goes through withSongElement, which holds the data
// provider's lock around the change.
void CPKAudioPlayerManager::setMarkerPlayback (bool on)
{
    CMBXScopedLock guard (getClassLock());
    // Setting the value it already has returns here, so listeners hear of real changes alone.
    if (autoChange.load() == on)
        return;
    autoChange.store (on);
    notify ([&] (CPKAudioPlayerManagerListener& l) { l.markerPlaybackChanged (this, on); });
}

// The inner scope gives back just its own hold of the lock. A caller that still held the class
// lock would keep it through the modal alert, so insertMarker and duplicateMarker close their own
// scope before they call this.
void CPKAudioPlayerManager::showMarkersFullAlertIfRefused()
{
    bool full = false;
    {
        CMBXScopedLock guard (getClassLock());
        full = sequence != nullptr && sequence->wasRefusedAsFull();
    }
    // Outside the player lock: the alert runs a modal loop on the message thread.
    if (full && alertSink)
        alertSink ("AlertDialogWindow_MarkersAreFull_Title", "AlertDialogWindow_MarkersAreFull_Message", {});
}

int CPKAudioPlayerManager::insertMarker (double seconds, const juce::Uuid& effectId, const juce::Uuid& sieveId, int sieveOnOff,
                                        int flags, bool selected)
{
    // Stays -1 until the sequence has answered; without a sequence the method leaves with -1 and
    // no alert.
    int index = -1;
    {
        CMBXScopedLock guard (getClassLock());
        if (sequence == nullptr)
            return -1;
        // The time is held inside the song: with a length of 180 s, 200 becomes 180 and -3 becomes
        // 0. The inner max keeps the upper bound from falling below the lower one, which
        // std::clamp does not allow.
        seconds = std::clamp (seconds, 0.0, std::max (0.0, songLength.load()));
        index = sequence->insertMarker (seconds, effectId, sieveId, sieveOnOff, flags, selected);
    }
    showMarkersFullAlertIfRefused();
    return index;
}

int CPKAudioPlayerManager::duplicateMarker (int index)
{
    int result = -1;
    {
        CMBXScopedLock guard (getClassLock());
        if (sequence == nullptr)
            return -1;
        result = sequence->duplicateMarker (index);
    }
    showMarkersFullAlertIfRefused();
    return result;
}

// A refused move gives back the index it was called with. Otherwise the result is the sequence's
// own: a move can reorder the markers, so go on with the returned index and not the old one.
int CPKAudioPlayerManager::setMarkerTime (int index, double seconds)
{
    CMBXScopedLock guard (getClassLock());
    // This test has to come before the clamp: NaN fails each comparison in std::clamp and would
    // come out unchanged. An infinite time is refused as well, not taken to the song's end.
    if (sequence == nullptr || ! std::isfinite (seconds))
        return index;
    const auto* m = sequence->getMarkerAt (index);
    if (m == nullptr)
        return index;
    // A loop marker taken past the other loop point is held at it by the loop region's own
    // clamping, which the sequence's move report reaches (markerMoved).
    seconds = std::clamp (seconds, 0.0, std::max (0.0, songLength.load()));
    return sequence->setMarkerTime (index, seconds);
}

juce::Uuid CPKAudioPlayerManager::getNextMarkerId (juce::Uuid& out, const juce::Uuid& id) const
{
    CMBXScopedLock guard (getClassLock());
    const int index = sequence != nullptr ? sequence->indexOfMarker (id) : -1;
    // An unknown id has index -1, and -1 + 1 would wrongly name the first marker, hence the test.
    // The index is found before out is written, so a caller stepping through the markers may pass
    // one variable as both id and out.
    out = index >= 0 ? sequence->getMarkerIdAt (index + 1) : juce::Uuid::null();
    return out;
}

juce::Uuid CPKAudioPlayerManager::getPreviousMarkerId (juce::Uuid& out, const juce::Uuid& id) const
{
    CMBXScopedLock guard (getClassLock());
    const int index = sequence != nullptr ? sequence->indexOfMarker (id) : -1;
    // Above 0 rules out two cases at once: an unknown id (-1) and the first marker (0), which has
    // none before it.
    out = index > 0 ? sequence->getMarkerIdAt (index - 1) : juce::Uuid::null();
    return out;
}

bool CPKAudioPlayerManager::isLoopMarker (int index) const
{
    CMBXScopedLock guard (getClassLock());
    return sequence != nullptr && sequence->isLoopMarker (index);
}

// Loop markers carry no program change through here: they are refused together with an index that
// has no marker.
void CPKAudioPlayerManager::setMarkerEffectProgram (int index, const juce::Uuid& programId)
{
    CMBXScopedLock guard (getClassLock());
    if (sequence == nullptr || sequence->getMarkerAt (index) == nullptr || sequence->isLoopMarker (index))
        return;
    sequence->setEffectProgram (index, programId);
    // The time is the same as before; the move report is used to tell listeners that the marker
    // changed. markerMoved takes the class lock again while it is held here, so that lock must
    // stay re-entrant.
    markerMoved (sequence.get(), index, sequence->getMarkerIdAt (index));
}

void CPKAudioPlayerManager::setMarkerSieveProgram (int index, const juce::Uuid& programId)
{
    CMBXScopedLock guard (getClassLock());
    if (sequence == nullptr || sequence->getMarkerAt (index) == nullptr || sequence->isLoopMarker (index))
        return;
    sequence->setSieveProgram (index, programId);
    markerMoved (sequence.get(), index, sequence->getMarkerIdAt (index));
}

void CPKAudioPlayerManager::markerMoved (CPKSeqPlayer* seq, int index, juce::Uuid id)
{
    // A loop marker moved in the marker list moves the loop region with it, through the loop's own
    // setters, so that the play position follows as it does for every other change of the loop. A
    // copy of the record: those setters move the marker again, which reorders the sequence.
    std::optional<CPKSeqPlayer::Marker> moved;
    {
        // The marker is looked up by id, not by index, since the index may be out of date once the
        // sequence has been reordered.
        CMBXScopedLock guard (getClassLock());
        if (seq != nullptr)
            if (const auto* m = seq->findMarker (id))
                moved = *m;
    }
    // Empty when there is no sequence or the id is unknown. The loop is then left alone, but
    // listeners are still told below.
    if (moved.has_value())
    {
        if ((moved->flags & CPKSeqPlayer::loopStartFlag) != 0)
        {
            // The comparison ends the round trip: the setter moves the marker again, and a report
            // that comes back with the marker and the loop in agreement sets nothing more.
            if (moved->time != loopStart.load())
                setLoopStart (moved->time);
        }
        else if ((moved->flags & CPKSeqPlayer::loopEndFlag) != 0 && moved->time != loopEnd.load())
        {
            // An end before the play position would leave playback beyond the loop: it goes back to
            // the loop start first, whether the loop is on or not.
            if (moved->time < position.load())
                setPosition (loopStart.load());
            // With a loop from 10 to 30 s and playback at 25, an end moved to 20 lies before the
            // position, so playback goes to 10 and then the end becomes 20. An end moved to 28
            // leaves the position alone.
            setLoopEnd (moved->time);
        }
    }
    // The index is the one reported by the caller, and the loop setters above may have reordered
    // the markers since. The id still names the right marker.
    notify ([&] (CPKAudioPlayerManagerListener& l) { l.markerMoved (this, index, id); });
}

void CPKAudioPlayerManager::removeMarker (int index)
{
    CMBXScopedLock guard (getClassLock());
    // The loop markers stay: the loop region always has both.
    if (sequence != nullptr && ! sequence->isLoopMarker (index))
        sequence->removeMarker (index, true);
}

void CPKAudioPlayerManager::selectMarker (int index, bool addToSelection)
{
    CMBXScopedLock guard (getClassLock());
    if (sequence != nullptr)
        sequence->selectMarker (index, addToSelection);
}

void CPKAudioPlayerManager::setMarkerFlagBits (int index, int flags)
{
    CMBXScopedLock guard (getClassLock());
    if (sequence != nullptr)
        sequence->setMarkerFlags (index, flags);
}

void CPKAudioPlayerManager::setMarkerSieveOnOff (int index, int value)
{
    CMBXScopedLock guard (getClassLock());
    if (sequence != nullptr && ! sequence->isLoopMarker (index))
        sequence->setSieveOnOff (index, value);
}

// Both programs are set under one hold of the lock, so a reader that takes it never sees the new
// effect beside the old sieve.
void CPKAudioPlayerManager::setMarkerPrograms (int index, const juce::Uuid& effectId, const juce::Uuid& sieveId)
{
    CMBXScopedLock guard (getClassLock());
    if (sequence == nullptr)
        return;
    sequence->setEffectProgram (index, effectId);
    sequence->setSieveProgram (index, sieveId);
}

int CPKAudioPlayerManager::getNumMarkers (bool excludeLoopMarkers) const
{
    CMBXScopedLock guard (getClassLock());
    return sequence != nullptr ? sequence->getMarkerCount (excludeLoopMarkers) : 0;
}

// Playback is switched on before the insertion, so listeners hear of the switch first, and it
// stays on even if no marker could be added. Passing false for enablePlayback leaves the switch as
// it is; it does not turn it off.
int CPKAudioPlayerManager::addMarker (double seconds, const juce::Uuid& effectId, const juce::Uuid& sieveId, int sieveOnOff,
                                     int flags, bool selected, bool enablePlayback)
{
    if (enablePlayback)
        setMarkerPlayback (true);
    return insertMarker (seconds, effectId, sieveId, sieveOnOff, flags, selected);
}

// True means that there is a sequence, not that both markers were found. A time whose marker is
// missing keeps the caller's value, so set both variables before the call.
bool CPKAudioPlayerManager::getLoopMarkerTimes (double& start, double& end) const
{
    CMBXScopedLock guard (getClassLock());
    if (sequence == nullptr)
        return false;
    if (const auto* m = sequence->getMarkerAt (sequence->getLoopStartMarkerIndex()))
        start = m->time;
    if (const auto* m = sequence->getMarkerAt (sequence->getLoopEndMarkerIndex()))
        end = m->time;
    return true;
}

std::optional<CPKSeqPlayer::Marker> CPKAudioPlayerManager::getMarkerAt (int index) const
{
    CMBXScopedLock guard (getClassLock());
    if (sequence == nullptr)
        return std::nullopt;
    // Copied while the lock is held: the pointer refers to the sequence's own record, which
    // another thread may change or remove afterwards.
    if (const auto* m = sequence->getMarkerAt (index))
        return *m;
    return std::nullopt;
}

std::optional<CPKSeqPlayer::Marker> CPKAudioPlayerManager::getMarkerBefore (int index) const
{
    return index > 0 ? getMarkerAt (index - 1) : std::nullopt;
}

std::optional<CPKSeqPlayer::Marker> CPKAudioPlayerManager::getMarkerAfter (int index) const
{
    // The upper bound keeps index + 1 from overflowing, which is undefined for a signed int. The
    // lower one stops -1 from yielding the first marker.
    return index >= 0 && index < std::numeric_limits<int>::max() ? getMarkerAt (index + 1) : std::nullopt;
}

std::optional<CPKSeqPlayer::Marker> CPKAudioPlayerManager::getMarkerBeforeId (const juce::Uuid& id) const
{
    // Found and read under one hold of the lock, so that both name the same sequence.
    CMBXScopedLock guard (getClassLock());
    const int index = sequence != nullptr ? sequence->indexOfMarker (id) : -1;
    if (index <= 0)
        return std::nullopt;
    if (const auto* m = sequence->getMarkerAt (index - 1))
        return *m;
    return std::nullopt;
}

std::optional<CPKSeqPlayer::Marker> CPKAudioPlayerManager::getMarkerAfterId (const juce::Uuid& id) const
{
    CMBXScopedLock guard (getClassLock());
    const int index = sequence != nullptr ? sequence->indexOfMarker (id) : -1;
    // Without this test an unknown id (-1) would read index 0 and return the first marker as its
    // successor.
    if (index < 0)
        return std::nullopt;
    if (const auto* m = sequence->getMarkerAt (index + 1))
        return *m;
    return std::nullopt;
}

int CPKAudioPlayerManager::getMarkerSieveOnOff (int index) const
{
    // A missing marker and a marker whose stored value is 0 give the same answer; use getMarkerAt
    // to tell them apart.
    const auto m = getMarkerAt (index);
    return m ? m->sieveOnOff : 0;
}

std::optional<CPKSeqPlayer::Marker> CPKAudioPlayerManager::findMarker (const juce::Uuid& id) const
{
    CMBXScopedLock guard (getClassLock());
    if (sequence == nullptr)
        return std::nullopt;
    if (const auto* m = sequence->findMarker (id))
        return *m;
    return std::nullopt;
}

int CPKAudioPlayerManager::indexOfMarker (const juce::Uuid& id) const
{
    CMBXScopedLock guard (getClassLock());
    return sequence != nullptr ? sequence->indexOfMarker (id) : -1;
}

int CPKAudioPlayerManager::mapMarkerIndexSkippingLoop (int index) const
{
    CMBXScopedLock guard (getClassLock());
    // The mapping depends on whether the loop is on at this moment, so an index mapped earlier may
    // not hold after the loop is switched. Without a sequence the index comes back unchanged.
    return sequence != nullptr ? sequence->mapIndexSkippingLoop (index, loopOn.load()) : index;
}

int CPKAudioPlayerManager::getCurrentMarkerIndex() const
{
    CMBXScopedLock guard (getClassLock());
    return sequence != nullptr ? sequence->getCurrentMarkerIndex() : -1;
}

double CPKAudioPlayerManager::getSequenceTime() const
{
    CMBXScopedLock guard (getClassLock());
    return sequence != nullptr ? sequence->getLastTime() : 0.0;
}

bool CPKAudioPlayerManager::hasSequence() const
{
    // True for the moment of the call alone: the lock is released on return. Later calls still
    // need their own check, which the methods here make.
    CMBXScopedLock guard (getClassLock());
    return sequence != nullptr;
}

// Runs write on the song's XML element with the provider locked and the item acquired, so the
// element must not be kept after write returns. Nothing is written, and nothing reported, when the
// provider, the id, the item, its song or the XML is missing.
template <typename Fn>
void CPKAudioPlayerManager::withSongElement (const juce::Uuid& songId, Fn&& write)
{
    if (dataProvider == nullptr || songId.isNull())
        return;
    dataProvider->lock();
    if (auto* item = dataProvider->acquireItem (songId, juce::Uuid::null()))
    {
        // A playlist entry stands for its master item, which holds the song's own values.
        if (auto* song = dynamic_cast<CPKSongData*> (item->getMaster()))
            if (auto* xml = song->getXml())
                write (*xml);
        // Pairs with acquireItem even where no song or XML was found, and comes before the unlock
        // so that the item is given back under the same lock.
        dataProvider->releaseItem (item);
    }
    dataProvider->unlock();
}

// The loop times are written in any case. A null seq returns after them and leaves the markers
// already stored in the element untouched.
void CPKAudioPlayerManager::writeLoopAndMarkers (const juce::Uuid& songId, CPKSeqPlayer* seq, double start, double end)
{
    withSongElement (songId, [&] (juce::XmlElement& xml) {
        xml.setAttribute ("StartTime", start);
        xml.setAttribute ("EndTime", end);
        if (seq == nullptr)
            return;
        // Replaced in place, so that a sequence built on the old element never dangles: the
        // old children go, the new ones take their place.
        auto fresh = seq->createXml();
        auto* old = xml.getChildByName ("Seq");
        if (old == nullptr)
            old = xml.createNewChildElement ("Seq");
        // The Seq element itself survives and just its children are deleted, so a pointer to one
        // of those children must not be used after this.
        old->deleteAllChildElements();
        // The children still belong to fresh and an element can have one parent, so copies are
        // added; old takes ownership of them.
        for (auto* child : fresh->getChildIterator())
            old->addChildElement (new juce::XmlElement (*child));
    });
}

// With the global tempo setting on, the tempo is not the song's own, and storing it would
// overwrite the song's value. Missing preferences count as the setting being off, so the tempo is
// saved.
void CPKAudioPlayerManager::saveTempoToSong (const juce::Uuid& songId)
{
    auto* prefs = CPKPreferences::instance();
    if (prefs != nullptr && prefs->getGlobalTempoChange())
        return;
    const double t = tempo.load();
    withSongElement (songId, [t] (juce::XmlElement& xml) { xml.setAttribute ("TempoChange", t); });
}

void CPKAudioPlayerManager::savePitchToSong (const juce::Uuid& songId)
{
    auto* prefs = CPKPreferences::instance();
    if (prefs != nullptr && prefs->getGlobalPitchChange())
        return;
    const double p = pitch.load();
    withSongElement (songId, [p] (juce::XmlElement& xml) { xml.setAttribute ("PitchChange", p); });
}

void CPKAudioPlayerManager::saveLoopAndMarkersToSong (const juce::Uuid& songId, CPKSeqPlayer* seq)
{
    writeLoopAndMarkers (songId, seq, loopStart.load(), loopEnd.load());
}

void CPKAudioPlayerManager::saveCurrentSongToItem()
{
    // Held while withSongElement takes the provider's lock, which fixes the order: class lock
    // first, then provider. Code that holds the provider's lock must not wait for this one, or the
    // two threads could block each other.
    CMBXScopedLock guard (getClassLock());
    // The song being left: its loop region and markers when it has a sequence, then the pitch and
    // tempo for the song they belong to (the one picked last, which the thread may not have taken
    // over yet), each where the global settings leave them to the song.
    if (sequence != nullptr)
        saveLoopAndMarkersToSong (currentSongId, sequence.get());
    // If song A is loaded and B has just been picked, the markers above go to A while pitch and
    // tempo go to B. A null id is dropped by withSongElement.
    savePitchToSong (valuesSongId);
    saveTempoToSong (valuesSongId);
}

juce::Uuid CPKAudioPlayerManager::getLoopStartMarkerId (juce::Uuid& out) const
{
    CMBXScopedLock guard (getClassLock());
    // Index and id are looked up under one hold of the lock, so no edit can shift the markers
    // between the two steps.
    out = sequence != nullptr ? sequence->getMarkerIdAt (sequence->getLoopStartMarkerIndex()) : juce::Uuid::null();
    return out;
}

juce::Uuid CPKAudioPlayerManager::getLoopEndMarkerId (juce::Uuid& out) const
{
    CMBXScopedLock guard (getClassLock());
    out = sequence != nullptr ? sequence->getMarkerIdAt (sequence->getLoopEndMarkerIndex()) : juce::Uuid::null();
    return out;
}

int CPKAudioPlayerManager::getLoopStartMarkerIndex() const
{
    CMBXScopedLock guard (getClassLock());
    return sequence != nullptr ? sequence->getLoopStartMarkerIndex() : -1;
}

int CPKAudioPlayerManager::getLoopEndMarkerIndex() const
{
    CMBXScopedLock guard (getClassLock());
    return sequence != nullptr ? sequence->getLoopEndMarkerIndex() : -1;
}

juce::Uuid CPKAudioPlayerManager::getMarkerIdAt (juce::Uuid& out, int index) const
{
    CMBXScopedLock guard (getClassLock());
    out = sequence != nullptr ? sequence->getMarkerIdAt (index) : juce::Uuid::null();
    return out;
}

void CPKAudioPlayerManager::advanceSequence (double seconds, bool movedBack)
{
    // Held for the whole step, so that marker edits from other threads, which take the same lock,
    // cannot change the sequence while it advances.
    CMBXScopedLock guard (getClassLock());
    if (sequence != nullptr)
        sequence->advancePlayback (seconds, movedBack);
}
