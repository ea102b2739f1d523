// Song loading, the source list, next and previous, repeat and shuffle.
#include "common/player/CPKAudioPlayerManager.h"

#include "common/app/CPKPreferences.h"
#include "common/engine/CPKEffectManager.h"
#include "common/library/CPKDataProvider.h"
#include "common/library/CPKListData.h"
#include "common/library/CPKSongData.h"
#include "common/player/CPKAudioPlayerFactory.h"
#include "externals/Kelpie/library/CAudioPlayerInput.h"
#include "externals/Kelpie/library/transport/CAudioFilePlayerPcmOutput.h"
#include "marlow_juce/common/CMBXApplicationFolders.h"

#include <cmath>
#include <utility>

// Picks songs from the source list, opens their files and hands them to the manager's thread.
// loadSong opens the file, loadInput parks the result in the pending slot and wakes the thread,
// and takeOverPendingSong there makes it the current song. Until that happens currentSongId still
// names the previous song, while valuesSongId, the owner of the pitch and tempo values, has
// already moved on. Next and previous walk the list through loadSongStepping and go past songs
// that fail to open. The class lock guards the shared state and is taken again by methods whose
// caller holds it already, so it must stay re-entrant.
bool CPKAudioPlayerManager::hasPendingSong() const
{
    CMBXScopedLock guard (getClassLock());
    return pending.input != nullptr;
}

juce::Uuid CPKAudioPlayerManager::getCurrentSongId() const
{
    CMBXScopedLock guard (getClassLock());
    return currentSongId;
}

juce::Uuid CPKAudioPlayerManager::getCurrentSongOriginalId() const
{
    CMBXScopedLock guard (getClassLock());
    return currentSongOriginalId;
}

juce::String CPKAudioPlayerManager::getLastLoadError() const
{
    CMBXScopedLock guard (getClassLock());
    return lastLoadError;
}

SongOpenFailure CPKAudioPlayerManager::getLastLoadFailure() const
{
    CMBXScopedLock guard (getClassLock());
    return lastLoadFailure;
}

int CPKAudioPlayerManager::getLastLoadRefusal() const
{
    CMBXScopedLock guard (getClassLock());
    return lastLoadRefusal;
}

// loadSong copies the opener and the wait under the lock before it opens a file, so a change made
// here reaches the next load and not one under way.
void CPKAudioPlayerManager::setSongOpener (SongOpener opener, int timeoutMs)
{
    CMBXScopedLock guard (getClassLock());
    songOpener = std::move (opener);
    songOpenMs = timeoutMs;
}

void CPKAudioPlayerManager::setSongOpenNote (std::shared_ptr<CPKSongOpenNote> note)
{
    CMBXScopedLock guard (getClassLock());
    songOpenNote = std::move (note);
    // The number kept here was given out by the former note, so it must not be used to remove an
    // entry from the new one.
    notedSong = {};
}

std::shared_ptr<CPKSongOpenNote> CPKAudioPlayerManager::getSongOpenNote() const
{
    CMBXScopedLock guard (getClassLock());
    return songOpenNote;
}

// Runs at the end of every service pass and returns early until the noted song is current and has
// had time to decode. A number of 0 means that there is nothing to settle.
void CPKAudioPlayerManager::settleSongOpenNote()
{
    std::shared_ptr<CPKSongOpenNote> note;
    uint64_t number = 0;
    {
        CMBXScopedLock guard (getClassLock());
        if (songOpenNote == nullptr || notedSong.number == 0)
            return;
        // Not taken over yet (or another song came first): nothing of it has been decoded.
        if (pending.input != nullptr || currentSongId != notedSong.songId)
            return;
        const double now = juce::Time::getMillisecondCounterHiRes();
        // A negative time means that no pass has yet seen the song as current. The first one that
        // does starts the clock, so the waiting time counts from there and not from the opening of
        // the file.
        if (notedSong.takenOverAtMs < 0.0)
            notedSong.takenOverAtMs = now;
        // After the take-over the decoder fills its ring ahead in one burst. A full ring has been
        // decoded past the song's start; a short song never fills it, so its burst gets its time.
        const bool ringFull = filePlayer != nullptr && filePlayer->getBufferFillPercent() >= 90.0;
        if (! ringFull && now - notedSong.takenOverAtMs < songOpenSettleMs)
            return;
        // The note is copied out so that removeIf runs without the player lock; the shared pointer
        // keeps it alive if setSongOpenNote replaces it meanwhile.
        note = songOpenNote;
        number = notedSong.number;
        notedSong = {};
    }
    note->removeIf (number);
}

