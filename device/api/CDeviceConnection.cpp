/*
 * Turns driver operations into 128-byte command blocks and sends them to one selected handle from
 * a table of up to eight. Connecting opens the driver's interfaces and keeps those whose identity
 * reply matches; selectDevice must follow, because the search leaves the index one past the last
 * kept device. The commands differ in group, number and field offsets and meet in send, which
 * records the outcome for lastSucceeded. Blocks are local to a call, so calls share the table, the
 * index and that outcome, and with two threads sending, the outcome may be the other thread's.
 */
#include "device/api/CDeviceConnection.h"

#include "device/common/DeviceProtocol.h"

using plektra::device::CommandBlock;
using plektra::device::DeviceIo;

namespace
{
std::uint64_t addressOf (const void* p) { return reinterpret_cast<std::uint64_t> (p); }
} // namespace

CDeviceConnection::CDeviceConnection() : io (DeviceIo::current()) {}

CDeviceConnection::CDeviceConnection (std::shared_ptr<DeviceIo> channel) : io (std::move (channel)) {}

// Walks the whole table by slot instead of through selectDevice, so it does not depend on the
// index or the count. Slots that were already closed hold 0 and are not closed twice.
CDeviceConnection::~CDeviceConnection()
{
    // An owner that forgot to close leaves no handle behind.
    for (int i = 0; i < maxDevices; ++i)
        if (handles[i] != 0)
            io->close (handles[i]);
}

int CDeviceConnection::connectDriver()
{
    // A second call keeps the open handles and reports the known count. After a search that found
    // nothing the count is 0, so the next call searches again.
    if (deviceCount != 0)
        return deviceCount;
    // Sets osCode back to 0, so a code given through setOsCode before the first connect is lost;
    // it has to be set afterwards.
    probeOsVersion();
    deviceCount = openDriverDevices (plektra::device::interfaceClassGuid, static_cast<int> (plektra::device::identitySignatureLow),
                                     static_cast<int> (plektra::device::identitySignatureHigh));
    return deviceCount;
}

int CDeviceConnection::openDriverDevices (const char* interfaceClass, int low, int high)
{
    deviceCount = 0;
    currentIndex = 0;
    for (const auto& path : io->interfaces (interfaceClass))
    {
        // The table has eight slots: further interfaces are not opened at all.
        if (deviceCount >= maxDevices)
            break;
        const auto h = io->open (path);
        if (h == 0)
            continue;
        // The handle must be in the table and selected before identifyDevice runs, because send
        // takes its target from there. A candidate that fails is closed and its slot reused by the
        // next one, so the kept handles stay contiguous from slot 0.
        handles[deviceCount] = h;
        currentIndex = deviceCount;
        if (identifyDevice (low, high))
        {
            ++deviceCount;
            // After the last match this points past the kept devices: with three found it is 3, an
            // empty slot, and send refuses until selectDevice has run.
            currentIndex = deviceCount;
        }
        else
        {
            io->close (h);
            handles[deviceCount] = 0;
        }
    }
    return deviceCount;
}

void CDeviceConnection::selectDevice (int i)
{
    // An index outside the known devices falls back to device 0 and is not reported. With two
    // devices, selecting 2 gives 2 < 3 and so device 0.
    if (deviceCount < i + 1 || i < 0)
        i = 0;
    // From code 102 on the order is mirrored: with three devices, index 0 selects slot 2 and index
    // 2 selects slot 0. With no devices the mirrored result is -1, which send rejects.
    currentIndex = osCode > 101 ? deviceCount - i - 1 : i;
}

void CDeviceConnection::closeDriverDevices()
{
    for (int i = 0; i < deviceCount; ++i)
    {
        selectDevice (i);
        if (handles[currentIndex] != 0)
            io->close (handles[currentIndex]);
        handles[currentIndex] = 0;
    }
}

void CDeviceConnection::probeOsVersion()
{
    // None of the systems that number the driver's interfaces from the end exists here.
    osCode = 0;
}

