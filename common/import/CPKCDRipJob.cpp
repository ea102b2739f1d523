/*
 * Copies the ticked tracks of a disc into audio files and turns the intact ones into library
 * songs. prepareRipping fills three parallel vectors, recorders, rows and results, with one entry
 * per ticked track; run walks them in the same order, and enterRippedTracks and describeOutcome
 * later read the results. The calls have to come in that order, and the ticks and rows of the
 * track list must not change in between, since the vectors are matched to them by position and by
 * pointer.
 */
#include "common/import/CPKCDRipJob.h"

#include "common/app/CPKPreferences.h"
#include "common/audio/CPKAudioRecorder.h"
#include "common/library/CPKLibData.h"
#include "common/library/CPKLibraryManager.h"
#include "marlow_juce/common/CMBXApplicationFolders.h"
#include "marlow_juce/common/CMBXTimeTexts.h"

namespace
{
// The recorders turn a float x into int (x * 32767.9) cut toward zero, which is right for what the
// program plays but would change most CD samples by one. Each sample s of the disc (read as
// s / 32768) is handed over as the float that this conversion turns back into s, so a rip is the
// disc's own data; only -32768 comes out as -32767, the recorders' smallest value.
void prepareForRecorder (float* samples, uint32_t frames) noexcept
{
    constexpr float recorderScale = 32767.9f;
    for (uint32_t i = 0; i < frames; ++i)
    {
        const float s = samples[i] * 32768.0f;
        // The half added away from zero survives the cut: sample 100 becomes 100.5 / 32767.9,
        // which the recorder scales back to 100.5 and cuts to 100. Handed over as 100 / 32768 it
        // would scale to about 99.9997 and come out as 99. The limit of -1 concerns just -32768.
        samples[i] = s > 0.0f ? (s + 0.5f) / recorderScale : (s < 0.0f ? std::max (-1.0f, (s - 0.5f) / recorderScale) : 0.0f);
    }
}
} // namespace

CPKCDRipJob::CPKCDRipJob (CPKCDTrackList& trackList) : list (trackList)
{
    // Sized once for the largest block, so run reads at most blockSize frames at a time and
    // allocates nothing for them.
    for (auto& b : transferBuffers)
        b.assign (blockSize, 0.0f);
}

CPKCDRipJob::~CPKCDRipJob() { deleteAllRecorders(); }

void CPKCDRipJob::deleteAllRecorders()
{
    // Popped one by one, because clear() promises no order of destruction.
    while (! recorders.empty())
        recorders.pop_back(); // the last first; deleting completes the file
}

// The old results, rows and folder are cleared before the check for ticked tracks, so a call with
// nothing ticked also leaves no trace of the previous rip.
void CPKCDRipJob::prepareRipping()
{
    deleteAllRecorders();
    auto* prefs = CPKPreferences::instance();
    const int format = prefs != nullptr ? prefs->getIntValue ("Recording", "Settings", "Format", 0) : 0;
    static const char* const words[] = { "WAVE", "AIFF", "WMA" };
    static const char* const extensions[] = { ".wav", ".aif", ".wma" };
    // A format outside 0 to 2 gives empty words. No recorder is then made, and describeOutcome
    // reports each ticked track as a file that could not be made.
    const juce::String word = format >= 0 && format <= 2 ? words[format] : "";
    const juce::String extension = format >= 0 && format <= 2 ? extensions[format] : "";
    rippedRows.clear();
    results.clear();
    stopped = false;
    folderPath.clear();
    if (std::none_of (list.checkedTracks.begin(), list.checkedTracks.end(), [] (bool b) { return b; }))
        return;

    const auto rippings = getMyRippingsFolder (true);
    folderPath = rippings + "/" + makeUniqueFileName (rippings, "My Ripping CD ", {}, 1);
    createDirectoryPath (folderPath);
    // With tracks 1 and 3 ticked, i is 0 and 2, the files are "Track 1" and "Track 3", and the
    // entries lie at 0 and 1. A recorder that could not be made is still stored as null, to keep
    // the three vectors in step.
    for (size_t i = 0; i < list.checkedTracks.size(); ++i)
    {
        if (! list.checkedTracks[i])
            continue;
        TrackResult r;
        r.trackNumber = static_cast<int> (i) + 1;
        r.path = folderPath + "/Track " + juce::String (r.trackNumber) + extension;
        auto recorder = word.isNotEmpty() ? createAudioRecorder (word, r.path, 44100.0, 2, 120.0) : nullptr;
        r.recorderMade = recorder != nullptr;
        recorders.push_back (std::move (recorder));
        // Borrowed pointers into the list's own XML: they are valid only while these rows exist,
        // and are used until enterRippedTracks drops them.
        rippedRows.push_back (list.data.getChildElement (static_cast<int> (i)));
        results.push_back (r);
    }
}

