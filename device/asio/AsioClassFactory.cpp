/*
 * Creates driver objects on request and counts what must keep the library loaded. getClassObject()
 * makes a factory for the one class identifier it knows, and CreateInstance() on that factory
 * builds a driver. A factory starts with no references and deletes itself when the last one is
 * released. Live drivers, live factories and server locks each block unloading.
 */
#include "device/asio/AsioClassFactory.h"

#include "device/asio/AsioDirectSound.h"

#include <new>

namespace plektra::asio
{
namespace
{
// Counts factory objects, not references to them: the constructor raises it and the destructor
// lowers it.
std::atomic<int> factories { 0 };
std::atomic<int> serverLocks { 0 };
} // namespace

AsioClassFactory::AsioClassFactory()
{
    ++factories;
}

AsioClassFactory::~AsioClassFactory()
{
    --factories;
}

HRESULT AsioClassFactory::QueryInterface (const IID& iid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory)
    {
        *object = static_cast<IClassFactory*> (this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG AsioClassFactory::AddRef()
{
    return ++references;
}

ULONG AsioClassFactory::Release()
{
    // Kept in a local because the member is gone once the object has deleted itself.
    const auto left = --references;
    if (left == 0)
        delete this;
    return left;
}

HRESULT AsioClassFactory::CreateInstance (IUnknown* outer, const IID& iid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    // An aggregating owner may only ask for the object's own IUnknown.
    if (outer != nullptr && ! (iid == IID_IUnknown))
        return E_NOINTERFACE;
    auto* driver = new (std::nothrow) AsioDirectSound (outer);
    if (driver == nullptr)
        return E_OUTOFMEMORY;
    // Holds the driver through the query. After a successful query the caller's reference remains;
    // after a failed one nothing holds the driver once ours is given back.
    driver->nonDelegatingAddRef();
    const auto result = driver->nonDelegatingQueryInterface (iid, object);
    driver->nonDelegatingRelease();
    return result;
}

HRESULT AsioClassFactory::LockServer (std::int32_t lock)
{
    if (lock != 0)
        ++serverLocks;
    else
        --serverLocks;
    return S_OK;
}

HRESULT AsioClassFactory::getClassObject (const CLSID& clsid, const IID& iid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    if (! (clsid == CLSID_PlektraAsio))
        return CLASS_E_CLASSNOTAVAILABLE;
    if (! (iid == IID_IUnknown || iid == IID_IClassFactory))
        return E_NOINTERFACE;
    auto* factory = new (std::nothrow) AsioClassFactory();
    if (factory == nullptr)
        return E_OUTOFMEMORY;
    // The identifier was checked before the factory was made, so this query succeeds and takes the
    // first reference for the caller.
    return factory->QueryInterface (iid, object);
}

HRESULT AsioClassFactory::canUnloadNow()
{
    return AsioDirectSound::liveObjects() > 0 || factories.load() > 0 || serverLocks.load() > 0 ? S_FALSE : S_OK;
}
} // namespace plektra::asio
