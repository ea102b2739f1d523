/*
 * Wraps an event that DeviceIo keeps under a number: the constructor creates it, each operation
 * looks it up by its handle and the destructor closes it. When the lookup fails, set() and reset()
 * do nothing.
 */
#include "device/api/nivoEvent.h"

#include "device/common/DeviceIo.h"

using plektra::device::DeviceIo;

nivoEvent::nivoEvent() : handle (DeviceIo::createEvent (false, false)) {}

nivoEvent::~nivoEvent()
{
    if (handle != 0)
        DeviceIo::closeEvent (handle);
}

void nivoEvent::set()
{
    if (auto e = DeviceIo::event (handle))
        e->set();
}

void nivoEvent::reset()
{
    if (auto e = DeviceIo::event (handle))
        e->reset();
}

int nivoEvent::wait (int milliseconds)
{
    auto e = DeviceIo::event (handle);
    if (e == nullptr)
        return -1;
    return e->wait (milliseconds);
}

std::uint64_t nivoEvent::getHandle() { return handle; }
