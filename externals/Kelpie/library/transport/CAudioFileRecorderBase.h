#pragma once

#include "externals/Kelpie/library/transport/CAudioFileTransport.h"
#include "externals/Kelpie/library/transport/CThread.h"

#include <atomic>
#include <cstdint>

class CAudioRecorderOutput;

// What the file recorders share: render passes audio through and meters it, and while recording
// queues it for a writing thread that hands it to a file writer (owned by the caller).
class CAudioFileRecorderBase : public CThread, public CAudioFileTransport
{
public:
    explicit CAudioFileRecorderBase (unsigned short channels);
    ~CAudioFileRecorderBase() override;

    // [control] Stops a thread still writing to an earlier writer first; false when it did not end.
    bool open (CAudioRecorderOutput* writer);
    bool start (int priority) override;

    void play() override;
    void stop() override;
    // [control] Closes: stops the thread, writes what is still queued, state 0.
    void stopAndRewind() override;
    bool setLoop (bool) override { return false; }
    void getLevels (float* decibels) override;
    double getPositionSeconds() override;
    double getPositionPercent() override;
    CMarker* getMarker() override;

    // Frames the writer did not take, counted since open.
    uint64_t getWriteErrors() const noexcept { return writeErrors.load(); }
    bool hasWriteError() const noexcept { return getWriteErrors() != 0; }
    unsigned short getChannelCount() const noexcept { return channels; }

protected:
    virtual int getThreadPriority() const { return 3; }
    virtual void onOpen() {}
    // [writing thread] Hands whole blocks to the writer while more than one block is queued.
    void run() override;
    // Queued units (frames or bytes) and the units of one block.
    virtual unsigned getQueued() const noexcept = 0;
    virtual unsigned getBlockUnits() const noexcept = 0;
    // Reads up to `units` from the queue and hands them to the writer, counting what it refused;
    // false when nothing was queued or there is no writer.
    virtual bool writeBlock (unsigned units) = 0;
    // [audio] Raises channel c's peak to the level (dB).
    void raisePeak (unsigned c, float level) noexcept;

    const unsigned short channels;
    std::atomic<CAudioRecorderOutput*> writer { nullptr };
    std::atomic<int64_t> framesRecorded { 0 };
    std::atomic<uint64_t> writeErrors { 0 };
    std::atomic<float> peaks[2];
};
