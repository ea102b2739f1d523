/*
 * Keeps a song's markers sorted by time, loads and saves them as XML, and follows playback through
 * them. Edits go through insertSorted() or adjust currentIndex themselves, so that it stays on the
 * same marker when others move. advancePlayback() finds the marker in force and sends its programs
 * to the sink when that marker changes, while advanceReadAhead() names programs of coming markers
 * early. The two share lastTime, which advancePlayback() sets and the read-ahead falls back to
 * after a jump.
 */
#include "common/player/CPKSeqPlayer.h"

#include <cmath>

namespace
{
juce::Uuid readId (const juce::XmlElement& e, const char* name)
{
    const auto text = e.getStringAttribute (name);
    return text.isEmpty() ? juce::Uuid::null() : juce::Uuid (text);
}
} // namespace

CPKSeqPlayer::CPKSeqPlayer (const juce::XmlElement* seq, CPKDataProvider* dataProvider) : provider (dataProvider)
{
    // Room for the full list is taken at once, also for a song without stored markers, so later
    // inserts need not move the storage.
    markers.reserve (maxMarkers);
    if (seq == nullptr)
        return;
    bool haveStart = false, haveEnd = false;
    for (auto* data : seq->getChildWithTagNameIterator ("Data"))
    {
        if (static_cast<int> (markers.size()) >= maxMarkers)
            break;
        Marker m;
        m.id = readId (*data, "ID");
        m.time = data->getDoubleAttribute ("Time", 0.0);
        // A NaN time would break the sort order, since it compares false with everything. Skipping
        // it here, before the flags are read, also means a dropped marker does not use up a loop
        // flag.
        if (! std::isfinite (m.time))
            continue;
        m.time = std::max (0.0, m.time);
        m.effectId = readId (*data, "EffectID");
        m.sieveId = readId (*data, "ChaffID");
        m.sieveOnOff = data->getIntAttribute ("ChaffOnOff", 0);
        m.flags = data->getIntAttribute ("Flags", 0) & 3;
        // One loop marker of each kind: a stored second one becomes a plain marker.
        if ((m.flags & loopStartFlag) != 0)
        {
            if (haveStart)
                m.flags &= ~loopStartFlag;
            haveStart = true;
        }
        if ((m.flags & loopEndFlag) != 0)
        {
            if (haveEnd)
                m.flags &= ~loopEndFlag;
            haveEnd = true;
        }
        // Searches refuse a null id, so a marker stored without one gets a new random id;
        // juce::Uuid() is not the null id.
        if (m.id.isNull())
            m.id = juce::Uuid();
        insertSorted (m);
    }
}

// Writes the attribute names the constructor reads, so the two must change together. Null program
// ids are left out and read back as null. The selection is not saved.
std::unique_ptr<juce::XmlElement> CPKSeqPlayer::createXml() const
{
    auto seq = std::make_unique<juce::XmlElement> ("Seq");
    for (const auto& m : markers)
    {
        auto* e = seq->createNewChildElement ("Data");
        e->setAttribute ("ID", m.id.toString());
        e->setAttribute ("Time", m.time);
        if (! m.effectId.isNull())
            e->setAttribute ("EffectID", m.effectId.toString());
        if (! m.sieveId.isNull())
            e->setAttribute ("ChaffID", m.sieveId.toString());
        e->setAttribute ("ChaffOnOff", m.sieveOnOff);
        e->setAttribute ("Flags", m.flags);
    }
    return seq;
}

int CPKSeqPlayer::getMarkerCount (bool excludeLoopMarkers) const noexcept
{
    int n = static_cast<int> (markers.size());
    // A marker that carries both loop flags is still taken off just once.
    if (excludeLoopMarkers)
        for (const auto& m : markers)
            if ((m.flags & (loopStartFlag | loopEndFlag)) != 0)
                --n;
    return n;
}

const CPKSeqPlayer::Marker* CPKSeqPlayer::getMarkerAt (int index) const noexcept
{
    // The pointer leads into the list, so it holds only until the next insert, move or removal.
    return index >= 0 && index < static_cast<int> (markers.size()) ? &markers[static_cast<size_t> (index)] : nullptr;
}

const CPKSeqPlayer::Marker* CPKSeqPlayer::findMarker (const juce::Uuid& id) const noexcept
{
    // An unknown id gives index -1, which getMarkerAt() turns into null.
    return getMarkerAt (indexOfMarker (id));
}

int CPKSeqPlayer::indexOfMarker (const juce::Uuid& id) const noexcept
{
    if (id.isNull())
        return -1;
    for (size_t i = 0; i < markers.size(); ++i)
        if (markers[i].id == id)
            return static_cast<int> (i);
    return -1;
}

juce::Uuid CPKSeqPlayer::getMarkerIdAt (int index) const noexcept
{
    const auto* m = getMarkerAt (index);
    return m != nullptr ? m->id : juce::Uuid::null();
}

