#pragma once

#include "platform/wdm/NtStatus.h"

#include <cstddef>
#include <cstdint>

// The DMA adapter the child device's bus interface hands out. The interface moves no data by DMA:
// a kernel-mode audio driver that asks for an adapter gets ordinary memory through it. One adapter
// serves every device of the driver; its slot holds the buffer it handed out last.
namespace plektra::driver
{
struct DmaAdapter;

using DmaExecutionRoutine = wdm::NTSTATUS (*) (void* device, void* currentRequest, void* mapRegisterBase, void* context);

// The operations table, in the platform's order; `size` is the table's size in bytes.
struct DmaOperations
{
    std::uint32_t size;
    std::uint32_t pad;
    void (*putAdapter) (DmaAdapter* adapter);
    void* (*allocateCommonBuffer) (DmaAdapter* adapter, std::uint32_t length, std::uint64_t* logicalAddress, bool cacheEnabled);
    void (*freeCommonBuffer) (DmaAdapter* adapter, std::uint32_t length, std::uint64_t logicalAddress, void* virtualAddress,
                              bool cacheEnabled);
    wdm::NTSTATUS (*allocateAdapterChannel) (DmaAdapter* adapter, void* device, std::uint32_t mapRegisters,
                                             DmaExecutionRoutine routine, void* context);
    bool (*flushAdapterBuffers) (DmaAdapter* adapter, void* mdl, void* mapRegisterBase, void* currentVa, std::uint32_t length,
                                 bool writeToDevice);
    void (*freeAdapterChannel) (DmaAdapter* adapter);
    void (*freeMapRegisters) (DmaAdapter* adapter, void* mapRegisterBase, std::uint32_t count);
    std::uint64_t (*mapTransfer) (DmaAdapter* adapter, void* mdl, void* mapRegisterBase, void* currentVa, std::uint32_t* length,
                                  bool writeToDevice);
    std::uint32_t (*getDmaAlignment) (DmaAdapter* adapter);
    std::uint32_t (*readDmaCounter) (DmaAdapter* adapter);
    wdm::NTSTATUS (*getScatterGatherList) (DmaAdapter* adapter, void* device, void* mdl, void* currentVa, std::uint32_t length,
                                           void* executionRoutine, void* context, bool writeToDevice);
    void (*putScatterGatherList) (DmaAdapter* adapter, void* list, bool writeToDevice);
    wdm::NTSTATUS (*calculateScatterGatherList) (DmaAdapter* adapter, void* mdl, void* currentVa, std::uint32_t length,
                                                 std::uint32_t* listSize, std::uint32_t* mapRegisters);
    wdm::NTSTATUS (*buildScatterGatherList) (DmaAdapter* adapter, void* device, void* mdl, void* currentVa, std::uint32_t length,
                                             void* executionRoutine, void* context, bool writeToDevice, void* buffer,
                                             std::uint32_t bufferLength);
    wdm::NTSTATUS (*buildMdlFromScatterGatherList) (DmaAdapter* adapter, void* list, void* originalMdl, void** targetMdl);
};
static_assert (sizeof (DmaOperations) == 128);

// The adapter record: version 1, its own size, the operations.
struct DmaAdapter
{
    std::uint16_t version;
    std::uint16_t size;
    std::uint32_t pad;
    const DmaOperations* operations;

    // The one adapter of the driver.
    static DmaAdapter& shared();
    // The buffer it handed out last, or null.
    static void* lastBuffer();
};
static_assert (sizeof (DmaAdapter) == 16);
} // namespace plektra::driver
