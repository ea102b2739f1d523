#pragma once

#include "device/driver/DmaAdapter.h"

#include <cstdint>

// The standard bus interface the child device offers beside the kernel client interface: its one
// live operation hands out the driver's DMA adapter.
namespace plektra::driver
{
constexpr const char* busInterfaceStandardGuid = "{496B8280-6F25-11D0-BEAF-08002BE2092F}";

struct BusInterfaceRecord
{
    std::uint16_t size;       // +0 64
    std::uint16_t version;    // +2 1
    std::uint32_t pad;
    void* context;            // +8 the child device
    void (*reference) (void* context);      // +16 nothing to count
    void (*dereference) (void* context);    // +24
    void* translateBusAddress;              // +32 not offered
    DmaAdapter* (*getDmaAdapter) (void* context, const void* description, std::uint32_t* mapRegisters); // +40
    void* setBusData;                       // +48 not offered
    void* getBusData;                       // +56 not offered

    // Fills the record for the child device `context`.
    static void fill (BusInterfaceRecord& record, void* context);
};
static_assert (sizeof (BusInterfaceRecord) == 64);
} // namespace plektra::driver