// The flag says who owns the input. True drops a song that was still waiting, for instance when
// another is picked before the thread took it over; false comes from takeOverPendingSong, which
// has moved the input into currentInput.
void CPKAudioPlayerManager::clearPendingSong (bool deleteInput)
{
    CMBXScopedLock guard (getClassLock());
    if (deleteInput)
        pending.input.reset();
    else
        pending.input.release(); // already handed on
    // Gives back the count that loadInput took on the item.
    if (pending.item != nullptr)
        pending.item->release();
    pending.item = nullptr;
    pending.songId = juce::Uuid::null();
    pending.originalId = juce::Uuid::null();
    pending.autoplay = false;
    pending.length = 0.0;
}

// A null input changes nothing, so a waiting song stays. A negative lengthOverride means that the
// input's own length is used; 0 or more replaces it.
void CPKAudioPlayerManager::loadInput (std::unique_ptr<CAudioPlayerInput> input, CPKLibData* item, const juce::Uuid& songId,
                                       const juce::Uuid& originalId, bool autoplay, double lengthOverride)
{
    if (input == nullptr)
        return;
    CMBXScopedLock guard (getClassLock());
    clearPendingSong (true);
    // clearPendingSong may just have given back a count on this same item, so the caller needs a
    // count of its own during the call, as loadSong has.
    if (item != nullptr)
        item->retain();
    pending.item = item;
    // The length must be read before the next line moves the input away.
    pending.length = lengthOverride >= 0.0 ? lengthOverride : input->getLengthSeconds();
    pending.input = std::move (input);
    handValuesTo (songId, item, pending.length);
    pending.songId = songId;
    pending.originalId = originalId;
    pending.autoplay = autoplay;
    // An idle thread sleeps for up to 5 s, so without this the song could wait that long to be
    // taken over.
    wakeThread();
}