int CPKSeqPlayer::indexWithFlag (int flag) const noexcept
{
    for (size_t i = 0; i < markers.size(); ++i)
        if ((markers[i].flags & flag) != 0)
            return static_cast<int> (i);
    return -1;
}

bool CPKSeqPlayer::isLoopMarker (int index) const noexcept
{
    const auto* m = getMarkerAt (index);
    return m != nullptr && (m->flags & (loopStartFlag | loopEndFlag)) != 0;
}

// Turns a position counted without the loop markers into a position in the full list. With loop
// markers at 1 and 3, 0 stays 0, 1 becomes 2, and 2 becomes 3 and then 4. A missing loop marker
// has index -1 and shifts nothing. The result is not checked against the list's length.
int CPKSeqPlayer::mapIndexSkippingLoop (int index, bool loopOn) const noexcept
{
    if (loopOn)
        return index;
    const int start = getLoopStartMarkerIndex();
    const int end = getLoopEndMarkerIndex();
    // Raised past each loop marker in list order, so the lower one is passed first.
    const int first = std::min (start, end), second = std::max (start, end);
    if (first >= 0 && index >= first)
        ++index;
    if (second >= 0 && index >= second)
        ++index;
    return index;
}

int CPKSeqPlayer::insertSorted (const Marker& m)
{
    auto it = markers.begin();
    // Equal times count as earlier, so a new marker goes behind those already at its time: 2 put
    // into 1, 2, 3 lands at index 2.
    while (it != markers.end() && it->time <= m.time)
        ++it;
    const int index = static_cast<int> (markers.insert (it, m) - markers.begin());
    // Keeps currentIndex on the same marker: with 2 current, an insert at 1 makes it 3. Without
    // this, advancePlayback() would take the shift for a change and apply the programs again. A
    // value of -1 is left alone.
    if (currentIndex >= index)
        ++currentIndex;
    return index;
}

int CPKSeqPlayer::insertMarker (double seconds, const juce::Uuid& effectId, const juce::Uuid& sieveId, int sieveOnOff,
                                int flags, bool selected)
{
    // Cleared on each call, so it is true only when the last insert failed because the list was
    // full, and not for a bad time or a second loop marker.
    refusedAsFull = false;
    if (! std::isfinite (seconds))
        return -1;
    if (((flags & loopStartFlag) != 0 && getLoopStartMarkerIndex() >= 0)
        || ((flags & loopEndFlag) != 0 && getLoopEndMarkerIndex() >= 0))
        return -1;
    if (static_cast<int> (markers.size()) >= maxMarkers)
    {
        refusedAsFull = true;
        return -1;
    }
    Marker m;
    m.id = juce::Uuid();
    m.time = std::max (0.0, seconds);
    m.effectId = effectId;
    m.sieveId = sieveId;
    m.sieveOnOff = sieveOnOff;
    m.flags = flags & 3;
    m.selected = selected;
    // Reserving keeps the storage fixed from here on (no reallocation when the sequence grows).
    markers.reserve (maxMarkers);
    const int index = insertSorted (m);
    if (listener != nullptr)
        listener->markerAdded (this, index, m.id);
    return index;
}

// Takes the marker out and inserts it again to keep the order: with times 1, 5, 9, moving index 0
// to 6 gives index 1. Returns the marker's new index, or the index passed in when nothing was
// moved.
int CPKSeqPlayer::setMarkerTime (int index, double seconds)
{
    if (getMarkerAt (index) == nullptr || ! std::isfinite (seconds))
        return index;
    Marker m = markers[static_cast<size_t> (index)];
    const bool wasCurrent = index == currentIndex;
    markers.erase (markers.begin() + index);
    // The removal is accounted for first, because insertSorted() then compares currentIndex with
    // positions in the shortened list.
    if (currentIndex > index)
        --currentIndex;
    else if (wasCurrent)
        currentIndex = -1;
    m.time = std::max (0.0, seconds);
    const int newIndex = insertSorted (m);
    // The current marker stays current wherever it lands; the next advancePlayback() decides
    // whether it still applies at the playing time.
    if (wasCurrent)
        currentIndex = newIndex;
    if (listener != nullptr)
        listener->markerMoved (this, newIndex, m.id);
    return newIndex;
}

void CPKSeqPlayer::removeMarker (int index, bool notify)
{
    if (getMarkerAt (index) == nullptr)
        return;
    const auto id = markers[static_cast<size_t> (index)].id;
    markers.erase (markers.begin() + index);
    // currentId is left as it was, so the next advancePlayback() sees a change even if no marker
    // comes before the playing time: the index is -1 on both sides, but the null id differs from
    // the removed one.
    if (currentIndex == index)
        currentIndex = -1;
    else if (currentIndex > index)
        --currentIndex;
    if (notify && listener != nullptr)
        listener->markerRemoved (this, index, id);
}

