#pragma once

#include "device/asio/AsioInterface.h"

#include <atomic>

// The library's class factory for the driver object, and the two answers the library exports:
// the class object for our class identifier and whether the library may be unloaded.
namespace plektra::asio
{
class AsioClassFactory : public IClassFactory
{
public:
    AsioClassFactory();
    virtual ~AsioClassFactory();

    HRESULT QueryInterface (const IID& iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT CreateInstance (IUnknown* outer, const IID& iid, void** object) override;
    HRESULT LockServer (std::int32_t lock) override;

    static HRESULT getClassObject (const CLSID& clsid, const IID& iid, void** object);
    static HRESULT canUnloadNow();

private:
    std::atomic<ULONG> references { 0 };
};
} // namespace plektra::asio