bool CDeviceConnection::send (CommandBlock& b)
{
    // Cleared first, so that a request refused for lack of a handle does not leave the success of
    // an earlier one standing.
    lastOk = false;
    if (currentIndex < 0 || currentIndex >= maxDevices || handles[currentIndex] == 0)
        return false;
    std::uint32_t information = 0;
    // The same 128 bytes serve as request and reply, which is why callers read their results from
    // the block they filled.
    const auto status = io->control (handles[currentIndex], plektra::device::controlCode, b.bytes, 128, 128, &information);
    // The top bit of the status marks warnings and errors: 0xC0000001 counts as failure, while
    // 0x00000103 has the bit clear and counts as success.
    lastOk = (status & 0x80000000u) == 0;
    return lastOk;
}

bool CDeviceConnection::identifyDevice (int low, int high)
{
    auto b = CommandBlock::make (1, 1);
    // Both words start at 255, so a request that completes without the driver filling them does
    // not pass for a match with a different signature.
    b.setU32 (12, 255);
    b.setU32 (16, 255);
    return send (b) && b.u32 (12) == static_cast<std::uint32_t> (low) && b.u32 (16) == static_cast<std::uint32_t> (high);
}

bool CDeviceConnection::readDriverVersion (unsigned long* major, unsigned long* minor)
{
    auto b = CommandBlock::make (1, 7);
    b.setU32 (12, 255);
    b.setU32 (16, 255);
    // On failure the caller's variables keep their old values; on success a null pointer just
    // skips that half of the version.
    if (! send (b))
        return false;
    if (major != nullptr)
        *major = b.u32 (12);
    if (minor != nullptr)
        *minor = b.u32 (16);
    return true;
}

bool CDeviceConnection::readSettingsBlock (void* block)
{
    auto b = CommandBlock::make (3, 1);
    // Just the address travels in the block, with no length, so the caller must supply memory of
    // the size the driver expects and keep it valid during the call.
    b.setU64 (16, addressOf (block));
    return send (b);
}

bool CDeviceConnection::writeSettingsBlock (void* block)
{
    auto b = CommandBlock::make (3, 2);
    b.setU64 (16, addressOf (block));
    return send (b);
}

bool CDeviceConnection::mapStatusArea (int map, std::uint64_t* token, void** area)
{
    auto b = CommandBlock::make (3, 3);
    b.setU32 (12, static_cast<std::uint32_t> (map));
    // Carries the pointer's value, not the address of the caller's variable; the answer returns in
    // the same field. Both outputs are written even on failure, so CQsr::open starts with null and
    // judges by the area it gets back.
    b.setU64 (24, addressOf (area != nullptr ? *area : nullptr));
    b.setU64 (32, token != nullptr ? *token : 0);
    const bool ok = send (b);
    if (area != nullptr)
        *area = reinterpret_cast<void*> (b.u64 (24));
    if (token != nullptr)
        *token = b.u64 (32);
    return ok;
}

int CDeviceConnection::readBufferSize()
{
    auto b = CommandBlock::make (3, 5);
    send (b);
    // The result of send is not passed on. A failed request yields the word as it was sent, here
    // 0, and lastSucceeded tells the two cases apart.
    return static_cast<int> (b.u32 (40));
}

bool CDeviceConnection::writeBufferSize (int samples, int refuseWhileRunning)
{
    auto b = CommandBlock::make (3, 4);
    b.setU32 (40, static_cast<std::uint32_t> (samples));
    b.setU32 (44, static_cast<std::uint32_t> (refuseWhileRunning));
    return send (b);
}

bool CDeviceConnection::writeSampleRate (int hz)
{
    auto b = CommandBlock::make (2, 2);
    b.setU32 (32, static_cast<std::uint32_t> (hz));
    return send (b);
}

int CDeviceConnection::queryStreamVersion()
{
    auto b = CommandBlock::make (5, 1);
    send (b);
    return static_cast<int> (b.u32 (12));
}

bool CDeviceConnection::readStreamFormat (int* format)
{
    auto b = CommandBlock::make (5, 2);
    b.setU64 (16, addressOf (format));
    return send (b);
}

bool CDeviceConnection::sendTransferRecord (void* record)
{
    auto b = CommandBlock::make (5, 3);
    b.setU64 (24, addressOf (record));
    return send (b);
}

std::uint64_t CDeviceConnection::setStreamEvent (std::uint64_t event, int start)
{
    auto b = CommandBlock::make (5, 4);
    b.setU64 (32, event);
    b.setU32 (48, static_cast<std::uint32_t> (start));
    send (b);
    // The event goes in and the token comes back in the same word. A failed request therefore
    // returns the event itself, which is not zero, and CQsr::start has to check lastSucceeded as
    // well.
    return b.u64 (32);
}

