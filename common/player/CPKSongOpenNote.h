#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <mutex>

// A song whose file ends the program while it opens or first plays (a reader that aborts on its
// junk) would end every later start the same way, before the user could reach anything, were it
// loaded again. So a small note in the data folder names the song while it opens and plays its
// first blocks, and goes once it has (or once the open failed cleanly, or the program ends
// normally). A start that finds the note left over knows which song ended the last run, does not
// load it again and says so.
//
// Threads: any (the message thread writes, the player manager's thread removes); never the audio
// thread. The note's own lock keeps a write and a removal of an older note from crossing.
class CPKSongOpenNote
{
public:
    // What a note left over by an earlier run names.
    struct LeftOver
    {
        juce::String path;
        juce::Uuid songId { juce::Uuid::null() };
        bool isEmpty() const noexcept { return path.isEmpty(); }
    };

    // Reads the note a run that ended abnormally left at `file`. The note stays on disk until a
    // new one replaces it or remove() takes it: a start killed before it stored that the song is
    // not to be loaded again finds the note again.
    explicit CPKSongOpenNote (juce::File file);

    const juce::File& getFile() const noexcept { return file; }
    const LeftOver& getLeftOver() const noexcept { return leftOver; }
    // Whether the earlier run ended while this song (its file or its library ID) opened or first played.
    bool endedLastRun (const juce::String& path, const juce::Uuid& songId) const;

    // Names the song about to be opened, through the safe-file writer; answers the note's number
    // for removeIf, 0 when it could not be written (the open goes on without a guard).
    uint64_t write (const juce::String& path, const juce::Uuid& songId, juce::String* error = nullptr);
    // Removes the note when it is still the one `number` wrote; a later song's note stays.
    void removeIf (uint64_t number);
    // Removes whatever note there is (the program ends normally).
    void remove();

private:
    const juce::File file;
    LeftOver leftOver;
    std::mutex lock;
    uint64_t written = 0, lastNumber = 0;
};