// True means that the song is parked for the thread, not that it is playing yet. An entry whose
// master is no song, or has no XML, returns false and leaves the last load error as it was. The
// ids come from the entry, the path and the values from its master.
bool CPKAudioPlayerManager::loadSong (CPKLibData* entry, bool autoplay)
{
    {
        CMBXScopedLock guard (getClassLock());
        saveCurrentSongToItem();
    }
    auto* song = entry != nullptr ? dynamic_cast<CPKSongData*> (entry->getMaster()) : nullptr;
    if (song == nullptr || song->getXml() == nullptr)
        return false;
    // This count keeps the song alive while its file is being opened; both ways out below give it
    // back.
    song->retain();
    auto* xml = song->getXml();
    const juce::String path = songFilePath (*xml);
    const int endOffset = xml->getIntAttribute ("EndOffset", 0);
    {
        CMBXScopedLock guard (getClassLock());
        // A song still waiting is dropped before the open, so a failed open leaves nothing
        // pending, while the current song stays loaded.
        clearPendingSong (true);
    }
    SongOpener opener;
    int waitMs = songOpenTimeoutMs;
    {
        CMBXScopedLock guard (getClassLock());
        opener = songOpener;
        waitMs = songOpenMs;
    }
    // A song that ends the program while it opens or first plays must not end the next start too:
    // the note names it until its first blocks have been decoded.
    auto note = getSongOpenNote();
    const uint64_t noteNumber = note != nullptr ? note->write (path, entry->id) : 0;
    // The file is opened without the player lock, and waited for only so long: a slow disk must
    // not hold up the transport, nor a folder that does not answer the window.
    auto opened = openSongFileWithin (path, waitMs, opener);
    auto input = std::move (opened.input);
    if (input == nullptr)
    {
        if (note != nullptr)
            note->removeIf (noteNumber); // the open failed and said so: it did not end the program
        CMBXScopedLock guard (getClassLock());
        lastLoadFailure = opened.failure;
        lastLoadRefusal = opened.refusal;
        lastLoadError = (opened.failure == SongOpenFailure::missing              ? "The song file is not there: "
                         : opened.failure == SongOpenFailure::timedOut         ? "The song file did not open in time: "
                         : opened.failure == SongOpenFailure::damaged          ? "The song file read on past its time, damaged: "
                         : opened.failure == SongOpenFailure::flacWithoutAudio ? "The song file is FLAC without audio after its header: "
                                                                                : "The song file cannot be read as audio: ")
                        + path;
        song->release();
        return false;
    }
    // EndOffset counts frames at the file's own rate: 441000 at 44100 Hz gives 10 s. With no
    // offset or no known rate, -1 makes loadInput use the input's length.
    const double length = endOffset != 0 && input->getSampleRate() > 0 ? endOffset / static_cast<double> (input->getSampleRate()) : -1.0;
    {
        CMBXScopedLock guard (getClassLock());
        lastLoadError.clear();
        lastLoadFailure = SongOpenFailure::none;
        lastLoadRefusal = 0;
        loadInput (std::move (input), song, entry->id, entry->getEffectiveOriginalId(), autoplay, length);
        // Set under the same lock as loadInput, so the thread cannot take the song over before its
        // note number is known.
        if (noteNumber != 0)
            notedSong = { entry->id, noteNumber, -1.0 };
    }
    song->release(); // loadInput took its own count
    {
        CMBXScopedLock guard (getClassLock());
        if (commandSink)
            commandSink (304, ! entry->id.isNull());
    }
    return true;
}

// Moves the pitch and tempo values from one song to the next when the song is picked, before the
// thread takes it over.
void CPKAudioPlayerManager::handValuesTo (const juce::Uuid& songId, CPKLibData* item, double length)
{
    CMBXScopedLock guard (getClassLock());
    // The values are saved under the old id first; were valuesSongId changed before this, the old
    // song's values would be written to the new one.
    savePitchToSong (valuesSongId);
    saveTempoToSong (valuesSongId);
    valuesSongId = songId;
    // Without an item or a length the ownership still moves, but the pitch and tempo stay as they
    // are.
    if (item == nullptr || juce::approximatelyEqual (length, 0.0))
        return;
    auto* prefs = CPKPreferences::instance();
    if (dataProvider != nullptr)
        dataProvider->lock();
    if (auto* xml = item->getXml())
    {
        // With the global setting on, the present value carries over from song to song. Otherwise
        // the song's own is taken, or 1.0 if it has none.
        if (prefs == nullptr || ! prefs->getGlobalPitchChange())
            storePitch (xml->getDoubleAttribute ("PitchChange", 1.0));
        if (prefs == nullptr || ! prefs->getGlobalTempoChange())
            storeTempo (xml->getDoubleAttribute ("TempoChange", 1.0));
    }
    if (dataProvider != nullptr)
        dataProvider->unlock();
}