void CPKCDRipJob::run (const Events& events)
{
    const auto n = list.checkedTracks.size();
    size_t k = 0;
    float* const channels[2] = { transferBuffers[0].data(), transferBuffers[1].data() };
    auto* reader = list.cdReader.get();
    for (size_t i = 0; i < n; ++i)
    {
        if (! list.checkedTracks[i] || reader == nullptr || k >= recorders.size())
            continue;
        auto& result = results[k];
        // k moves on even when the recorder is null, so that the next ticked track meets its own
        // entry.
        auto* recorder = recorders[k++].get();
        if (recorder == nullptr)
            continue;
        recorder->start();
        result.started = true;
        list.currentTrackNumber = static_cast<int> (i) + 1;
        list.trackProgress = 0;
        lastPostedProgress = 0;
        reader->selectTrack (static_cast<int> (i));
        // The reader's count runs on across tracks, so each track's share is a difference: 5
        // before and 7 after means 2 failed sectors in this track.
        const int64_t failedBefore = reader->getFailedSectors();
        if (events.trackStarted)
            events.trackStarted (static_cast<int> (i) + 1);

        const auto total = static_cast<uint32_t> (reader->getLengthFrames());
        uint32_t position = 0;
        while (position < total)
        {
            // A track of 20000 frames is read as 8192, 8192 and 3616. A length of 0 skips the
            // loop, and with it the division by total.
            const uint32_t want = std::min<uint32_t> (total - position, blockSize);
            const uint32_t got = reader->readFloat (channels, want, 0);
            position += got;
            prepareForRecorder (channels[0], got);
            prepareForRecorder (channels[1], got);
            // The recorder may take just a part of the block, so the rest is offered again from
            // where it stopped. Taking nothing means there is no room yet and the loop waits,
            // unless the maximum is reached, when waiting would not end.
            for (int pushed = 0; pushed < static_cast<int> (got);)
            {
                const float* const from[2] = { channels[0] + pushed, channels[1] + pushed };
                const int taken = recorder->pushSamples (from, static_cast<int> (got) - pushed);
                pushed += taken;
                if (taken == 0)
                {
                    if (recorder->isMaximumReached())
                        break;
                    juce::Thread::sleep (waitForRoomMs);
                }
            }
            // Cut to whole percent: 8192 of 20000 frames is 40.96 and counts as 40. Blocks that
            // leave the number unchanged post nothing and skip the pause.
            const int percent = static_cast<int> (static_cast<double> (position) / static_cast<double> (total) * 100.0);
            if (percent != lastPostedProgress)
            {
                list.currentTrackNumber = static_cast<int> (i) + 1;
                list.trackProgress = percent;
                if (events.progressChanged)
                    events.progressChanged (percent);
                juce::Thread::sleep (pauseAfterProgressMs);
            }
            lastPostedProgress = percent;
            result.failedSectors = reader->getFailedSectors() - failedBefore;
            // A stopped rip leaves before `complete` is set for this track and before the
            // countdown is started, so its files are finished on disk but not entered. The failed
            // sectors were counted just above, so the result holds them here too.
            if (events.shouldExit && events.shouldExit())
            {
                stopped = true;
                recorder->stop();
                deleteAllRecorders();
                return;
            }
            if (got < want)
                break; // the reader has nothing more: never spin on an empty range
        }
        // False when the reader ended short of the track's length; isSound then keeps the file out
        // of the library.
        result.complete = position >= total;
        result.failedSectors = reader->getFailedSectors() - failedBefore;
        result.discRemoved = ! reader->isOpen();
        list.trackProgress = 100;
        if (events.trackEnded)
            events.trackEnded();
        juce::Thread::sleep (pauseAfterTrackMs);
        recorder->stop();
    }
    // Deleting the recorders completes the files, so this has to come before the countdown that
    // makes their entry into the library due.
    deleteAllRecorders();
    list.trackListBuilt = false;
    libraryEntryCountdown = 10;
}

