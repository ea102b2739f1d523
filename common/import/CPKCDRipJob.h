#pragma once

#include "common/import/CPKCDTrackList.h"

#include <juce_core/juce_core.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CPKAudioRecorder;

// Ripping the ticked tracks of the listed disc: on the message thread one recorder and one file
// per ticked track in a new "My Ripping CD N" folder (prepareRipping), then on the window's thread
// the tracks read block by block into their recorders (run), then on the message thread the files
// entered into the library as songs carrying their rows' tags (enterRippedTracks).
//
// A track whose sectors could not all be read, or during which the disc went away, keeps its file
// but is not entered as a song: its zeros would play as silence inside the music. Such files, and
// the files left by a stopped rip, are named in describeOutcome for the window to show.
class CPKCDRipJob
{
public:
    static constexpr int blockSize = 8192;

    explicit CPKCDRipJob (CPKCDTrackList& trackList);
    ~CPKCDRipJob();

    // [message] Deletes any recorder left, then makes the folder and one recorder per ticked track.
    // With no track ticked nothing is made.
    void prepareRipping();

    // What the rip thread tells the window. shouldExit is asked after every block.
    struct Events
    {
        std::function<bool()> shouldExit;
        std::function<void (int trackNumber)> trackStarted;
        std::function<void (int percent)> progressChanged;
        std::function<void()> trackEnded;
    };
    // [rip thread] Reads every ticked track into its recorder.
    void run (const Events& events);

    // [message] Enters the complete, undamaged files into the library (the selected library when
    // it is editable, and always the master library), then forgets the files.
    void enterRippedTracks();

    void deleteAllRecorders();

    struct TrackResult
    {
        int trackNumber = 0;
        juce::String path;
        bool recorderMade = false;
        bool started = false;
        bool complete = false;     // read to its end
        int64_t failedSectors = 0; // delivered as silence
        bool discRemoved = false;
        bool entered = false;
        bool isSound() const { return complete && failedSectors == 0 && ! discRemoved; }
    };
    const std::vector<TrackResult>& getResults() const noexcept { return results; }
    bool wasStopped() const noexcept { return stopped; }
    // Empty after a rip that went well; otherwise which files remain and why.
    juce::String describeOutcome() const;
    const juce::String& getFolderPath() const noexcept { return folderPath; }

    // GUI ticks left before the library entry; 0 when idle. Set to 10 by a rip that ended by itself.
    int libraryEntryCountdown = 0;
    // Pauses of the loop (tests shorten them).
    int pauseAfterTrackMs = 500;
    int pauseAfterProgressMs = 10;
    int waitForRoomMs = 100;

private:
    CPKCDTrackList& list;
    std::array<std::vector<float>, 2> transferBuffers;
    std::vector<std::unique_ptr<CPKAudioRecorder>> recorders;
    std::vector<const juce::XmlElement*> rippedRows;
    std::vector<TrackResult> results;
    juce::String folderPath;
    bool stopped = false;
    int lastPostedProgress = 0;
};
