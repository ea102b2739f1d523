/*
 * Gives the bus's functions that have an input report paths built from each object's address, and
 * hands out numbered handles to them. A handle maps to a weak pointer, so keeping it open does not
 * keep the function alive. Calls on an open handle, except close, resolve it through functionOf
 * first, which fails once the function is off the bus. The lock guards the handle table alone and
 * is released before the function is called.
 */
#include "device/usb/SimulatedHid.h"

#include <chrono>
#include <thread>

namespace plektra::usb
{
SimulatedHid::SimulatedHid (SimulatedBus& b) : bus (b) {}

std::vector<std::string> SimulatedHid::devices()
{
    std::vector<std::string> out;
    const auto fns = bus.functions();
    for (std::size_t i = 0; i < fns.size(); ++i)
        if (fns[i]->hidInputReportLength() > 0)
            out.push_back ("simhid:" + std::to_string (reinterpret_cast<std::uintptr_t> (fns[i].get())));
    return out;
}

SimulatedHid::Handle SimulatedHid::open (const std::string& path)
{
    for (auto& f : bus.functions())
        if (path == "simhid:" + std::to_string (reinterpret_cast<std::uintptr_t> (f.get())))
        {
            std::lock_guard g (lock);
            handles[next] = f;
            return next++;
        }
    // Handles count up from 1 and a closed number is not given out again, so 0 stands for a path
    // that matched nothing.
    return 0;
}

void SimulatedHid::close (Handle h)
{
    std::lock_guard g (lock);
    handles.erase (h);
}

std::shared_ptr<SimulatedFunction> SimulatedHid::functionOf (Handle h)
{
    std::shared_ptr<SimulatedFunction> f;
    {
        std::lock_guard g (lock);
        auto it = handles.find (h);
        if (it == handles.end())
            return nullptr;
        f = it->second.lock();
    }
    if (f == nullptr)
        return nullptr;
    // A function that has been unplugged is gone even while someone still holds it.
    for (auto& present : bus.functions())
        if (present == f)
            return f;
    return nullptr;
}

bool SimulatedHid::attributes (Handle h, Attributes& out)
{
    auto f = functionOf (h);
    if (f == nullptr)
        return false;
    const auto d = f->deviceDescriptor();
    // The ids and the version are little-endian pairs at offsets 8 to 13, hence the 14 bytes: 0x34
    // followed by 0x12 reads as 0x1234.
    if (d.size() < 14)
        return false;
    out.vendorId = static_cast<std::uint16_t> (d[8] | (d[9] << 8));
    out.productId = static_cast<std::uint16_t> (d[10] | (d[11] << 8));
    out.version = static_cast<std::uint16_t> (d[12] | (d[13] << 8));
    return true;
}

bool SimulatedHid::caps (Handle h, Caps& out)
{
    auto f = functionOf (h);
    if (f == nullptr)
        return false;
    out.inputReportLength = f->hidInputReportLength();
    out.outputReportLength = f->hidOutputReportLength();
    return true;
}

int SimulatedHid::writeReport (Handle h, const std::uint8_t* report, int length)
{
    auto f = functionOf (h);
    if (f == nullptr || ! f->hidWrite (report, length))
        return -1;
    return length;
}

int SimulatedHid::readReport (Handle h, std::uint8_t* buffer, int capacity, int timeoutMs)
{
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds (timeoutMs);
    for (;;)
    {
        // Resolving the handle on each turn lets an unplug or a close end the wait with -1. The
        // deadline is checked after the read, so a timeout of 0 still tries once.
        auto f = functionOf (h);
        if (f == nullptr)
            return -1;
        if (int n = f->hidRead (buffer, capacity); n > 0)
            return n;
        if (clock::now() >= deadline)
            return 0;
        // The firmware answers from the host's own write, so a reply is normally there at once;
        // this only waits out a function that answers late.
        std::this_thread::sleep_for (std::chrono::microseconds (250));
    }
}
} // namespace plektra::usb
