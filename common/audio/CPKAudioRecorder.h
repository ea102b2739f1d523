#pragma once

#include "marlow_juce/common/CMBXRingBuffer.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Writes a stream of float blocks, produced on a time-critical thread, to a file on a thread of its
// own, so that the producer never waits for the disk. The producer pushes into a ring; the thread
// takes blocks of 1024 frames out and hands them to the subclass's write.
//
// Every subclass writes into a new file under a temporary name in the destination folder and moves
// it to the destination path only when the recording is finished, so an existing file is never
// appended to, and a failed recording never replaces a good file. Write errors and frames that did
// not fit the ring are counted and reported, never dropped in silence.
class CPKAudioRecorder : public juce::Thread
{
public:
    static constexpr int blockSize = 1024;
    static constexpr int ringCapacity = 65536;

    // maximumMinutes 0 (or less) means no limit. Allocates every buffer; the thread does not run yet.
    CPKAudioRecorder (const juce::String& path, double sampleRate, int numChannels, double maximumMinutes);
    // Subclasses stop the thread and finish their file in their own destructors.
    ~CPKAudioRecorder() override;

    // [owner] Starts the recorder's thread.
    void start();
    // [owner] Asks the thread to drain the ring into the file, waits for it, then completes the
    // file and moves it to its destination. Safe to call more than once.
    void stop();

    // [producer] Takes up to `frames` frames; returns how many. No lock, no allocation, no I/O.
    int pushSamples (const float* const* channels, int frames) noexcept;

    // Whether the file output could be set up.
    virtual bool isValid() const = 0;

    // [owner] Called once, on the recorder's thread, when the recording cannot go on: the maximum
    // length or the file format's size limit was reached, or the file refused a write. The owner
    // ends the recording from there on its own thread; it must not start playback. Set it before
    // `start`.
    std::function<void()> onRecordingMustStop;

    // Where the recording is: the destination path once `stop` moved it there; the temporary file
    // while the recording runs, and when the destination already held a file that a failed
    // recording must not replace.
    juce::String getFilePath() const;
    juce::String getDestinationPath() const { return destination; }
    // The name a recording for `destination` grows under until it is complete: "<name>.part<ext>"
    // beside it. A run that ended during a recording leaves its file under that name.
    static juce::File partialFileFor (const juce::File& destination);
    // Whether `file` is named as a recording that was not completed.
    static bool isPartialFile (const juce::File& file);
    double getSampleRate() const noexcept { return sampleRate; }
    int getNumChannels() const noexcept { return numChannels; }
    int64_t getMaximumLength() const noexcept { return maximumLength; }
    int64_t getFramesTaken() const noexcept { return framesTaken.load (std::memory_order_relaxed); }
    int64_t getFramesWritten() const noexcept { return framesWritten.load (std::memory_order_relaxed); }
    // Frames lost: offered while the ring was full, or taken but refused by the file (size limit,
    // write error).
    int64_t getDroppedFrames() const noexcept { return droppedFrames.load (std::memory_order_relaxed); }
    bool isMaximumReached() const noexcept { return maximumReached.load (std::memory_order_acquire); }
    // errno of the first failed write, or of the file's creation for a recorder that is not valid
    // (0: none); set on the recorder's thread, read after `stop`.
    int getWriteError() const noexcept { return writeError.load (std::memory_order_acquire); }
    // Empty when all went well; otherwise what went wrong, for the owner to show or log.
    juce::String getErrorText() const;

    CMBXRingBuffer<float>& getRing() noexcept { return ring; }

protected:
    // [recorder thread] Appends one block to the file.
    virtual void write (float** channels, int frames) = 0;
    // [owner, after the thread has ended] Completes the file (sizes, trailing chunks) and closes
    // it; returns false when that failed.
    virtual bool closeOutput() = 0;
    // [any] The size limit of the file format was reached: no further samples are taken.
    void noteLimitReached() noexcept;
    void noteWriteError (int error) noexcept;
    void setFramesWritten (int64_t n) noexcept { framesWritten.store (n, std::memory_order_relaxed); }
    // [recorder thread] Frames that reached the ring but could not go into the file.
    void addLostFrames (int64_t n) noexcept { droppedFrames.fetch_add (n, std::memory_order_relaxed); }
    // True once no further block can be written (a write failed or the size limit was reached).
    bool isOutputBlocked() const noexcept { return outputBlocked.load (std::memory_order_acquire); }

    // The temporary file the subclass writes into, in the destination's folder.
    const juce::File& getTemporaryFile() const noexcept { return temporary; }

private:
    void run() override;
    int takeBlock (int frames);
    void finish();

    const juce::String destination;
    const juce::File temporary;
    const double sampleRate;
    const int numChannels;
    const int64_t maximumLength;

    CMBXRingBuffer<float> ring;
    std::vector<float> blockStorage;
    std::vector<float*> blockChannels;

    std::atomic<int64_t> framesTaken { 0 };
    std::atomic<int64_t> framesWritten { 0 };
    std::atomic<int64_t> droppedFrames { 0 };
    std::atomic<bool> maximumReached { false };
    std::atomic<bool> limitReached { false };
    std::atomic<int> writeError { 0 };
    std::atomic<bool> outputBlocked { false };

    juce::CriticalSection finishLock;   // owner-side only: stop and the destructors
    bool finished = false;
    bool closeFailed = false;
    bool moveFailed = false;
    bool keptAside = false;
};

// A recorder for `formatWord` ("PCM", "WAVE", "AIFF", "WMA"), compared
// exactly; null for any other word, or when the file cannot be set up, and then `error` (when given)
// holds the system's errno of the refused file, 0 when there was none to tell. The caller owns the result.
std::unique_ptr<CPKAudioRecorder> createAudioRecorder (const juce::String& formatWord, const juce::String& path,
                                                       double sampleRate, int numChannels, double maximumMinutes,
                                                       int* error = nullptr);
