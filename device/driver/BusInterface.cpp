/*
 * Fills a caller's bus interface record so that the operations not offered stay null, reference
 * counting does nothing and every adapter request gets the driver's one shared adapter.
 */
#include "device/driver/BusInterface.h"

namespace plektra::driver
{
namespace
{
void noReference (void*) {}

DmaAdapter* sharedAdapter (void*, const void*, std::uint32_t*)
{
    return &DmaAdapter::shared();
}
} // namespace

void BusInterfaceRecord::fill (BusInterfaceRecord& record, void* context)
{
    record = {};
    record.size = sizeof (BusInterfaceRecord);
    record.version = 1;
    record.context = context;
    record.reference = noReference;
    record.dereference = noReference;
    record.getDmaAdapter = sharedAdapter;
}
} // namespace plektra::driver
