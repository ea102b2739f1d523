/*
 * Merges a simulated bus and an optional libusb bus into one, and decides which devices the
 * listener sees. Real arrivals and removals pass through realArrived() and realRemoved(), which
 * keep the set `reals` and plug the virtual interface into the simulated bus or pull it out. Both
 * buses' events reach the listener under the one recursive lock. Nothing is plugged in until
 * setListener() has been called.
 */
#include "device/virtual/DaemonBus.h"

#include "device/common/DeviceProtocol.h"
#include "device/common/HidAccessCombined.h"
#include "device/common/HidAccessHidraw.h"
#include "device/usb/SimulatedHid.h"

#if PLEKTRA_HAVE_LIBUSB
#include "device/usb/LibusbBus.h"
#endif

namespace plektra::device
{
DaemonBus::DaemonBus (std::shared_ptr<SoundPort> port, const usb::LibusbApi* api, bool virtualOnly, Log l)
    : virtualDevice (std::make_shared<VirtualInterface> (std::move (port))), log (std::move (l))
{
    if (! log)
        log = [] (const std::string&) {};
    auto simulatedHid = std::make_shared<usb::SimulatedHid> (simBus);
    if (virtualOnly)
    {
        // Returns before any libusb or hidraw access is made; `realBus` stays null, which the
        // other methods take as "no real bus".
        hidAccess = simulatedHid;
        virtualAsked = true;
        return;
    }
#if PLEKTRA_HAVE_LIBUSB
    if (api != nullptr)
    {
        realBus = std::make_unique<usb::LibusbBus> (*api, usbVendorId, usbProductId);
        if (! realBus->isValid())
        {
            realBus.reset();
            log ("libusb could not be set up: no real interface will be served");
        }
    }
#else
    (void) api;
#endif
    if (realBus == nullptr && api == nullptr)
        log ("built without libusb: no real interface will be served");
    // A real interface's HID function stays with the kernel's HID driver: its hidraw node.
    hidAccess = std::make_shared<HidAccessCombined> (std::vector<std::shared_ptr<HidAccess>> {
        simulatedHid, std::make_shared<HidAccessHidraw> (usbVendorId, usbProductId) });
}

DaemonBus::~DaemonBus()
{
    // The real bus goes first: its removals must not plug the virtual interface back in.
    {
        // The lock is released before the bus is destroyed, so that a removal reported from
        // another thread can still get through realRemoved().
        std::lock_guard g (lock);
        listening = false;
    }
    realBus.reset();
}

void DaemonBus::setListener (Listener l)
{
    std::lock_guard g (lock);
    listener = std::move (l);
    listening = true;
    // Installed before anything is plugged in below, so that the listener hears of the virtual
    // interface's arrival. The lock is recursive because these callbacks may come back on the
    // thread that already holds it.
    simBus.setListener ({ [this] (std::shared_ptr<usb::UsbLowerDevice> d) {
                             std::lock_guard h (lock);
                             if (listener.arrived)
                                 listener.arrived (d);
                         },
                          [this] (std::shared_ptr<usb::UsbLowerDevice> d) {
                              std::lock_guard h (lock);
                              if (listener.removed)
                                  listener.removed (d);
                          } });
#if PLEKTRA_HAVE_LIBUSB
    if (realBus != nullptr)
        realBus->setListener ({ [this] (std::shared_ptr<usb::UsbLowerDevice> d) { realArrived (d); },
                                [this] (std::shared_ptr<usb::UsbLowerDevice> d) { realRemoved (d); } });
#endif
    // Real interfaces reported while the listener was being installed are in `reals` by now and
    // keep the virtual one out. The test of `virtualPort` keeps a repeated call from plugging it
    // in twice.
    if (! reals.empty())
        log ("serving the real interface");
    else if (virtualPort < 0)
        plugVirtual (virtualAsked        ? "serving the virtual interface, as asked"
                     : realBus != nullptr ? "no real interface is plugged in: serving the virtual interface"
                                          : "serving the virtual interface");
}

void DaemonBus::setBatchHook (std::function<void()> hook)
{
#if PLEKTRA_HAVE_LIBUSB
    // The real bus gets a copy first, because the hook is moved away below.
    if (realBus != nullptr)
        realBus->setBatchHook (hook);
#endif
    simBus.setBatchHook (std::move (hook));
}

bool DaemonBus::servesVirtual() const
{
    std::lock_guard g (lock);
    return virtualPort >= 0;
}

// The virtual interface is pulled out before the real one is announced, so that the listener is
// not offered both at once.
void DaemonBus::realArrived (std::shared_ptr<usb::UsbLowerDevice> d)
{
    std::lock_guard g (lock);
    if (! listening)
        return;
    reals.insert (d.get());
    if (virtualPort >= 0)
        unplugVirtual ("a real interface was plugged in: serving it instead of the virtual interface");
    if (listener.arrived)
        listener.arrived (d);
}

// The listener hears of the removal even during shutdown; only the return of the virtual interface
// is skipped then. With two real interfaces, removing one leaves `reals` non-empty and nothing is
// plugged in.
void DaemonBus::realRemoved (std::shared_ptr<usb::UsbLowerDevice> d)
{
    std::lock_guard g (lock);
    if (listener.removed)
        listener.removed (d);
    if (! listening)
        return;
    if (reals.erase (d.get()) > 0 && reals.empty() && virtualPort < 0)
        plugVirtual ("the real interface was unplugged: serving the virtual interface");
}

void DaemonBus::plugVirtual (const char* why)
{
    log (why);
    // The port number is kept because detach() needs it; 0 or more also means "plugged in".
    virtualPort = simBus.attach (virtualDevice);
}

void DaemonBus::unplugVirtual (const char* why)
{
    log (why);
    simBus.detach (virtualPort);
    virtualPort = -1;
}
} // namespace plektra::device