int CPKSeqPlayer::duplicateMarker (int index)
{
    const auto* m = getMarkerAt (index);
    if (m == nullptr)
        return -1;
    const Marker copy = *m;
    // The copy is a plain marker: a second loop marker of a kind is never made.
    return insertMarker (copy.time, copy.effectId, copy.sieveId, copy.sieveOnOff, 0, false);
}

void CPKSeqPlayer::selectMarker (int index, bool addToSelection)
{
    if (getMarkerAt (index) == nullptr)
        return;
    if (! addToSelection)
        for (auto& m : markers)
            m.selected = false;
    markers[static_cast<size_t> (index)].selected = true;
    // Called once, for the marker just selected, even when others were deselected above.
    if (listener != nullptr)
        listener->markerFlagsChanged (this, index, markers[static_cast<size_t> (index)].id);
}

void CPKSeqPlayer::setMarkerFlags (int index, int flags)
{
    if (getMarkerAt (index) == nullptr || markers[static_cast<size_t> (index)].flags == flags)
        return;
    markers[static_cast<size_t> (index)].flags = flags & 3;
    if (listener != nullptr)
        listener->markerMoved (this, index, markers[static_cast<size_t> (index)].id);
}

void CPKSeqPlayer::setSieveOnOff (int index, int value)
{
    // An unchanged value returns here, so the listener is not called for it.
    if (getMarkerAt (index) == nullptr || markers[static_cast<size_t> (index)].sieveOnOff == value)
        return;
    markers[static_cast<size_t> (index)].sieveOnOff = value;
    if (listener != nullptr)
        listener->markerMoved (this, index, markers[static_cast<size_t> (index)].id);
}

// Changes the stored id without calling the listener or the sink. If the marker is already
// current, the new program is applied when playback next enters it, as advancePlayback() acts on a
// change of marker only.
void CPKSeqPlayer::setEffectProgram (int index, const juce::Uuid& id)
{
    if (getMarkerAt (index) != nullptr)
        markers[static_cast<size_t> (index)].effectId = id;
}

void CPKSeqPlayer::setSieveProgram (int index, const juce::Uuid& id)
{
    if (getMarkerAt (index) != nullptr)
        markers[static_cast<size_t> (index)].sieveId = id;
}

int CPKSeqPlayer::lastIndexAtOrBefore (double seconds) const noexcept
{
    int found = -1;
    // Stops at the first later marker, which relies on the sort order. With times 0, 2, 2, 5 the
    // answer at 2 is index 2, the last of the equal ones; before the first marker it is -1.
    for (size_t i = 0; i < markers.size() && markers[i].time <= seconds; ++i)
        found = static_cast<int> (i);
    return found;
}

void CPKSeqPlayer::advanceReadAhead (double seconds, bool prepare)
{
    if (! prepare || programSink == nullptr || ! std::isfinite (seconds))
        return;
    // A wrap or seek moves the read-ahead back: everything from the new place on is ahead again.
    if (seconds < preparedUntil)
        preparedUntil = lastTime - 1e-9;
    for (const auto& m : markers)
        if (m.time > preparedUntil && m.time <= seconds && (! m.effectId.isNull() || ! m.sieveId.isNull()))
            programSink->prepareMarkerPrograms (m.effectId, m.sieveId);
    preparedUntil = seconds;
}

void CPKSeqPlayer::advancePlayback (double seconds, bool movedBack)
{
    if (! std::isfinite (seconds))
        return;
    // Stored before the early return below, since the read-ahead needs the playing time even when
    // the marker stays the same.
    lastTime = seconds;
    const int index = lastIndexAtOrBefore (seconds);
    const auto id = index >= 0 ? markers[static_cast<size_t> (index)].id : juce::Uuid::null();
    juce::ignoreUnused (movedBack); // a seek or wrap is handled like playing on: only a change counts
    // Both are compared because an edit can put another marker at the same index, or leave no
    // marker where one was current.
    if (index == currentIndex && id == currentId)
        return;
    currentIndex = index;
    currentId = id;
    // Only the marker now in force is sent: a jump from 0.5 to 3.2 over markers at 1, 2 and 3
    // applies the one at 3. Before the first marker nothing is sent, so the programs in use stay.
    if (index >= 0 && programSink != nullptr)
    {
        const auto& m = markers[static_cast<size_t> (index)];
        // A marker without programs is still sent when it switches the sieve on or off.
        if (! m.effectId.isNull() || ! m.sieveId.isNull() || m.sieveOnOff != 0)
            programSink->applyMarkerPrograms (m.effectId, m.sieveId, m.sieveOnOff);
    }
    if (listener != nullptr)
        listener->currentMarkerChanged (this, index, id);
}
