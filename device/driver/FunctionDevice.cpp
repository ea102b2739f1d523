#include "device/driver/FunctionDevice.h"

#include "device/common/CommandBlock.h"
#include "device/common/DeviceProtocol.h"
#include "device/driver/BusInterface.h"
#include "device/driver/ControlDispatcher.h"
#include "device/driver/KernelClientInterface.h"
#include "device/driver/StreamEngine.h"
#include "platform/wdm/DeviceInterfaces.h"

#include <cstdio>
#include <cstring>

namespace plektra::driver
{
using namespace plektra::wdm;

namespace
{
std::uint16_t readU16 (const std::uint8_t* p)
{
    std::uint16_t v;
    std::memcpy (&v, p, 2);
    return v;
}

// The capabilities record's flags word (+4): bit 9 says the device may go without warning.
void setSurpriseRemovalOk (std::uint8_t* caps)
{
    std::uint32_t flags;
    std::memcpy (&flags, caps + 4, 4);
    flags |= 1u << 9;
    std::memcpy (caps + 4, &flags, 4);
}
} // namespace

FunctionDevice::FunctionDevice (std::shared_ptr<usb::UsbLowerDevice> u, DeviceObject& physical, std::string instance)
    : usb (std::move (u)), key (DriverKey::defaultFolder (instance))
{
    self.name = "PlekDRV-" + instance;
    self.extension = this;
    self.lower = &physical;
    physical.upper = &self;
    self.dispatch = [this] (DeviceObject&, Irp& irp) { return dispatch (irp); };
    link = DeviceInterfaces::system().registerInterface (&physical, device::interfaceClassGuid);
    gsifPort.attach (physical);
    self.powerPageable = true;
    self.initialising = false;
}

FunctionDevice::~FunctionDevice()
{
    freeDeviceState();
    DeviceInterfaces::system().unregister (link);
    if (self.lower != nullptr)
        self.lower->upper = nullptr;
}

NTSTATUS FunctionDevice::createDeviceState()
{
    auto s = std::make_unique<DeviceState>();
    if (! s->isValid())
        return STATUS_INSUFFICIENT_RESOURCES;
    s->engine = std::make_unique<StreamEngine> (*s, *usb, key);
    if (! ntSuccess (s->engine->initialise (true)))
        return STATUS_INSUFFICIENT_RESOURCES;
    ownedState = std::move (s);
    devState = ownedState.get();
    return STATUS_SUCCESS;
}

void FunctionDevice::freeDeviceState()
{
    if (! ownedState)
        return;
    {
        // A GSIF host's command in progress finishes first; later ones find no device state.
        auto noCommands = gsifPort.excludeCommands();
        devState = nullptr;
    }
    ownedState->engine->teardown();
    ownedState.reset();
}

NTSTATUS FunctionDevice::dispatch (Irp& irp)
{
    switch (irp.major)
    {
        case IrpMajor::create:
        case IrpMajor::close: return createOrClose (irp);
        case IrpMajor::deviceControl: return deviceControl (irp);
        case IrpMajor::pnp: return pnp (irp);
        case IrpMajor::power: return power (irp);
    }
    return STATUS_INVALID_DEVICE_REQUEST;
}

NTSTATUS FunctionDevice::createOrClose (Irp& irp)
{
    if (irp.requestor == nullptr)
        return irp.status = STATUS_SUCCESS;
    bool last = false;
    {
        std::lock_guard g (openLock);
        auto& count = openHandles[irp.requestor.get()];
        if (irp.major == IrpMajor::create)
            ++count;
        else if (count > 0 && --count == 0)
            last = true;
        if (count == 0)
            openHandles.erase (irp.requestor.get());
    }
    // The program's last handle is gone: whatever it left running or mapped is let go, as the
    // system does when a process ends.
    if (last && counter.acquire())
    {
        struct Release { IoCounter& c; ~Release() { c.release(); } } release { counter };
        if (devState != nullptr && state.load() != PnpState::removed && state.load() != PnpState::surpriseRemoved)
            devState->releaseProcess (*irp.requestor);
    }
    return irp.status = STATUS_SUCCESS;
}

NTSTATUS FunctionDevice::deviceControl (Irp& irp)
{
    irp.information = 0;
    if (! counter.acquire())
        return irp.status = STATUS_DELETE_PENDING;
    struct Release { IoCounter& c; ~Release() { c.release(); } } release { counter };
    if (state.load() == PnpState::removed || state.load() == PnpState::surpriseRemoved)
        return irp.status = STATUS_DELETE_PENDING;
    if (irp.ioControlCode != device::controlCode)
        return irp.status = STATUS_INVALID_DEVICE_REQUEST;
    if (irp.inputLength < device::commandBlockBytes || irp.outputLength < device::commandBlockBytes || irp.systemBuffer == nullptr
        || irp.requestor == nullptr)
        return irp.status = STATUS_BUFFER_TOO_SMALL;
    device::CommandBlock block;
    std::memcpy (block.bytes, irp.systemBuffer, sizeof block.bytes);
    const auto started = state.load() == PnpState::started || state.load() == PnpState::stopPending || state.load() == PnpState::removePending;
    const auto status = ControlDispatcher::dispatch (started ? devState : nullptr, &gsifPort, block, *irp.requestor);
    std::memcpy (irp.systemBuffer, block.bytes, sizeof block.bytes);
    irp.information = irp.outputLength;
    return irp.status = status;
}

NTSTATUS FunctionDevice::pnp (Irp& irp)
{
    using namespace plektra::wdm::pnp;
    // The removal request takes its count as every other request does: the removal gives it back
    // together with the initial one and then waits for the requests still in flight.
    const bool removing = irp.minor == remove;
    if (! counter.acquire())
        return irp.status = STATUS_DELETE_PENDING;
    struct Release { IoCounter& c; bool on; ~Release() { if (on) c.release(); } } release { counter, ! removing };
    switch (irp.minor)
    {
        case start:
        {
            auto s = callDriver (*self.lower, irp);
            if (ntSuccess (s))
            {
                s = createDeviceState();
                if (ntSuccess (s))
                {
                    DeviceInterfaces::system().setState (link, true);
                    if (! childDevice)
                    {
                        childDevice = std::make_unique<DeviceObject>();
                        childDevice->name = self.name + "-child01";
                        childDevice->dispatch = [this] (DeviceObject&, Irp& i) {
                            return i.major == IrpMajor::pnp ? childPnp (i) : (i.status = STATUS_SUCCESS);
                        };
                        childDevice->initialising = false;
                    }
                    state = PnpState::started;
                }
            }
            return irp.status = s;
        }
        case queryRemove:
            if (interfaceReferences.load() > 0)
                return irp.status = STATUS_UNSUCCESSFUL;
            previousState = state.load();
            state = PnpState::removePending;
            return irp.status = callDriver (*self.lower, irp);
        case cancelRemove:
        {
            // The lower stack cancels first: only when it has taken the device back does the
            // device leave remove pending.
            const bool pending = state.load() == PnpState::removePending;
            const auto s = callDriver (*self.lower, irp);
            if (pending && ntSuccess (s))
                state = previousState;
            return irp.status = s;
        }
        case queryStop:
            if (interfaceReferences.load() > 0)
                return irp.status = STATUS_UNSUCCESSFUL;
            if (state.load() == PnpState::started)
                state = PnpState::stopPending;
            return irp.status = callDriver (*self.lower, irp);
        case cancelStop:
        {
            const bool pending = state.load() == PnpState::stopPending;
            const auto s = callDriver (*self.lower, irp);
            if (pending && ntSuccess (s))
                state = PnpState::started;
            return irp.status = s;
        }
        case stop:
            if (state.load() == PnpState::stopPending)
            {
                freeDeviceState();
                DeviceInterfaces::system().setState (link, false);
                state = PnpState::notStarted;
            }
            return irp.status = callDriver (*self.lower, irp);
        case surpriseRemoval:
            state = PnpState::surpriseRemoved;
            DeviceInterfaces::system().setState (link, false);
            gsifPort.deviceGone();
            freeDeviceState();
            // Handled here, and the lower stack hears of it as well: it goes down marked done.
            irp.status = STATUS_SUCCESS;
            return irp.status = callDriver (*self.lower, irp);
        case remove:
            counter.releaseAndWaitForRemoval();
            DeviceInterfaces::system().setState (link, false);
            gsifPort.deviceGone();
            freeDeviceState();
            callDriver (*self.lower, irp);
            state = PnpState::removed;
            return irp.status = STATUS_SUCCESS;
        case queryDeviceRelations:
            if (irp.relationType == busRelations && irp.relations != nullptr && childDevice)
                irp.relations->push_back (childDevice.get());
            return irp.status = callDriver (*self.lower, irp);
        case queryCapabilities:
        {
            auto* caps = irp.capabilities;
            if (caps == nullptr || readU16 (caps + 2) < 1 || readU16 (caps) < capabilitiesBytes)
                return irp.status = STATUS_UNSUCCESSFUL;
            setSurpriseRemovalOk (caps);
            const auto s = callDriver (*self.lower, irp);
            std::memcpy (capabilities, caps, capabilitiesBytes);
            setSurpriseRemovalOk (caps);
            return irp.status = s;
        }
        default: return callDriver (*self.lower, irp);
    }
}

NTSTATUS FunctionDevice::childPnp (Irp& irp)
{
    using namespace plektra::wdm::pnp;
    switch (irp.minor)
    {
        case queryId:
        {
            char text[64];
            if (irp.idOrTextType == deviceId || irp.idOrTextType == hardwareIds)
                std::snprintf (text, sizeof text, "%s%02d", "MARLOW\\Plektra_", 1);
            else if (irp.idOrTextType == compatibleIds)
                std::snprintf (text, sizeof text, "None\\CompatibleID");
            else if (irp.idOrTextType == instanceId)
                std::snprintf (text, sizeof text, "%02d", 1);
            else
                return irp.status = STATUS_NOT_SUPPORTED;
            irp.answer = std::string (text) + std::string (2, '\0');
            irp.hasAnswer = true;
            return irp.status = STATUS_SUCCESS;
        }
        case queryDeviceText:
            if (irp.idOrTextType != textDescription)
                return irp.status = STATUS_NOT_SUPPORTED;
            if (! irp.hasAnswer)
            {
                irp.answer = std::string ("MARLOWPLKX01") + '\0';
                irp.hasAnswer = true;
            }
            return irp.status = STATUS_SUCCESS;
        case remove:
            if (interfaceReferences.load() > 0)
                --interfaceReferences;
            return irp.status = STATUS_SUCCESS;
        case queryDeviceRelations:
            if (irp.relationType != targetDeviceRelation)
                return irp.status;
            if (irp.relations != nullptr)
            {
                irp.relations->clear();
                irp.relations->push_back (childDevice.get());
            }
            return irp.status = STATUS_SUCCESS;
        case queryInterface: return childQueryInterface (irp);
        case queryCapabilities:
        case readConfig:
        case writeConfig:
        case eject:
        case setLock:
        case queryPnpDeviceState:
        case queryBusInformation:
        case deviceUsageNotification:
        case queryLegacyBusInformation: return forwardToParent (irp);
        default:
            // Codes the platform added later than the last one known here are not the child's.
            if (irp.minor > queryLegacyBusInformation)
                return irp.status;
            return irp.status = STATUS_SUCCESS;
    }
}

NTSTATUS FunctionDevice::childQueryInterface (Irp& irp)
{
    if (irp.interfaceType == nullptr)
        return irp.status;
    if (std::strcmp (irp.interfaceType, kernelClientInterfaceGuid) == 0)
    {
        if (irp.interfaceVersion == 0)
            return irp.status;
        if (irp.interfaceSize < sizeof (KernelClientRecord) || irp.interfaceRecord == nullptr)
            return irp.status = STATUS_INVALID_PARAMETER;
        if (devState == nullptr)
            return irp.status;   // not started: nothing to hand out
        // A later version is answered with the one this driver has.
        KernelClientInterface::fill (*static_cast<KernelClientRecord*> (irp.interfaceRecord), *this, devState);
        ++interfaceReferences;
        return irp.status = STATUS_SUCCESS;
    }
    if (std::strcmp (irp.interfaceType, busInterfaceStandardGuid) == 0)
    {
        if (irp.interfaceRecord != nullptr)
        {
            // The record is filled whole, so a caller's smaller one would be overrun.
            if (irp.interfaceSize < sizeof (BusInterfaceRecord))
                return irp.status = STATUS_INVALID_PARAMETER;
            BusInterfaceRecord::fill (*static_cast<BusInterfaceRecord*> (irp.interfaceRecord), childDevice.get());
        }
        return irp.status = STATUS_SUCCESS;
    }
    return forwardToParent (irp);
}

NTSTATUS FunctionDevice::forwardToParent (Irp& irp)
{
    using namespace plektra::wdm::pnp;
    // A request of its own, through the whole stack of the parent, with the status a request no
    // driver handled keeps.
    Irp copy = irp;
    copy.status = STATUS_NOT_SUPPORTED;
    callDriver (*self.top(), copy);
    irp.information = copy.information;
    irp.answer = std::move (copy.answer);
    irp.hasAnswer = copy.hasAnswer;
    if (copy.status != STATUS_NOT_SUPPORTED)
        return irp.status = copy.status;
    switch (irp.minor)
    {
        case readConfig:
        case writeConfig:
        case eject:
        case setLock:
        case queryBusInformation:
        case queryLegacyBusInformation: return irp.status = STATUS_UNSUCCESSFUL;
        default: return irp.status;
    }
}

std::uint32_t FunctionDevice::deviceStateFor (std::uint32_t systemState) const
{
    if (systemState == 1)
        return 1;
    std::uint32_t d = 0;
    if (systemState < 7)
        std::memcpy (&d, capabilities + 16 + 4 * systemState, 4);
    // Unspecified, D0, D1 or D2 while the system sleeps: the interface goes to D3.
    return d < 4 ? 4 : d;
}

NTSTATUS FunctionDevice::power (Irp& irp)
{
    using namespace plektra::wdm::power;
    if (! counter.acquire())
        return irp.status = STATUS_DELETE_PENDING;
    struct Release { IoCounter& c; ~Release() { c.release(); } } release { counter };
    if (irp.minor != setPower && irp.minor != queryPower)
        return irp.status = callDriver (*self.lower, irp);

    if (irp.powerType == power::systemPowerState)
    {
        const auto target = irp.powerState;
        // The device request the power manager makes for a system request, sent down this stack.
        auto deviceRequest = [&] {
            Irp d;
            d.major = IrpMajor::power;
            d.minor = irp.minor;
            d.powerType = power::devicePowerState;
            d.powerState = deviceStateFor (target);
            d.status = STATUS_SUCCESS;
            return callDriver (*self.top(), d);
        };
        if (target >= systemPower)
        {
            // Going to sleep (or staying): the device first, then the system request.
            const auto s = deviceRequest();
            if (! ntSuccess (s))
                return irp.status = s;
            const auto down = callDriver (*self.lower, irp);
            if (ntSuccess (down) && irp.minor == setPower)
                systemPower = target;
            return irp.status = down;
        }
        // Waking: the system request first, then the device.
        const auto down = callDriver (*self.lower, irp);
        if (! ntSuccess (down))
            return irp.status = down;
        if (irp.minor == setPower)
            systemPower = target;
        return irp.status = deviceRequest();
    }

    if (irp.minor == queryPower)
        return irp.status = callDriver (*self.lower, irp);
    const auto target = irp.powerState;
    if (target < devicePower)
    {
        // Powering up: the stack below first; the interface is set up again once it is in D0.
        const auto s = callDriver (*self.lower, irp);
        if (! ntSuccess (s))
            return irp.status = s;
        devicePower = target;
        if (target == 1 && devState != nullptr)
        {
            devState->engine->initialise (false);
            if (devState->engine->anyChannelRunning())
                devState->engine->startDeviceStreams();
        }
        return irp.status = s;
    }
    if (target == 4 && devState != nullptr && devState->engine->anyChannelRunning())
        devState->engine->stopDeviceStreams();
    if (target > devicePower)
        devicePower = target;
    return irp.status = callDriver (*self.lower, irp);
}
} // namespace plektra::driver