int CDeviceConnection::readStreamPosition()
{
    auto b = CommandBlock::make (5, 5);
    send (b);
    return static_cast<int> (b.u32 (52));
}

int CDeviceConnection::readSlotIndex()
{
    auto b = CommandBlock::make (5, 8);
    // Failure needs a value of its own because 0 is a valid slot; the stream worker leaves its
    // drain loop on a negative answer.
    if (! send (b))
        return -1;
    return static_cast<int> (b.u32 (52));
}

bool CDeviceConnection::mapSampleBlocks (void** pool, int map)
{
    auto b = CommandBlock::make (5, 7);
    b.setU32 (48, static_cast<std::uint32_t> (map));
    // Unlike mapStatusArea, this passes the address of the caller's pointer, so the pool's address
    // does not come back through the block.
    b.setU64 (72, addressOf (pool));
    return send (b);
}

bool CDeviceConnection::releaseHalf (int slot)
{
    auto b = CommandBlock::make (5, 9);
    b.setU32 (52, static_cast<std::uint32_t> (slot));
    return send (b);
}

int CDeviceConnection::queryBusy()
{
    auto b = CommandBlock::make (2, 9);
    send (b);
    return static_cast<int> (b.u32 (64));
}

bool CDeviceConnection::setPeriodEvent (std::uint64_t event)
{
    auto b = CommandBlock::make (2, 1);
    b.setU64 (16, event);
    return send (b);
}

bool CDeviceConnection::setChannelBuffer (int direction, int channel, int half, void* address)
{
    auto b = CommandBlock::make (2, 3);
    b.setU32 (36, static_cast<std::uint32_t> (direction));
    b.setU32 (40, static_cast<std::uint32_t> (channel));
    b.setU32 (44, static_cast<std::uint32_t> (half));
    b.setU64 (48, addressOf (address));
    b.setU32 (56, 1);
    return send (b);
}

bool CDeviceConnection::mapSharedArea (void** area, int bytes)
{
    auto b = CommandBlock::make (2, 5);
    b.setU32 (68, static_cast<std::uint32_t> (bytes));
    b.setU64 (72, addressOf (area));
    return send (b);
}

int CDeviceConnection::switchChannels (int outputMask, int inputMask, int start)
{
    auto b = CommandBlock::make (2, 7);
    b.setU32 (88, static_cast<std::uint32_t> (outputMask));
    b.setU32 (92, static_cast<std::uint32_t> (inputMask));
    b.setU32 (64, static_cast<std::uint32_t> (start));
    send (b);
    // The start flag and the answer share the word at +64, so after a failed request the caller
    // gets its own start value back.
    return static_cast<int> (b.u32 (64));
}

bool CDeviceConnection::signalOutputReady (int half, int flag)
{
    auto b = CommandBlock::make (2, 10);
    b.setU32 (112, static_cast<std::uint32_t> (half));
    b.setU32 (116, static_cast<std::uint32_t> (flag));
    return send (b);
}

int CDeviceConnection::identityCommand4 (int a1, int a2, int a3, int a4)
{
    auto b = CommandBlock::make (1, 4);
    // The arguments do not follow the order of the offsets, and +28 is left unset because the
    // answer arrives there. In identityCommand5 that word carries the third argument instead.
    b.setU32 (40, static_cast<std::uint32_t> (a1));
    b.setU32 (24, static_cast<std::uint32_t> (a2));
    b.setU32 (32, static_cast<std::uint32_t> (a3));
    b.setU32 (36, static_cast<std::uint32_t> (a4));
    send (b);
    return static_cast<int> (b.u32 (28));
}

bool CDeviceConnection::identityCommand5 (int a1, int a2, int a3, int a4, int a5)
{
    auto b = CommandBlock::make (1, 5);
    b.setU32 (40, static_cast<std::uint32_t> (a1));
    b.setU32 (24, static_cast<std::uint32_t> (a2));
    b.setU32 (28, static_cast<std::uint32_t> (a3));
    b.setU32 (32, static_cast<std::uint32_t> (a4));
    b.setU32 (36, static_cast<std::uint32_t> (a5));
    return send (b);
}