void CPKAudioPlayerManager::unloadSong()
{
    stopAndRewind();
    juce::Uuid id, valuesId;
    std::unique_ptr<CPKSeqPlayer> oldSequence;
    double start = 0.0, end = 0.0;
    {
        CMBXScopedLock guard (getClassLock());
        id = currentSongId;
        // Emptied in the same step, so the next handValuesTo does not save later values to this
        // song.
        valuesId = std::exchange (valuesSongId, juce::Uuid::null());
        // Both saved before the player lock goes, so a knob turned now is not written over them.
        savePitchToSong (valuesId);
        saveTempoToSong (valuesId);
        currentSongId = juce::Uuid::null();
        currentSongOriginalId = juce::Uuid::null();
        // The sequence and loop bounds are taken together under the lock, because a take-over
        // replaces all of them; they are then written under the id saved above.
        oldSequence = std::move (sequence);
        start = loopStart.load();
        end = loopEnd.load();
    }
    if (oldSequence != nullptr)
        writeLoopAndMarkers (id, oldSequence.get(), start, end);
    oldSequence.reset();
    CMBXScopedLock guard (getClassLock());
    if (commandSink)
    {
        commandSink (205, false);
        commandSink (204, false);
    }
    notify ([this] (CPKAudioPlayerManagerListener& l) { l.songUnloaded (this); });
}

namespace
{
// A walk that wraps round to the song it started from has found no other song: a list whose only
// song is the one playing ends with it, also when the list repeats.
CPKLibData* otherThan (const juce::Uuid& songId, CPKLibData* found) { return found != nullptr && found->id == songId ? nullptr : found; }
} // namespace

// Only repeat mode 1 wraps round at the end of the list. The result is null without a list, or
// with a source that is not a CPKListData, and no count is taken on it.
CPKLibData* CPKAudioPlayerManager::findNextSong (const juce::Uuid& songId) const
{
    CMBXScopedLock guard (getClassLock());
    auto* list = dynamic_cast<CPKListData*> (sourceList);
    return otherThan (songId, list != nullptr ? list->findNextItemOfType (songId, "Music", repeatMode.load() == 1) : nullptr);
}

CPKLibData* CPKAudioPlayerManager::findPreviousSong (const juce::Uuid& songId) const
{
    CMBXScopedLock guard (getClassLock());
    auto* list = dynamic_cast<CPKListData*> (sourceList);
    return otherThan (songId, list != nullptr ? list->findPreviousItemOfType (songId, "Music", repeatMode.load() == 1) : nullptr);
}

juce::Uuid CPKAudioPlayerManager::getNextSongId() const
{
    auto* e = findNextSong (getCurrentSongId());
    return e != nullptr ? e->id : juce::Uuid::null();
}

juce::Uuid CPKAudioPlayerManager::getPreviousSongId() const
{
    auto* e = findPreviousSong (getCurrentSongId());
    return e != nullptr ? e->id : juce::Uuid::null();
}

// Tries the neighbours of songId until one loads. With A playing in a repeating list A, B, C where
// B and C fail, it tries B, then C, then A, and stops if A fails too and B comes round again.
bool CPKAudioPlayerManager::loadSongStepping (juce::Uuid songId, bool play, bool forward, bool& anyFailed)
{
    // At most one pass over the list: with repeat on, a list of songs that all fail to open would
    // otherwise be walked for ever.
    anyFailed = false;
    const juce::Uuid firstTried = songId;
    for (int tries = 0; tries < 100000; ++tries)
    {
        auto* entry = forward ? findNextSong (songId) : findPreviousSong (songId);
        if (entry == nullptr || (tries > 0 && entry->id == firstTried))
        {
            // Tells a list that simply ended at the first step (false) from one where songs were
            // found but failed to open (true).
            anyFailed = tries > 0;
            return false;
        }
        if (loadSong (entry, play))
            return true;
        songId = entry->id;
    }
    return true;
}

bool CPKAudioPlayerManager::selectNextSong (juce::Uuid songId, bool play)
{
    CMBXScopedLock guard (getClassLock());
    bool anyFailed = false;
    const bool loaded = loadSongStepping (songId, play, true, anyFailed);
    if (! loaded)
    {
        // Replaces the message of the last song tried, which would name just one of the files that
        // failed.
        if (anyFailed)
            lastLoadError = "No song of the list could be opened.";
        stopAndRewind();
        unloadSong();
    }
    updateCommandStates();
    return loaded;
}

