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

    const unsigned short channels;
    std::atomic<CAudioRecorderOutput*> writer { nullptr };
    std::atomic<int64_t> framesRecorded { 0 };
    std::atomic<uint64_t> writeErrors { 0 };
    std::atomic<float> peaks[2];
};