int CDeviceConnection::switchChannelsByMask (int mask, int start)
{
    auto b = CommandBlock::make (2, 4);
    b.setU32 (60, static_cast<std::uint32_t> (mask));
    b.setU32 (64, static_cast<std::uint32_t> (start));
    send (b);
    return static_cast<int> (b.u32 (64));
}

void CDeviceConnection::streamingCommand6 (int a1, std::uint32_t* pair, std::uint32_t* value)
{
    auto b = CommandBlock::make (2, 6);
    b.setU32 (12, static_cast<std::uint32_t> (a1));
    if (pair != nullptr)
    {
        b.setU32 (104, pair[0]);
        b.setU32 (108, pair[1]);
    }
    if (value != nullptr)
        b.setU32 (96, *value);
    send (b);
    // The words are copied back whether or not the request succeeded; after a failure they are the
    // values that went in. A null pointer leaves its fields out in both directions.
    if (pair != nullptr)
    {
        pair[0] = b.u32 (104);
        pair[1] = b.u32 (108);
    }
    if (value != nullptr)
        *value = b.u32 (96);
}

bool CDeviceConnection::switchDeviceStreams (int start)
{
    auto b = CommandBlock::make (2, 8);
    b.setU32 (64, static_cast<std::uint32_t> (start));
    return send (b);
}

int CDeviceConnection::streamingCommand11()
{
    auto b = CommandBlock::make (2, 11);
    send (b);
    return static_cast<int> (b.u32 (64));
}

void CDeviceConnection::mapStatusAreaToken (int map, std::uint32_t* token, std::uint64_t* address)
{
    auto b = CommandBlock::make (3, 3);
    b.setU32 (12, static_cast<std::uint32_t> (map));
    // The same command as mapStatusArea, but just four bytes of the token field are written and
    // read back, so a token wider than 32 bits does not survive this call.
    if (token != nullptr)
        b.setU32 (32, *token);
    if (address != nullptr)
        b.setU64 (24, *address);
    send (b);
    if (token != nullptr)
        *token = b.u32 (32);
    if (address != nullptr)
        *address = b.u64 (24);
}

bool CDeviceConnection::settingsCommand6()
{
    auto b = CommandBlock::make (3, 6);
    return send (b);
}

bool CDeviceConnection::settingsCommand7 (int a1, int a2, int a3, int a4, int a5, int a6)
{
    auto b = CommandBlock::make (3, 7);
    // Six consecutive words: the first argument lands at +48 and the last at +68.
    int offset = 48;
    for (const int a : { a1, a2, a3, a4, a5, a6 })
    {
        b.setU32 (offset, static_cast<std::uint32_t> (a));
        offset += 4;
    }
    return send (b);
}

bool CDeviceConnection::setReinitEvent (std::uint64_t event)
{
    auto b = CommandBlock::make (3, 8);
    b.setU64 (72, event);
    return send (b);
}

bool CDeviceConnection::settingsCommand9()
{
    auto b = CommandBlock::make (3, 9);
    return send (b);
}

bool CDeviceConnection::saveSettingsBlock (void* block)
{
    auto b = CommandBlock::make (3, 10);
    b.setU64 (16, addressOf (block));
    return send (b);
}

int CDeviceConnection::queryAnyChannelRunning()
{
    auto b = CommandBlock::make (3, 11);
    send (b);
    return static_cast<int> (b.u32 (80));
}

int CDeviceConnection::settingsCommand12 (int a1, int a2, int a3)
{
    auto b = CommandBlock::make (3, 12);
    b.setU32 (84, static_cast<std::uint32_t> (a1));
    b.setU32 (88, static_cast<std::uint32_t> (a2));
    b.setU32 (92, static_cast<std::uint32_t> (a3));
    send (b);
    // The answer at +80 lies apart from the arguments at +84 to +92, so a failed request does not
    // return one of them.
    return static_cast<int> (b.u32 (80));
}

int CDeviceConnection::checkPeriod()
{
    auto b = CommandBlock::make (5, 6);
    send (b);
    return static_cast<int> (b.u32 (52));
}

int CDeviceConnection::readRingState()
{
    auto b = CommandBlock::make (5, 10);
    send (b);
    // Failure is not turned into -1 as in readSlotIndex; the word stays 0, and lastSucceeded is
    // needed to tell that from an answer of 0.
    return static_cast<int> (b.u32 (52));
}
