#pragma once

#include "common/player/CPKAudioPlayerManager.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace playertest
{
constexpr double rate = 44100.0;

// What `command` prints as interleaved stereo 32-bit floats (an oracle's decoding: ffmpeg's, sox's),
// per channel; empty when it failed.
std::vector<std::vector<float>> stereoPrintedBy (const std::vector<std::string>& command);

// Writes a stereo 32-bit float WAV file of the given left and right samples.
void writeFloatWav (const juce::File& file, const std::vector<float>& left, const std::vector<float>& right);
std::vector<float> tone (double hz, double seconds, double amplitude = 0.5);

// A player without an engine (plain music) and with the fake stretcher.
std::unique_ptr<CPKAudioPlayerManager> makePlayer();
// Parks the file and waits until the player's thread has taken it over and filled the read-ahead.
bool loadAndWait (CPKAudioPlayerManager& p, const juce::File& file, double lengthOverride = -1.0);
// Waits until `done` holds (polling), at most `seconds`.
bool waitFor (const std::function<bool()>& done, double seconds = 10.0);
// Waits until a seek has been applied and the read-ahead holds music again.
bool waitForReadAhead (CPKAudioPlayerManager& p);
// Gives the player's thread the time a device's would to refill the ring the callback tests once
// it runs low: the Sieve's ring, which the thread writes just after the plain one, so that the plain
// ring's fill says nothing of it while the thread is between the two writes. Near the end the rings
// never fill up again: the wait ends when the read-ahead has read the song to its end (or, in a
// loop, when it has wrapped and refilled). A program under a sanitizer on a busy machine takes
// seconds over a refill.
void waitForRefill (CPKAudioPlayerManager& p);
// Runs `frames` frames through the callback in blocks of `block`; returns the left channel.
std::vector<float> play (CPKAudioPlayerManager& p, int frames, int block = 512, std::vector<float>* right = nullptr);

// Points PLEKTRA_HOME, and with it every folder of the program (the temporary one where raw takes
// go, the recordings, the library), at `f` for the test's run.
struct TempFolder
{
    explicit TempFolder (const juce::File& f);
    ~TempFolder();
    std::string previous;
    bool hadPrevious = false;
};

// A scratch folder removed at the end of the test.
struct ScratchFolder
{
    ScratchFolder();
    ~ScratchFolder();
    juce::File folder;
};
} // namespace playertest
