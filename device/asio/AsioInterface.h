/*
 * Sets the binary contract between an ASIO host and the driver: result codes, plain records and
 * abstract classes whose slot order both sides must share. A host gets a class factory from the
 * library's entry point, creates the driver object through it and then calls the IASIO slots.
 * Calls in the other direction go through the ASIOCallbacks table handed to createBuffers.
 * Reordering a virtual method or changing a field's width breaks hosts that were built separately.
 */
#pragma once

#include <cstdint>
#include <cstring>

// The ASIO driver interface as hosts reach it, declared from what our driver and our test host use:
// a COM-style in-process object (class factory, IUnknown) whose IASIO slots follow IUnknown's three.
// Windows' `long` is 32 bits wide: every ASIO integer here is a std::int32_t so that the records keep
// their layout on this platform.
namespace plektra::asio
{
using HRESULT = std::int32_t;
using ULONG = std::uint32_t;
using ASIOBool = std::int32_t;
using ASIOError = std::int32_t;
using ASIOSampleRate = double;
using ASIOSampleType = std::int32_t;

constexpr HRESULT S_OK = 0;
// Not negative, so it counts as a success code; a test for failure has to look at the sign and not
// compare with S_OK.
constexpr HRESULT S_FALSE = 1;
// The constant exceeds the range of a signed 32-bit integer, and the cast makes it the negative
// value that marks a failure.
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT> (0x80004002);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT> (0x8007000E);
constexpr HRESULT E_POINTER = static_cast<HRESULT> (0x80004003);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT> (0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT> (0x80040111);

struct GUID
{
    std::uint32_t data1;
    std::uint16_t data2, data3;
    std::uint8_t data4[8];
    // Comparing raw bytes works because the fields take 4 + 2 + 2 + 8 = 16 bytes and leave no
    // padding between them.
    bool operator== (const GUID& o) const noexcept { return std::memcmp (this, &o, sizeof o) == 0; }
};
using IID = GUID;
using CLSID = GUID;

constexpr GUID IID_IUnknown { 0x00000000, 0x0000, 0x0000, { 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46 } };
constexpr GUID IID_IClassFactory { 0x00000001, 0x0000, 0x0000, { 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46 } };
// The driver's class; hosts also ask the object for it as an interface to get IASIO.
constexpr GUID CLSID_PlektraAsio { 0x1F390745, 0xC530, 0x4EEC, { 0x91, 0x97, 0x73, 0x75, 0xB0, 0x60, 0x79, 0xDB } };

class IUnknown
{
public:
    virtual HRESULT QueryInterface (const IID& iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    // Protected, so nobody can delete an object through the interface and its life ends through
    // Release. It is also not virtual, which keeps a destructor out of the slot table.
    ~IUnknown() = default;
};

class IClassFactory : public IUnknown
{
public:
    // A non-null outer is the aggregating object, to which the new object forwards its IUnknown
    // calls.
    virtual HRESULT CreateInstance (IUnknown* outer, const IID& iid, void** object) = 0;
    virtual HRESULT LockServer (std::int32_t lock) = 0;

protected:
    ~IClassFactory() = default;
};

// Results.
constexpr ASIOError ASE_OK = 0;
// A second success value, returned by future(). A caller that accepts only 0 would take it for an
// error.
constexpr ASIOError ASE_SUCCESS = 0x3F4847A0;
constexpr ASIOError ASE_NotPresent = -1000;
constexpr ASIOError ASE_HWMalfunction = -999;
constexpr ASIOError ASE_InvalidParameter = -998;
constexpr ASIOError ASE_InvalidMode = -997;
constexpr ASIOError ASE_SPNotAdvancing = -996;
constexpr ASIOError ASE_NoClock = -995;
constexpr ASIOError ASE_NoMemory = -994;
constexpr ASIOBool ASIOFalse = 0;
constexpr ASIOBool ASIOTrue = 1;

// 32-bit integers with the least significant byte first; createBuffers sizes each half with the
// matching four bytes per sample.
constexpr ASIOSampleType ASIOSTInt32LSB = 18;

// asioMessage selectors.
constexpr std::int32_t kAsioSelectorSupported = 1;
constexpr std::int32_t kAsioEngineVersion = 2;
constexpr std::int32_t kAsioResetRequest = 3;
// An answer of 1 makes the driver call bufferSwitchTimeInfo in place of bufferSwitch.
constexpr std::int32_t kAsioSupportsTimeInfo = 7;

// future() selectors the driver accepts without effect.
constexpr std::int32_t kAsioEnableTimeCodeRead = 1;
// The values 1, 2 and 3 also occur among the asioMessage selectors, so a number has a meaning only
// together with the call it is passed to.
constexpr std::int32_t kAsioDisableTimeCodeRead = 2;
constexpr std::int32_t kAsioSetInputMonitor = 3;

// A 64-bit count with the high word first: hi 1 and lo 0 mean 4,294,967,296. On a little-endian
// machine the pair cannot be read as one 64-bit integer, because the halves would be swapped.
struct ASIOSamples
{
    std::uint32_t hi, lo;
};
// Nanoseconds, split in the same way as ASIOSamples.
struct ASIOTimeStamp
{
    std::uint32_t hi, lo;
};

struct ASIOClockSource
{
    std::int32_t index;
    std::int32_t associatedChannel;
    std::int32_t associatedGroup;
    ASIOBool isCurrentSource;
    char name[32];
};

// The host fills in channel and isInput before the call, and the driver answers in the other
// fields.
struct ASIOChannelInfo
{
    std::int32_t channel;
    ASIOBool isInput;
    ASIOBool isActive;
    std::int32_t channelGroup;
    ASIOSampleType type;
    char name[32];
};

// The host names the direction and channel, and createBuffers writes the two addresses. The index
// into buffers is the half number later passed to the switch callback.
struct ASIOBufferInfo
{
    ASIOBool isInput;
    std::int32_t channelNum;
    void* buffers[2];
};

// Time-info flags.
constexpr std::uint32_t kSystemTimeValid = 1;
constexpr std::uint32_t kSamplePositionValid = 2;
constexpr std::uint32_t kSampleRateValid = 4;
// The flags are combined by OR: an ordinary switch carries 1 + 2 + 4 = 7, and the first one after
// a rate change carries 0x17.
constexpr std::uint32_t kSampleRateChanged = 0x10;

struct AsioTimeInfo
{
    double speed;
    ASIOTimeStamp systemTime;
    ASIOSamples samplePosition;
    ASIOSampleRate sampleRate;
    std::uint32_t flags;
    char reserved[12];
};

struct ASIOTimeCode
{
    double speed;
    ASIOSamples timeCodeSamples;
    std::uint32_t flags;
    char future[64];
};

struct ASIOTime
{
    std::int32_t reserved[4];
    AsioTimeInfo timeInfo;
    ASIOTimeCode timeCode;
};

// Belongs to the host. The driver keeps the pointer and not a copy, so the table has to stay alive
// while switches can occur. The driver tests an entry for null before it calls it.
struct ASIOCallbacks
{
    // Called on the driver's worker thread, with 0 or 1 for the half that is the host's turn to
    // process.
    void (*bufferSwitch) (std::int32_t doubleBufferIndex, ASIOBool directProcess);
    void (*sampleRateDidChange) (ASIOSampleRate rate);
    std::int32_t (*asioMessage) (std::int32_t selector, std::int32_t value, void* message, double* opt);
    // The record belongs to the driver and is reused at every switch; the driver does not use the
    // returned pointer.
    ASIOTime* (*bufferSwitchTimeInfo) (ASIOTime* params, std::int32_t doubleBufferIndex, ASIOBool directProcess);
};

// The driver object's operations, in slot order after IUnknown's.
class IASIO : public IUnknown
{
public:
    // Answers with ASIOTrue or ASIOFalse, so here 0 means failure, the reverse of the ASIOError
    // calls.
    virtual ASIOBool init (void* sysHandle) = 0;
    virtual void getDriverName (char* name) = 0;
    virtual std::int32_t getDriverVersion() = 0;
    virtual void getErrorMessage (char* text) = 0;
    virtual ASIOError start() = 0;
    virtual ASIOError stop() = 0;
    virtual ASIOError getChannels (std::int32_t* inputs, std::int32_t* outputs) = 0;
    virtual ASIOError getLatencies (std::int32_t* input, std::int32_t* output) = 0;
    virtual ASIOError getBufferSize (std::int32_t* minimum, std::int32_t* maximum, std::int32_t* preferred, std::int32_t* granularity) = 0;
    virtual ASIOError canSampleRate (ASIOSampleRate rate) = 0;
    virtual ASIOError getSampleRate (ASIOSampleRate* rate) = 0;
    virtual ASIOError setSampleRate (ASIOSampleRate rate) = 0;
    virtual ASIOError getClockSources (ASIOClockSource* clocks, std::int32_t* count) = 0;
    virtual ASIOError setClockSource (std::int32_t index) = 0;
    virtual ASIOError getSamplePosition (ASIOSamples* samples, ASIOTimeStamp* stamp) = 0;
    virtual ASIOError getChannelInfo (ASIOChannelInfo* info) = 0;
    // Channel numbers are checked against the totals that getChannels stores, so that call has to
    // come first.
    virtual ASIOError createBuffers (ASIOBufferInfo* infos, std::int32_t count, std::int32_t bufferSize, ASIOCallbacks* callbacks) = 0;
    virtual ASIOError disposeBuffers() = 0;
    virtual ASIOError controlPanel() = 0;
    virtual ASIOError future (std::int32_t selector, void* option) = 0;
    // ASE_NotPresent tells the host that the driver makes no use of this signal.
    virtual ASIOError outputReady() = 0;

protected:
    ~IASIO() = default;
};

// The library's two entry points, looked up by name in the loaded library.
using DllGetClassObjectFunction = HRESULT (*) (const CLSID& clsid, const IID& iid, void** object);
using DllCanUnloadNowFunction = HRESULT (*)();
} // namespace plektra::asio
