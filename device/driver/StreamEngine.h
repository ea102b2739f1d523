#pragma once

#include "device/common/SettingsBlock.h"
#include "device/common/StatusArea.h"
#include "platform/usb/UsbLowerDevice.h"
#include "platform/wdm/DriverKey.h"
#include "platform/wdm/KEvent.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The per-device streaming core of the driver: USB configuration and the kept settings, the two
// isochronous streams with their double buffers, and the clients that share them (mixing on
// playback, distribution on capture, the buffer client's slot ring and the streaming client's
// output-ready ring).
namespace plektra::driver
{
using wdm::NTSTATUS;
class DeviceState;

enum ClientSlot { clientKernel0 = 0, clientKernel1 = 1, clientStreaming = 2, clientGsif = 3, clientReserved = 4, clientBuffer = 5 };

struct ChannelRecord
{
    std::int32_t* first = nullptr;
    int step = 1;
    int limit = 0;   // samples reachable from first (0 = unbounded by an area)
};

class StreamEngine
{
public:
    StreamEngine (DeviceState& state, usb::UsbLowerDevice& usb, wdm::DriverKey& key);
    ~StreamEngine();

    // USB configuration and settings.
    NTSTATUS initialise (bool firstTime);
    NTSTATUS setSampleRate (std::uint32_t rate);
    NTSTATUS setRequestsInFlight (std::uint32_t count);
    NTSTATUS setBufferSize (std::uint32_t samples, bool refuseWhileRunning);
    void applySettings (device::SettingsBlock& block);
    void saveSettings();
    const device::SettingsBlock& keptSettings() const { return kept; }
    void teardown();

    // Streams.
    NTSTATUS startDeviceStreams();
    void stopDeviceStreams();

    // Clients.
    void setClientBuffer (int client, int direction, int channel, int half, ChannelRecord record);
    int startChannel (int client, int direction, int channel);
    int stopChannel (int client, int direction, int channel);
    bool anyChannelRunning() const;
    bool clientRunning (int client) const;
    void outputReady (int half);
    // Buffer client (group 5).
    void bufferClientStart (wdm::KEventPtr streamEvent);
    void bufferClientStop();
    void handBack();
    // [any] Zeroes the sample block pool under the streams' locks: a mix or a captured period
    // never meets it half cleared when another program maps it.
    void clearBlockPool();
    std::uint32_t readIndex() const;
    std::uint32_t ringState() const;
    std::uint32_t takeCompletedPeriods();
    // [any] Frames from where a captured period's first frame entered the interface to where it
    // leaves again after the buffer client handed it back, as last seen when it was mixed (0:
    // none mixed since the buffer client started). The interface's own share of the round trip.
    int handBackRoundTrip() const { return roundTripFrames.load (std::memory_order_relaxed); }
    // [any] The least that round trip can be, as of its last measure: the captured period, the
    // playback half and the output requests in flight (one period more while the queue holds its
    // spare period).
    int shortestHandBackRoundTrip() const { return roundTripShortest.load (std::memory_order_relaxed); }
    struct HandBackCounts
    {
        std::uint64_t dropped = 0;    // periods dropped from the output queue to keep it short
        std::uint64_t underruns = 0;  // mixes that found the queue empty while the client ran
    };
    // [any] The slot ring's restarts since the buffer client started: each one the program fell
    // nine periods behind, and the ring dropped the seven it had not taken, for the newest.
    static constexpr int periodsDroppedByRestart = 7;
    std::uint64_t slotRingRestarts() const { return ringRestarts.load (std::memory_order_relaxed); }
    HandBackCounts handBackCounts() const
    {
        return { queueDropped.load (std::memory_order_relaxed), queueUnderruns.load (std::memory_order_relaxed) };
    }
    // [tests] Runs inside each hand-back, with the slot handed back, after the new count is
    // published and before the new read index is: where a program that looks at the status area
    // meets a hand-back halfway.
    void setHandBackMidpoint (std::function<void (int)> f)
    {
        std::scoped_lock g (capLock);
        handBackMidpoint = std::move (f);
    }
    int currentPlaybackHalf() const { return playHalf.load(); }
    bool hasStreamEvent() const;

    int captureChannels() const { return capChannels; }
    int playbackChannels() const { return playChannels; }
    int captureSampleBytes() const { return capBytes; }
    int playbackSampleBytes() const { return playBytes; }
    std::uint32_t bufferSize() const;
    std::uint32_t sampleRate() const;

    // Stream parameters, for tests.
    int playbackPacketsPerRequest() const { return playPackets; }
    int playbackFramesPerRequest() const { return playFrames; }
    int capturePacketBytes() const { return capPacketBytes; }

private:
    struct Request;
    struct Stream;

