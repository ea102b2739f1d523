#include "device/driver/InProcessDeviceIo.h"

#include "platform/wdm/DeviceInterfaces.h"
#include "platform/wdm/DeviceObject.h"
#include "platform/wdm/InProcessUser.h"

namespace plektra::driver
{
using namespace plektra::wdm;

InProcessDeviceIo::InProcessDeviceIo (UserProcessPtr p) : process (p ? std::move (p) : InProcessUser::instance()) {}

std::vector<std::string> InProcessDeviceIo::interfaces (const std::string& classGuid)
{
    return DeviceInterfaces::system().enabledLinks (classGuid);
}

namespace
{
// Create and close reach the device so that it can let go of what a program left behind when the
// program's last handle goes.
NTSTATUS sendCreateOrClose (DeviceObject& device, IrpMajor major, const UserProcessPtr& process)
{
    Irp irp;
    irp.major = major;
    irp.requestor = process;
    return callDriver (device, irp);
}
} // namespace

InProcessDeviceIo::Handle InProcessDeviceIo::open (const std::string& path)
{
    Handle h = 0;
    openDevice (path, h);
    return h;
}

NTSTATUS InProcessDeviceIo::openDevice (const std::string& path, Handle& handle)
{
    handle = 0;
    auto* device = path.empty() ? nullptr : DeviceInterfaces::system().resolve (path);
    if (device == nullptr)
        return STATUS_OBJECT_NAME_NOT_FOUND;
    const auto status = sendCreateOrClose (*device, IrpMajor::create, process);
    if (! ntSuccess (status))
        return status;
    std::lock_guard g (lock);
    handles[next] = path;
    handle = next++;
    return STATUS_SUCCESS;
}

void InProcessDeviceIo::close (Handle h)
{
    closeDevice (h);
}

NTSTATUS InProcessDeviceIo::closeDevice (Handle h)
{
    std::string path;
    {
        std::lock_guard g (lock);
        auto it = handles.find (h);
        if (it == handles.end())
            return STATUS_INVALID_HANDLE;
        path = it->second;
        handles.erase (it);
    }
    // The handle is gone either way; a device that went away has nothing left to let go of.
    if (auto* device = DeviceInterfaces::system().resolve (path))
        sendCreateOrClose (*device, IrpMajor::close, process);
    return STATUS_SUCCESS;
}

InProcessDeviceIo::~InProcessDeviceIo()
{
    std::map<Handle, std::string> left;
    {
        std::lock_guard g (lock);
        left.swap (handles);
    }
    for (const auto& [h, path] : left)
        if (auto* device = DeviceInterfaces::system().resolve (path))
            sendCreateOrClose (*device, IrpMajor::close, process);
}

std::uint32_t InProcessDeviceIo::control (Handle h, std::uint32_t code, void* buffer, std::uint32_t in, std::uint32_t out,
                                          std::uint32_t* information)
{
    if (information != nullptr)
        *information = 0;
    std::string path;
    {
        std::lock_guard g (lock);
        auto it = handles.find (h);
        if (it == handles.end())
            return STATUS_INVALID_HANDLE;
        path = it->second;
    }
    auto* device = DeviceInterfaces::system().resolve (path);
    if (device == nullptr)
        return STATUS_DELETE_PENDING;
    Irp irp;
    irp.major = IrpMajor::deviceControl;
    irp.ioControlCode = code;
    irp.systemBuffer = static_cast<std::uint8_t*> (buffer);
    irp.inputLength = in;
    irp.outputLength = out;
    irp.requestor = process;
    const auto status = callDriver (*device, irp);
    if (information != nullptr)
        *information = static_cast<std::uint32_t> (irp.information);
    return status;
}
} // namespace plektra::driver
