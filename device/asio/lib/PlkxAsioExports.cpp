// The entry points of the shared ASIO driver library. Only these two names leave the library
// (see the version script); the driver reaches the interface through the device daemon.
#include "device/asio/AsioClassFactory.h"
#include "device/daemon/DaemonDeviceIo.h"

namespace
{
// Library load: the driver's channel is the device daemon of this user.
struct LibraryLoad
{
    LibraryLoad() { plektra::daemon::DaemonDeviceIo::useDaemon(); }
} libraryLoad;
} // namespace

extern "C" plektra::asio::HRESULT DllGetClassObject (const plektra::asio::CLSID& clsid, const plektra::asio::IID& iid, void** object)
{
    return plektra::asio::AsioClassFactory::getClassObject (clsid, iid, object);
}

extern "C" plektra::asio::HRESULT DllCanUnloadNow()
{
    return plektra::asio::AsioClassFactory::canUnloadNow();
}
