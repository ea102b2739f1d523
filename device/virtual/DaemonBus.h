#pragma once

#include "device/common/HidAccess.h"
#include "device/usb/SimulatedBus.h"
#include "device/virtual/SoundPort.h"
#include "device/virtual/VirtualInterface.h"

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace plektra::usb
{
struct LibusbApi;
class LibusbBus;
} // namespace plektra::usb

// The bus the device daemon serves: a real interface through libusb whenever one is plugged in,
// and the virtual interface while none is (or always, when asked for). A real interface that
// arrives later takes the virtual one's place, and the virtual one comes back when the last real
// one leaves; every choice is told to the log. The simulated bus and its real-time clock are there
// in every case: the clock carries the virtual interface and paces the daemon's batch work.
namespace plektra::device
{
class DaemonBus : public usb::UsbBus
{
public:
    using Log = std::function<void (const std::string&)>;

    // `api` null: no libusb on this system; `virtualOnly`: the virtual interface even when a real
    // one is plugged in (libusb is then not touched).
    DaemonBus (std::shared_ptr<SoundPort> port, const usb::LibusbApi* api, bool virtualOnly, Log log);
    ~DaemonBus() override;

    // Reports the devices present now, real or virtual, as the choice made here.
    void setListener (Listener listener) override;

    // [message] Before the clock starts: work done before each batch of frames of the simulated
    // bus and after each round of a real interface's completions.
    void setBatchHook (std::function<void()> hook);

    bool servesVirtual() const;
    usb::SimulatedBus& simulated() { return simBus; }
    std::shared_ptr<VirtualInterface> virtualInterface() const { return virtualDevice; }
    // The HID functions of whatever is served: the virtual interface's, a real one's hidraw node.
    std::shared_ptr<HidAccess> hid() const { return hidAccess; }

private:
    void realArrived (std::shared_ptr<usb::UsbLowerDevice> device);
    void realRemoved (std::shared_ptr<usb::UsbLowerDevice> device);
    void plugVirtual (const char* why);     // the caller holds `lock`
    void unplugVirtual (const char* why);   // the caller holds `lock`

    usb::SimulatedBus simBus;
    std::shared_ptr<VirtualInterface> virtualDevice;
    std::unique_ptr<usb::LibusbBus> realBus;
    std::shared_ptr<HidAccess> hidAccess;
    Log log;
    mutable std::recursive_mutex lock;   // one choice at a time; held while the listener hears it
    Listener listener;
    bool listening = false;
    bool virtualAsked = false;
    int virtualPort = -1;                 // -1: unplugged
    std::set<usb::UsbLowerDevice*> reals;   // the real interfaces present
};
} // namespace plektra::device
