#include "device/driver/FunctionDevice.h"

#include "device/common/CommandBlock.h"
#include "device/common/DeviceProtocol.h"
#include "device/driver/ControlDispatcher.h"
#include "device/driver/KernelClientInterface.h"
#include "device/driver/StreamEngine.h"
#include "platform/wdm/DeviceInterfaces.h"

#include <cstdio>
#include <cstring>

namespace plektra::driver
{
using namespace plektra::wdm;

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
            if (state.load() == PnpState::removePending)
                state = previousState;
            return irp.status = STATUS_SUCCESS;
        case queryStop:
            if (interfaceReferences.load() > 0)
                return irp.status = STATUS_UNSUCCESSFUL;
            if (state.load() == PnpState::started)
                state = PnpState::stopPending;
            return irp.status = callDriver (*self.lower, irp);
        case cancelStop:
            if (state.load() == PnpState::stopPending)
                state = PnpState::started;
            return irp.status = STATUS_SUCCESS;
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
            return irp.status = STATUS_SUCCESS;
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
        case queryInterface:
        {
            if (irp.interfaceType == nullptr || std::strcmp (irp.interfaceType, kernelClientInterfaceGuid) != 0 || irp.interfaceVersion != 1
                || irp.interfaceSize < sizeof (KernelClientRecord) || irp.interfaceRecord == nullptr || devState == nullptr)
                return irp.status;   // not ours: the request keeps its status
            KernelClientInterface::fill (*static_cast<KernelClientRecord*> (irp.interfaceRecord), *this, devState);
            ++interfaceReferences;
            return irp.status = STATUS_SUCCESS;
        }
        default: return irp.status = STATUS_SUCCESS;
    }
}

NTSTATUS FunctionDevice::power (Irp& irp)
{
    using namespace plektra::wdm::power;
    if (irp.minor == setPower && irp.powerType == devicePowerState && devState != nullptr)
    {
        if (irp.powerState == 4 && devState->engine->anyChannelRunning())
            devState->engine->stopDeviceStreams();
        const bool up = irp.powerState == 1 && devicePower != 1;
        devicePower = irp.powerState;
        if (up)
        {
            devState->engine->initialise (false);
            if (devState->engine->anyChannelRunning())
                devState->engine->startDeviceStreams();
        }
    }
    else if (irp.minor == setPower && irp.powerType == systemPowerState)
        systemPower = irp.powerState;
    return irp.status = callDriver (*self.lower, irp);
}
} // namespace plektra::driver
