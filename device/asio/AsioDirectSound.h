#pragma once

#include "device/asio/AsioInterface.h"

#include <atomic>
#include <cstdint>

// The ASIO driver object: the interface's two inputs and two outputs (two more of each for every
// further interface) as double-buffered channels in the driver's shared sample area, switched by a
// worker that wakes at every period of the first interface.
namespace plektra::asio
{
class AsioDirectSound : public IASIO
{
public:
    static constexpr int maxChannels = 64;
    static constexpr const char* driverName = "Plektra";
    static constexpr const char* settingsKey = "Software\\MARLOW\\Plektra";

    // [host] outer: the aggregating object, or null.
    explicit AsioDirectSound (IUnknown* outer);
    virtual ~AsioDirectSound();
    AsioDirectSound (const AsioDirectSound&) = delete;
    AsioDirectSound& operator= (const AsioDirectSound&) = delete;

    // IUnknown
    HRESULT QueryInterface (const IID& iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // The object's own IUnknown, for an aggregating owner.
    HRESULT nonDelegatingQueryInterface (const IID& iid, void** object);
    ULONG nonDelegatingAddRef();
    ULONG nonDelegatingRelease();

    // IASIO
    ASIOBool init (void* sysHandle) override;
    void getDriverName (char* name) override;
    std::int32_t getDriverVersion() override;
    void getErrorMessage (char* text) override;
    ASIOError start() override;
    ASIOError stop() override;
    ASIOError getChannels (std::int32_t* inputs, std::int32_t* outputs) override;
    ASIOError getLatencies (std::int32_t* input, std::int32_t* output) override;
    ASIOError getBufferSize (std::int32_t* minimum, std::int32_t* maximum, std::int32_t* preferred, std::int32_t* granularity) override;
    ASIOError canSampleRate (ASIOSampleRate rate) override;
    ASIOError getSampleRate (ASIOSampleRate* rate) override;
    ASIOError setSampleRate (ASIOSampleRate rate) override;
    ASIOError getClockSources (ASIOClockSource* clocks, std::int32_t* count) override;
    ASIOError setClockSource (std::int32_t index) override;
    ASIOError getSamplePosition (ASIOSamples* samples, ASIOTimeStamp* stamp) override;
    ASIOError getChannelInfo (ASIOChannelInfo* info) override;
    ASIOError createBuffers (ASIOBufferInfo* infos, std::int32_t count, std::int32_t bufferSize, ASIOCallbacks* callbacks) override;
    ASIOError disposeBuffers() override;
    ASIOError controlPanel() override;
    ASIOError future (std::int32_t selector, void* option) override;
    ASIOError outputReady() override;

    bool isOpen() const { return open.load() != 0; }
    std::size_t sharedAreaBytes() const { return areaBytes; }
    int getUseTimeInfo() const { return useTimeInfo; }

    // [any] Objects alive in the process (for the library's unload answer).
    static int liveObjects();

    // The period worker's body: one buffer switch per period event.
    static void worker (std::uint64_t periodEvent);

private:
    void switchBuffers() noexcept;   // [audio]
    void startStopCreated (int start);
    void releaseCreated();

    IUnknown* owner;
    std::atomic<ULONG> references { 0 };

    // Shared with the worker: the host's thread writes, the worker reads at every period.
    std::atomic<int> open { 0 };
    std::atomic<int> running { 0 };
    ASIOCallbacks* callbacks = nullptr;
    std::atomic<int> position { 0 };
    std::atomic<std::uint32_t> switchTimeMs { 0 };
    std::atomic<int> totalSamples { 0 };
    int bufferSize = 0;
    int deviceBufferSize = 0;
    int inputsCreated = 0, outputsCreated = 0;
    std::int16_t totalInputs = 0, totalOutputs = 0;
    void* inputBuffers[maxChannels] {};
    void* outputBuffers[maxChannels] {};
    int inputChannels[maxChannels] {};
    int outputChannels[maxChannels] {};
    std::atomic<int> toggle { 0 };
    std::atomic<int> currentHalf { 0 };
    char errorText[128] {};
    ASIOSampleRate sampleRate = 0;
    int sampleRateHz = 0;
    ASIOTime timeInfo {};
    int useTimeInfo = 0;
    int outputReadyArmed = 0;
    void* sharedArea = nullptr;
    std::size_t areaBytes = 0;
    void* sysRef = nullptr;
    int processNow = 1, useOutReady = 1, outLatency = 1, inLatency = 1;
    std::atomic<std::uint32_t> lastSwitchMs { 0 }, periodMs { 0 };
};
} // namespace plektra::asio