// Unlike selectNextSong, a failure only stops and rewinds here; unloading is left to the caller,
// as playPreviousOrRewind does.
bool CPKAudioPlayerManager::selectPreviousSong (juce::Uuid songId, bool play)
{
    CMBXScopedLock guard (getClassLock());
    bool anyFailed = false;
    const bool loaded = loadSongStepping (songId, play, false, anyFailed);
    if (! loaded)
        stopAndRewind();
    updateCommandStates();
    return loaded;
}

void CPKAudioPlayerManager::playNextSong()
{
    CMBXScopedLock guard (getClassLock());
    selectNextSong (currentSongId, playState.load() == 2);
}

void CPKAudioPlayerManager::playPreviousOrRewind()
{
    CMBXScopedLock guard (getClassLock());
    const double start = loopOn.load() ? loopStart.load() : 0.0;
    const double pos = position.load();
    // With a loop starting at 10 s, 10.4 s steps to the previous song, while 10.5 s or later goes
    // back to 10 s.
    if (! (pos < start + 0.5))
    {
        setPosition (start);
        return;
    }
    if (! selectPreviousSong (currentSongId, playState.load() == 2))
    {
        unloadSong();
        setSourceList (nullptr, false);
    }
}

juce::Uuid CPKAudioPlayerManager::getSourceListKey() const
{
    CMBXScopedLock guard (getClassLock());
    return sourceList != nullptr ? sourceList->getEffectiveOriginalId() : juce::Uuid::null();
}

// With onlyIfSameList set, the list is replaced only by another object with the same key;
// otherwise by any list, or by none.
void CPKAudioPlayerManager::setSourceList (CPKLibData* list, bool onlyIfSameList)
{
    CMBXScopedLock guard (getClassLock());
    if (list == sourceList)
        return;
    const auto oldKey = getSourceListKey();
    const auto newKey = list != nullptr ? list->getEffectiveOriginalId() : juce::Uuid::null();
    if (oldKey == newKey || ! onlyIfSameList)
    {
        // The new list is retained before the old one is released, so that giving up the old one
        // cannot end the new one.
        if (list != nullptr)
            list->retain();
        if (sourceList != nullptr)
            sourceList->release();
        sourceList = list;
        notify ([&] (CPKAudioPlayerManagerListener& l) { l.sourceListChanged (this, list); });
    }
    if (! currentSongId.isNull())
        updateCommandStates();
}

// Mode 1 wraps the list in findNextSong and findPreviousSong; mode 2 makes the read-ahead go round
// within the song or its loop. A value outside 0 to 2, or the present one, is ignored and no
// listener is called.
void CPKAudioPlayerManager::setRepeatMode (int mode)
{
    CMBXScopedLock guard (getClassLock());
    if (mode < 0 || mode > 2 || mode == repeatMode.load())
        return;
    repeatMode.store (mode);
    notify ([&] (CPKAudioPlayerManagerListener& l) { l.repeatModeChanged (this, mode); });
}

void CPKAudioPlayerManager::cycleRepeatMode()
{
    CMBXScopedLock guard (getClassLock());
    // Goes 0, 1, 2 and back to 0, as (2 + 1) % 3 is 0.
    setRepeatMode ((repeatMode.load() + 1) % 3);
}

void CPKAudioPlayerManager::toggleShuffle()
{
    CMBXScopedLock guard (getClassLock());
    const bool on = ! shuffle.load();
    shuffle.store (on);
    notify ([&] (CPKAudioPlayerManagerListener& l) { l.shuffleChanged (this, on); });
}

// Listeners hear only of a real change: setting the present state again returns early.
void CPKAudioPlayerManager::setShuffle (bool on)
{
    CMBXScopedLock guard (getClassLock());
    if (shuffle.load() == on)
        return;
    shuffle.store (on);
    notify ([&] (CPKAudioPlayerManagerListener& l) { l.shuffleChanged (this, on); });
}