    // configuration (StreamEngineConfiguration.cpp)
    NTSTATUS readDescriptor (std::uint8_t type, std::uint8_t index, std::vector<std::uint8_t>& out, std::uint32_t length);
    NTSTATUS findFormats();
    NTSTATUS selectConfiguration();
    NTSTATUS selectAlternate (std::uint8_t number, std::uint8_t alternate);
    NTSTATUS selectStreamingInterfaces();
    void deselectStreamingInterfaces();
    NTSTATUS setDeviceRate (std::uint32_t rate);
    void rebuildPipes();
    void recomputeParameters();
    void fitBufferSize (std::uint32_t rate);
    bool channelCountsFit() const;

    // streams (StreamEngineStreams.cpp)
    NTSTATUS startStreams();
    void stopStream (std::unique_ptr<Stream>& s);
    void finishOne (Stream& s);
    void clearBuffers();
    void buildUrb (Request& r);
    void captureCompletion (Request& r);
    void playbackCompletion (Request& r);
    void fillPlayback (Request& r);
    void resetStreamState();

    // clients (StreamEngineClients.cpp)
    void mixOutputs (int half);
    void distributeInput (const std::int32_t* const* source, const int* steps);
    void capturePeriod (int completedHalf);
    void writeSlot (int completedHalf);
    void resetSlotRing();
    void resetOutputRing();
    void signalPeriod();
    void trimOutputQueue();
    void dropOldestQueued();

    std::int32_t* playbackHalf (int h) const;
    std::int32_t* captureHalf (int h) const;
    std::int32_t* carryBuffer() const;
    std::uint8_t* requestBuffer (int direction, int index) const;

    DeviceState& state;
    usb::UsbLowerDevice& usb;
    wdm::DriverKey& key;

    std::vector<std::uint8_t> deviceDescriptor, configDescriptor;
    std::uint64_t configurationHandle = 0;
    std::vector<usb::InterfaceInfo> interfaces;
    std::vector<usb::PipeInfo> pipes;
    int playChannelsFound = 0, capChannelsFound = 0;
    int playChannels = 0, capChannels = 0;
    int capBytes = 0, playBytes = 0;
    device::SettingsBlock kept {};
    bool interfacesSelected = false;

    // stream parameters
    int playPackets = 0, playPacketBytes = 0, playRequestBytes = 0, playFrames = 0, capPacketBytes = 0;
    // stream state
    int playReadPos = 0, carryCount = 0, capWritePos = 0;
    std::atomic<int> playHalf { 0 };
    int capHalf = 0;
    bool halfFinished = false;
    std::uint32_t completedPeriods = 0;
    int tenths = 0;
    std::unique_ptr<Stream> playStream, capStream;
    mutable std::mutex playLock, capLock;
    // The wake-up of a stop waiting for a stream's last completion. It belongs to the engine, not
    // to the stream, because the completion still uses it after its stream may have been freed.
    std::mutex streamDoneLock;
    std::condition_variable streamDone;

    // clients
    ChannelRecord clientBuffers[6][2][2][2] {};
    std::atomic<std::uint32_t> masks[6][2] {};
    int toggles[6][2][2] {};
    std::vector<std::int32_t> readyRing;   // playback channels x 1024 frames x 10 slots
    int ringWrite = 0, ringRead = 0, ringCount = 0;
    bool ringMode = false, mixedSinceStart = false;
    int slotWrite = 0, slotRead = 0, periodsReady = 0;
    int queueWrite = 0, queueRead = 0, queueCount = 0;
    bool queueMode = false;
    // Where each period's first frame lies in the capture stream and in the playback stream,
    // counted from the streams' start; carried with the period from half to slot to queue.
    std::uint64_t capturedFrames = 0, queuedPlayFrames = 0;
    std::uint64_t halfStart[2] {};
    std::uint64_t slotStart[16] {};
    std::uint64_t queueStart[10] {};
    int lowestQueued = 0, mixesWatched = 0;   // the queue's depth at each mix, over a window
    int quietWindows = 0;                     // windows in a row whose mixes found the queue filled
    std::function<void (int)> handBackMidpoint;   // under capLock
    std::atomic<int> roundTripFrames { 0 }, roundTripShortest { 0 };
    std::atomic<std::uint64_t> queueDropped { 0 }, queueUnderruns { 0 };
    std::atomic<std::uint64_t> ringRestarts { 0 };
    wdm::KEventPtr streamEvent;
};
} // namespace plektra::driver
