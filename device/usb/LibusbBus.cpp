/*
 * Turns libusb's arrival and removal events into LibusbDevice objects and reports them to a
 * listener. An event goes from note() through a queue to processEvents(), which the constructor
 * runs once itself and the plug thread runs from then on; arrive() and leave() then update the
 * list of present devices. The queue, the list and the processing each have their own lock, and
 * the listener is called with the queue and the list unlocked. Shutdown joins the plug thread
 * first, then the event thread, and closes the context last.
 */
#include "device/usb/LibusbBus.h"

#include "device/common/RealtimeThread.h"
#include "device/usb/LibusbDevice.h"

#include <algorithm>

namespace plektra::usb
{
namespace
{
// Completions are the interface's periods: the event thread runs with the bus clock's priority.
constexpr int eventPriorityBelowMaximum = device::busClockBelowMaximum;
} // namespace

LibusbBus::LibusbBus (const LibusbApi& a, std::uint16_t v, std::uint16_t p) : api (a), vendor (v), product (p)
{
    // A failed set-up leaves the context null: no thread starts, and the destructor has nothing to
    // undo.
    if (api.init (&context) < 0)
    {
        context = nullptr;
        return;
    }
    hasHotplug = api.hasCapability (LIBUSB_CAP_HAS_HOTPLUG) != 0;
    if (hasHotplug)
    {
        // With ENUMERATE, the interfaces already plugged in are reported here, before it returns.
        const int e = api.hotplugRegister (context, LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT,
                                           LIBUSB_HOTPLUG_ENUMERATE, vendor, product, LIBUSB_HOTPLUG_MATCH_ANY, &LibusbBus::hotplug,
                                           this, &hotplugHandle);
        hasHotplug = e == LIBUSB_SUCCESS;
    }
    if (! hasHotplug)
    {
        // Also taken when the registration above failed. On an error n is negative and the loop
        // does not run; note() takes its own reference, so the list can drop its references when
        // it is freed.
        libusb_device** list = nullptr;
        const auto n = api.getDeviceList (context, &list);
        for (ssize_t i = 0; i < n; ++i)
        {
            libusb_device_descriptor d {};
            if (api.getDeviceDescriptor (list[i], &d) == 0 && d.idVendor == vendor && d.idProduct == product)
                note (list[i], true);
        }
        if (list != nullptr)
            api.freeDeviceList (list, 1);
    }
    // Runs on the constructing thread, so devices() already holds the interfaces that could be
    // opened when the constructor returns.
    processEvents();
    // Must be set before the threads start, as both loops end once they read false.
    running = true;
    eventThread = std::thread ([this] { eventLoop(); });
    device::raiseToRealtime (eventThread, eventPriorityBelowMaximum);
    plugThread = std::thread ([this] { plugLoop(); });
}

LibusbBus::~LibusbBus()
{
    if (context == nullptr)
        return;
    if (hasHotplug)
        api.hotplugDeregister (context, hotplugHandle);
    {
        // Changed under the queue's lock, so that the plug thread cannot test the flag, miss the
        // notification and then sleep for good.
        std::lock_guard g (eventLock);
        running = false;
        eventsNoted.notify_all();
    }
    if (plugThread.joinable())
        plugThread.join();
    // The devices go before the event thread stops: their last transfers come back through it.
    {
        std::lock_guard g (lock);
        present.clear();
    }
    api.interruptEventHandler (context);
    if (eventThread.joinable())
        eventThread.join();
    {
        std::lock_guard g (eventLock);
        for (auto& e : events)
            api.unrefDevice (e.device);
        events.clear();
    }
    {
        std::lock_guard g (lock);
        present.clear();
    }
    api.exit (context);
}

int LIBUSB_CALL LibusbBus::hotplug (libusb_context*, libusb_device* device, libusb_hotplug_event event, void* user)
{
    static_cast<LibusbBus*> (user)->note (device, event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED);
    return 0;   // stay registered
}

void LibusbBus::note (libusb_device* device, bool arrived)
{
    std::lock_guard g (eventLock);
    // The reference keeps the device valid while it is queued; processEvents() drops it once the
    // event is handled.
    events.push_back ({ api.refDevice (device), arrived });
    eventsNoted.notify_all();
}

void LibusbBus::eventLoop()
{
    while (running.load())
    {
        // Blocks until libusb has something to do (a completion, a hot-plug event) or the bus is
        // closed: no wake-ups while nothing happens.
        timeval wait { 1, 0 };
        api.handleEvents (context, &wait, nullptr);
        if (hasBatchHook.load (std::memory_order_acquire))
            batchHook();
    }
}

void LibusbBus::setBatchHook (std::function<void()> hook)
{
    // A later hook is ignored: the event thread may be running the first one, so batchHook is
    // written only before the flag is published.
    if (hasBatchHook.load())
        return;
    batchHook = std::move (hook);
    hasBatchHook.store (true, std::memory_order_release);
}

void LibusbBus::plugLoop()
{
    for (;;)
    {
        {
            std::unique_lock g (eventLock);
            eventsNoted.wait (g, [this] { return ! events.empty() || ! running.load(); });
            if (! running.load())
                return;
        }
        processEvents();
    }
}

void LibusbBus::processEvents()
{
    std::lock_guard p (processLock);
    std::vector<Event> taken;
    {
        std::lock_guard g (eventLock);
        // Taking the whole queue in one swap leaves its lock free while devices are opened, so
        // note() is not held up on the event thread.
        taken.swap (events);
    }
    for (auto& e : taken)
    {
        if (e.arrived)
            arrive (e.device);
        else
            leave (e.device);
        api.unrefDevice (e.device);
    }
}

void LibusbBus::arrive (libusb_device* device)
{
    {
        std::lock_guard g (lock);
        if (std::any_of (present.begin(), present.end(), [device] (auto& d) { return d->device() == device; }))
            return;
    }
    libusb_device_handle* handle = nullptr;
    if (api.open (device, &handle) < 0 || handle == nullptr)
        return;   // not ours to use (permissions), or already gone
    auto d = std::make_shared<LibusbDevice> (api, device, handle, vendor, product);
    Listener l;
    {
        std::lock_guard g (lock);
        present.push_back (d);
        // Copied under the lock but called after it, so a listener may call devices(), which takes
        // the same lock.
        l = listener;
    }
    if (l.arrived)
        l.arrived (d);
}

void LibusbBus::leave (libusb_device* device)
{
    std::shared_ptr<LibusbDevice> d;
    Listener l;
    {
        std::lock_guard g (lock);
        auto it = std::find_if (present.begin(), present.end(), [device] (auto& x) { return x->device() == device; });
        if (it == present.end())
            return;
        d = *it;
        present.erase (it);
        l = listener;
    }
    // The device is off the list and refuses new transfers before the listener hears of its
    // removal.
    d->unplug();
    if (l.removed)
        l.removed (d);
}

void LibusbBus::setListener (Listener l)
{
    std::vector<std::shared_ptr<LibusbDevice>> now;
    {
        // Both steps share one lock: a device arriving meanwhile is either in `now` or reported by
        // arrive() with the new listener, never both.
        std::lock_guard g (lock);
        listener = std::move (l);
        now = present;
    }
    for (auto& d : now)
        if (listener.arrived)
            listener.arrived (d);
}

std::vector<std::shared_ptr<LibusbDevice>> LibusbBus::devices() const
{
    std::lock_guard g (lock);
    return present;
}
} // namespace plektra::usb