void CPKCDRipJob::enterRippedTracks()
{
    auto* manager = CPKLibraryManager::instance();
    if (manager != nullptr && ! results.empty())
    {
        CPKLibData* target = nullptr;
        // The target stays null unless the selected node is itself a "Library" that may be edited;
        // a selected song or folder does not lead to the library around it.
        if (auto* selected = manager->getSelectedNode())
            if (auto* xml = selected->getXml())
                if (xml->getTagName() == "Library" && ! CPKPreferences::parseBool (xml->getStringAttribute ("CantEdit")))
                    target = selected;
        for (size_t j = 0; j < results.size(); ++j)
        {
            auto& r = results[j];
            if (! r.recorderMade || ! r.isSound())
                continue;
            auto* item = manager->addAudioFile (juce::File (r.path), target, true);
            if (item == nullptr)
                continue;
            r.entered = true;
            // The row is found by the same index as the result. Without one the song is still
            // entered, with just what addAudioFile gave it.
            if (const auto* row = j < rippedRows.size() ? rippedRows[j] : nullptr)
                if (auto* xml = item->getXml())
                {
                    // Values already on the item are overwritten, also by empty text where the row
                    // lacks the attribute; the numbers below become 0 in that case.
                    for (const char* key : { "Name", "Guitarist", "Artist", "Album", "Year", "Genre" })
                        xml->setAttribute (key, row->getStringAttribute (key));
                    xml->setAttribute ("Time", parseTimeText (row->getStringAttribute ("Time")));
                    for (const char* key : { "TrackNumber", "TotalTracks", "DiscNumber", "TotalDiscs" })
                        xml->setAttribute (key, row->getIntAttribute (key, 0));
                }
            manager->markItemModified (item, true);
        }
    }
    // Drops the pointers so that the track list may change again. The results stay for
    // describeOutcome until the next prepareRipping.
    rippedRows.clear();
}

juce::String CPKCDRipJob::describeOutcome() const
{
    juce::StringArray lines;
    if (stopped)
    {
        // Every file that exists is named, also those of tracks the rip never reached: the
        // recorders open their files before the rip starts.
        juce::StringArray remaining;
        // The disk is asked at the time of the call, so a file deleted since is not named. A track
        // that was not read to its end appears as "Track 3.wav (incomplete)".
        for (const auto& r : results)
            if (juce::File (r.path).existsAsFile())
                remaining.add (juce::File (r.path).getFileName() + (r.complete ? "" : " (incomplete)"));
        lines.add ("The import was stopped; nothing was entered into the library.");
        if (! remaining.isEmpty())
            lines.add ("These files remain in " + folderPath + ": " + remaining.joinIntoString (", ") + ".");
        return lines.joinIntoString ("\n");
    }
    // Each track gets at most one line, the first cause that applies: a removed disc hides the
    // count of failed sectors. Sound tracks add nothing, which makes the text empty after a good
    // rip.
    for (const auto& r : results)
    {
        const auto file = juce::File (r.path).getFileName();
        if (! r.recorderMade)
            lines.add ("Track " + juce::String (r.trackNumber) + ": the file could not be made.");
        else if (r.discRemoved)
            lines.add (file + ": the disc was taken out; the file remains in " + folderPath + " but was not entered into the library.");
        else if (r.failedSectors > 0)
            lines.add (file + ": " + juce::String (r.failedSectors) + " sectors could not be read and are silent; the file remains in "
                       + folderPath + " but was not entered into the library.");
    }
    return lines.joinIntoString ("\n");
}
