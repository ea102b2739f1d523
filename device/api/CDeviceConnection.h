#pragma once

#include "device/common/CommandBlock.h"
#include "device/common/DeviceIo.h"

#include <atomic>
#include <cstdint>
#include <memory>

// A set of identified driver handles with the selected device, and one thin operation per driver
// command. Every owner (stream engine, status call, ASIO layer) keeps its own connection.
class CDeviceConnection
{
public:
    using Handle = plektra::device::DeviceIo::Handle;
    static constexpr int maxDevices = 8;

    CDeviceConnection();
    explicit CDeviceConnection (std::shared_ptr<plektra::device::DeviceIo> io);
    ~CDeviceConnection();
    CDeviceConnection (const CDeviceConnection&) = delete;
    CDeviceConnection& operator= (const CDeviceConnection&) = delete;

    int connectDriver();
    int openDriverDevices (const char* interfaceClass, int signatureLow, int signatureHigh);
    void selectDevice (int i);
    void closeDriverDevices();
    void probeOsVersion();

    // The operating-system code decides the device order; our platform always answers 0, tests
    // set the codes of the systems that number devices from the end.
    void setOsCode (int code) { osCode = code; }
    int getOsCode() const { return osCode; }
    int getDeviceCount() const { return deviceCount; }
    int getCurrentIndex() const { return currentIndex; }
    // The caller's index of the selected handle: selectDevice's argument back again.
    int getLogicalIndex() const { return osCode >= 102 ? deviceCount - 1 - currentIndex : currentIndex.load(); }
    Handle handleAt (int slot) const { return slot >= 0 && slot < maxDevices ? handles[slot] : 0; }
    // Whether the driver completed the last request with success (for commands whose reply word
    // does not tell).
    bool lastSucceeded() const { return lastOk; }

    // Device commands. Each clears a block, fills it, sends it to the selected handle.
    bool identifyDevice (int low, int high);
    bool readDriverVersion (unsigned long* major, unsigned long* minor);
    bool readSettingsBlock (void* block);
    bool writeSettingsBlock (void* block);
    bool mapStatusArea (int map, std::uint64_t* token, void** area);
    int readBufferSize();
    bool writeBufferSize (int samples, int refuseWhileRunning);
    bool writeSampleRate (int hz);
    int queryStreamVersion();
    bool readStreamFormat (int* format);
    bool sendTransferRecord (void* record);
    std::uint64_t setStreamEvent (std::uint64_t event, int start);
    int readStreamPosition();
    // The slot ring's read index, asked of the driver (5, 8). Its answer also means that every
    // hand-back sent before it has been taken.
    int readSlotIndex();
    bool mapSampleBlocks (void** pool, int map);
    bool releaseHalf (int slot);   // [audio] one control request, no allocation

    // Streaming group, used by the ASIO layer.
    int queryBusy();
    bool setPeriodEvent (std::uint64_t event);
    bool setChannelBuffer (int direction, int channel, int half, void* address);
    bool mapSharedArea (void** area, int bytes);
    int switchChannels (int outputMask, int inputMask, int start);
    bool signalOutputReady (int half, int flag);

    // The device initialiser's commands beyond these. Results read from the block are its fields as
    // sent when the driver fails the request.
    int identityCommand4 (int a1, int a2, int a3, int a4);             // (1, 4): the value at +28
    bool identityCommand5 (int a1, int a2, int a3, int a4, int a5);    // (1, 5)
    int switchChannelsByMask (int mask, int start);                    // (2, 4): the value at +64
    // (2, 6): `pair` and `value` go in and come back with the driver's words.
    void streamingCommand6 (int a1, std::uint32_t* pair, std::uint32_t* value);
    bool switchDeviceStreams (int start);                              // (2, 8)
    int streamingCommand11();                                          // (2, 11): the value at +64
    // (3, 3) with a 4-byte token: `token` and `address` go in and come back as the driver answers.
    void mapStatusAreaToken (int map, std::uint32_t* token, std::uint64_t* address);
    bool settingsCommand6();                                           // (3, 6)
    bool settingsCommand7 (int a1, int a2, int a3, int a4, int a5, int a6); // (3, 7)
    // (3, 8): the event the driver signals when it re-initialises the device; 0 withdraws it.
    bool setReinitEvent (std::uint64_t event);
    bool settingsCommand9();                                           // (3, 9)
    // (3, 10): applies the block as writeSettingsBlock does and keeps it in the driver key.
    bool saveSettingsBlock (void* block);
    int queryAnyChannelRunning();                                      // (3, 11): the value at +80
    int settingsCommand12 (int a1, int a2, int a3);                    // (3, 12): the value at +80
    int checkPeriod();                                                 // (5, 6): the value at +52
    int readRingState();                                               // (5, 10): the value at +52

private:
    // Sends a block to the selected handle; true when the driver completed it with success.
    bool send (plektra::device::CommandBlock& block);

    std::shared_ptr<plektra::device::DeviceIo> io;
    Handle handles[maxDevices] {};
    int deviceCount = 0;
    // The stream worker hands periods back while the program's thread sends its own commands.
    std::atomic<int> currentIndex { 0 };
    int osCode = 0;
    std::atomic<bool> lastOk { false };
};
