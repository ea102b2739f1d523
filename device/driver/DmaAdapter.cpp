#include "device/driver/DmaAdapter.h"

#include <atomic>
#include <cstdlib>

namespace plektra::driver
{
namespace
{
std::atomic<void*> slot { nullptr };

void* takeMemory (std::size_t bytes)
{
    // Zeroed, as non-paged pool handed to a driver is not; nothing may rely on either.
    return std::calloc (bytes == 0 ? 1 : bytes, 1);
}

void putAdapter (DmaAdapter*) {}

void* allocateCommonBuffer (DmaAdapter*, std::uint32_t length, std::uint64_t* logicalAddress, bool)
{
    void* buffer = takeMemory (length);
    if (logicalAddress != nullptr)
        *logicalAddress = 0;
    slot = buffer;
    return buffer;
}

void freeCommonBuffer (DmaAdapter*, std::uint32_t, std::uint64_t, void* virtualAddress, bool)
{
    // The slot is cleared only if it still holds this buffer; a newer one stays recorded. The
    // comparison works on a copy, because a failed exchange overwrites it with the slot's value,
    // and the caller's address is the one to free.
    void* expected = virtualAddress;
    slot.compare_exchange_strong (expected, nullptr);
    std::free (virtualAddress);
}

wdm::NTSTATUS allocateAdapterChannel (DmaAdapter*, void* device, std::uint32_t mapRegisters, DmaExecutionRoutine routine, void* context)
{
    // Each map register stands for 4096 bytes, so 4 give 16384. The count is widened first, since
    // 0x100000 * 4096 would wrap to 0 in 32 bits.
    void* buffer = takeMemory (static_cast<std::size_t> (mapRegisters) * 4096);
    slot = buffer;
    // The routine runs before this call returns and gets the buffer as its map register base, with
    // a null request. The slot is already set, so the routine can find the buffer through
    // lastBuffer.
    if (routine != nullptr)
        routine (device, nullptr, buffer, context);
    return wdm::STATUS_SUCCESS;
}

bool flushAdapterBuffers (DmaAdapter*, void*, void*, void*, std::uint32_t, bool) { return true; }

void freeAdapterChannel (DmaAdapter*)
{
    // Emptying the slot and taking its buffer is one atomic step, so a repeated call frees null,
    // which does nothing.
    std::free (slot.exchange (nullptr));
}

void freeMapRegisters (DmaAdapter*, void*, std::uint32_t) {}
std::uint64_t mapTransfer (DmaAdapter*, void*, void*, void*, std::uint32_t*, bool) { return 0; }
std::uint32_t getDmaAlignment (DmaAdapter*) { return 0; }
std::uint32_t readDmaCounter (DmaAdapter*) { return 0; }
wdm::NTSTATUS getScatterGatherList (DmaAdapter*, void*, void*, void*, std::uint32_t, void*, void*, bool) { return 0; }
void putScatterGatherList (DmaAdapter*, void*, bool) {}
wdm::NTSTATUS calculateScatterGatherList (DmaAdapter*, void*, void*, std::uint32_t, std::uint32_t*, std::uint32_t*) { return 0; }
wdm::NTSTATUS buildScatterGatherList (DmaAdapter*, void*, void*, void*, std::uint32_t, void*, void*, bool, void*, std::uint32_t) { return 0; }
wdm::NTSTATUS buildMdlFromScatterGatherList (DmaAdapter*, void*, void*, void**) { return 0; }

// Filled by position, so the entries must stay in the order of the fields in DmaOperations.
const DmaOperations dmaOperations {
    sizeof (DmaOperations), 0, putAdapter, allocateCommonBuffer, freeCommonBuffer, allocateAdapterChannel, flushAdapterBuffers,
    freeAdapterChannel, freeMapRegisters, mapTransfer, getDmaAlignment, readDmaCounter, getScatterGatherList, putScatterGatherList,
    calculateScatterGatherList, buildScatterGatherList, buildMdlFromScatterGatherList,
};
} // namespace

DmaAdapter& DmaAdapter::shared()
{
    static DmaAdapter adapter { 1, sizeof (DmaAdapter), 0, &dmaOperations };
    return adapter;
}

void* DmaAdapter::lastBuffer()
{
    return slot.load();
}
} // namespace plektra::driver
