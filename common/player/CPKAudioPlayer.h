#pragma once

#include "common/player/CPKVariableRateRing.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <semaphore>
#include <vector>

class CPKAudioFile;

// A background file reader: its thread reads the file in blocks through a subclass and queues them
// in a variable-rate ring, from which a caller's audio thread reads at a tempo and pitch of its own,
// over a play range that may loop.
//
// Two locks: the file lock keeps the reader thread's file reads apart from seeks (it is held for a
// whole block read), the ring lock guards the ring and the range for moments only. The audio
// thread's `read` only try-locks the ring lock (a block it cannot take is silent and moves
// nothing) and never touches the file: a rewind it causes is done by the reader thread. Lock order:
// file lock before ring lock.
class CPKAudioPlayer : public juce::Thread
{
public:
    static constexpr int numChannels = 2;
    static constexpr int blockSize = 4096;
    static constexpr int bufferCapacity = CPKVariableRateRing::capacity;

    CPKAudioPlayer (const juce::String& path, double sampleRate);
    // Stops the thread (waiting as long as it takes), then frees the ring, buffers and tag reader.
    ~CPKAudioPlayer() override;

    // ---- what a format gives [subclass; the reader thread or under the file lock]
    virtual double getPositionSeconds() = 0;
    virtual double seekSeconds (double seconds) = 0;
    virtual double getLengthSeconds() = 0;
    virtual bool isOpen() const = 0;
    virtual int getPositionFrames() = 0;
    virtual int seekFrames (int frame) = 0;
    virtual int getLengthFrames() = 0;
    virtual double getBitRate() = 0;
    // A tag text by attribute number (1 album, 2 album artist, 3 artist, 4 tempo, 5 bit rate in
    // kbit/s, 8 composer, 11 comment, 16 genre, 17 grouping, 23 title, 39 track, 40 year); empty
    // for anything else. One form for every format, from the file's tag reader.
    virtual juce::String getText (int attribute);
    virtual int readFrames (float** buffers, int frames) = 0;
    virtual double mapTime (double value) { return value; }

    // ---- control [any thread but the audio thread]
    // The whole file as range, read position and ring at the start.
    void resetRange();
    int setLengthLimit (int frames);
    int setRangeEnd (int frames);
    int setRangeStart (int frames);
    void setLoop (bool on);
    int seek (int frame);
    void play();
    void stop();
    void setTempo (double value);
    void setPitch (double value);
    double getTempo() const;
    double getPitch() const;
    int getBufferedFrames() const;
    int getBufferCapacity() const noexcept { return bufferCapacity; }
    void clearBuffer();
    double setSampleRate (double value);
    double getSampleRate() const noexcept { return sampleRate.load(); }
    // The fill loop once, on the calling thread (also carries out a rewind the audio thread asked for).
    void fillBuffer();

    // [audio] Up to `frames` frames at the tempo and pitch; the rest of the block is silent.
    int read (float** out, int frames) noexcept;

    bool isPlaying() const noexcept { return playing.load(); }
    bool isLooping() const noexcept { return loop.load(); }
    bool isFinished() const noexcept { return finished.load(); }
    int getRangeStart() const noexcept { return rangeStart.load(); }
    int getRangeEnd() const noexcept { return rangeEnd.load(); }
    int getLengthLimit() const noexcept { return lengthLimit.load(); }
    int getReadPosition() const noexcept { return readPosition.load(); }
    double getOutputPosition() const;
    const juce::String& getPath() const noexcept { return path; }

    void run() override;

protected:
    CPKAudioFile* getTagReader() const noexcept { return tagReader.get(); }
    // Ends the reader thread; every subclass calls it first in its destructor, while the reader the
    // thread reads through still exists.
    void stopReading();

private:
    // With the file lock held.
    void relocateLocked (int frame);
    void relocateToListener();
    void fillLoop();
    void serviceRewind();
    void wake() noexcept;

    const juce::String path;
    std::atomic<double> sampleRate;
    juce::CriticalSection fileLock, ringLock;
    std::vector<float> readStorage;
    float* readBuffers[numChannels] {};
    std::unique_ptr<CPKVariableRateRing> ring;
    std::unique_ptr<CPKAudioFile> tagReader;
    std::atomic<int> readPosition { 0 }, rangeStart { 0 }, rangeEnd { 0 }, lengthLimit { 0 };
    std::atomic<bool> playing { false }, loop { false }, finished { false }, rewindPending { false };
    std::atomic<bool> wakePending { false };
    std::binary_semaphore wakeUp { 0 }; // posting never blocks, unlike juce::Thread::notify

    struct ExitWaker : juce::Thread::Listener
    {
        explicit ExitWaker (CPKAudioPlayer& p) : owner (p) {}
        void exitSignalSent() override { owner.wake(); }
        CPKAudioPlayer& owner;
    } exitWaker { *this };
};
