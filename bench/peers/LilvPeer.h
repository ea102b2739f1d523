#pragma once

#include <lv2/worker/worker.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// An open LV2 plug-in hosted through lilv, for benchmarks that run one of our units beside a peer
// in the same process and on the same blocks. Every control port rests at its default unless set;
// audio ports are connected to buffers the peer owns; atom and CV ports get quiet buffers.
class LilvPeer
{
public:
    ~LilvPeer();
    LilvPeer (const LilvPeer&) = delete;
    LilvPeer& operator= (const LilvPeer&) = delete;

    // The plug-in with this URI, instantiated and activated; null with `why` filled when it is not
    // installed or will not start.
    static std::unique_ptr<LilvPeer> open (const std::string& uri, double rate, int maxFrames, std::string& why);

    int numAudioInputs() const noexcept { return static_cast<int> (audioIn.size()); }
    int numAudioOutputs() const noexcept { return static_cast<int> (audioOut.size()); }
    float* input (int channel) noexcept { return audioIn[static_cast<std::size_t> (channel)].data(); }
    float* output (int channel) noexcept { return audioOut[static_cast<std::size_t> (channel)].data(); }

    // Sets a control input by its symbol; false when there is none.
    bool setControl (const std::string& symbol, float value) noexcept;
    std::string name() const;

    // Runs one block of `frames` (at most maxFrames) on the connected buffers.
    void run (int frames) noexcept;

private:
    struct World;
    LilvPeer() = default;

    std::shared_ptr<World> world;
    const void* plugin = nullptr;   // const LilvPlugin*
    void* instance = nullptr;       // LilvInstance*
    std::vector<std::vector<float>> audioIn, audioOut, cv;
    std::vector<float> controls;
    std::vector<std::string> controlSymbols;
    std::vector<std::vector<std::uint64_t>> atomIn, atomOut;
    int blockFrames = 0;

    // Work a peer schedules (loading an impulse response, a new model) runs right after the block
    // that asked for it, on the same thread, with its responses delivered before the next block.
    static LV2_Worker_Status scheduleWork (LV2_Worker_Schedule_Handle handle, std::uint32_t size, const void* data);
    static LV2_Worker_Status respond (LV2_Worker_Respond_Handle handle, std::uint32_t size, const void* data);
    void runScheduledWork();
    LV2_Worker_Schedule workerSchedule { this, &LilvPeer::scheduleWork };
    const void* workerInterface = nullptr;
    std::vector<std::vector<std::uint8_t>> pendingWork, pendingResponses;
};
