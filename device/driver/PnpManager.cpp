#include "device/driver/PnpManager.h"

#include "device/common/DeviceProtocol.h"
#include "device/driver/DeviceState.h"
#include "device/driver/StreamEngine.h"

namespace plektra::driver
{
using namespace plektra::wdm;

PnpManager::PnpManager (usb::UsbBus& b) : bus (b)
{
    bus.setListener ({ [this] (auto d) { arrived (std::move (d)); }, [this] (auto d) { removed (std::move (d)); } });
}

PnpManager::~PnpManager()
{
    bus.setListener ({});
    std::vector<std::unique_ptr<Stack>> all;
    {
        std::lock_guard g (lock);
        all.swap (stacks);
    }
    for (auto& s : all)
    {
        Irp irp;
        irp.major = IrpMajor::pnp;
        irp.minor = pnp::remove;
        callDriver (s->function->deviceObject(), irp);
    }
}

void PnpManager::arrived (std::shared_ptr<usb::UsbLowerDevice> usb)
{
    if (usb->vendorId() != device::usbVendorId || usb->productId() != device::usbProductId)
        return;
    auto s = std::make_unique<Stack>();
    s->usb = usb;
    s->physical = std::make_unique<DeviceObject>();
    s->physical->name = usb->location();
    // The bus driver completes what reaches the bottom of the stack; it offers no interface of its
    // own, so a query for one keeps the status it came with.
    s->physical->dispatch = [] (DeviceObject&, Irp& irp) {
        if (irp.major == IrpMajor::pnp && irp.minor == pnp::queryInterface)
            return irp.status;
        return irp.status = STATUS_SUCCESS;
    };
    int instance;
    {
        std::lock_guard g (lock);
        instance = nextInstance++;
    }
    char name[16];
    std::snprintf (name, sizeof name, "%04d", instance);
    s->function = std::make_unique<FunctionDevice> (usb, *s->physical, name);
    Irp start;
    start.major = IrpMajor::pnp;
    start.minor = pnp::start;
    // The GSIF port is offered with every started device, so a host finds it without a sender of
    // its own registration command.
    if (ntSuccess (callDriver (s->function->deviceObject(), start)))
        s->function->gsif().registerPort (0);
    std::lock_guard g (lock);
    stacks.push_back (std::move (s));
}

void PnpManager::removed (std::shared_ptr<usb::UsbLowerDevice> usb)
{
    std::unique_ptr<Stack> s;
    {
        std::lock_guard g (lock);
        for (auto it = stacks.begin(); it != stacks.end(); ++it)
            if ((*it)->usb == usb)
            {
                s = std::move (*it);
                stacks.erase (it);
                break;
            }
    }
    if (! s)
        return;
    for (auto minor : { pnp::surpriseRemoval, pnp::remove })
    {
        Irp irp;
        irp.major = IrpMajor::pnp;
        irp.minor = minor;
        callDriver (s->function->deviceObject(), irp);
    }
}

PnpManager::RoundTrip PnpManager::handBackRoundTrip() const
{
    // Under the lock a device is still on the list, and its state is freed only after it left it.
    std::lock_guard g (lock);
    for (auto& s : stacks)
        if (auto* state = s->function->deviceState(); state != nullptr && state->engine != nullptr)
            if (const int frames = state->engine->handBackRoundTrip(); frames > 0)
            {
                const int period = static_cast<int> (state->engine->bufferSize());
                return { frames, period, static_cast<int> (state->engine->sampleRate()), state->engine->shortestHandBackRoundTrip() };
            }
    return {};
}

StreamEngine::HandBackCounts PnpManager::handBackCounts() const
{
    std::lock_guard g (lock);
    StreamEngine::HandBackCounts sum;
    for (auto& s : stacks)
        if (auto* state = s->function->deviceState(); state != nullptr && state->engine != nullptr)
        {
            const auto c = state->engine->handBackCounts();
            sum.dropped += c.dropped;
            sum.underruns += c.underruns;
        }
    return sum;
}

std::vector<FunctionDevice*> PnpManager::devices() const
{
    std::lock_guard g (lock);
    std::vector<FunctionDevice*> out;
    for (auto& s : stacks)
        out.push_back (s->function.get());
    return out;
}
} // namespace plektra::driver
