#include "device/driver/GsifPort.h"

#include "device/common/DeviceProtocol.h"
#include "device/driver/DeviceState.h"
#include "device/driver/StreamEngine.h"
#include "platform/KeyStore.h"
#include "platform/wdm/DeviceInterfaces.h"

#include <cstdio>
#include <cstring>

namespace plektra::driver
{
namespace
{
std::uint32_t rd32 (const std::uint8_t* p, int off)
{
    std::uint32_t v;
    std::memcpy (&v, p + off, 4);
    return v;
}
void wr32 (std::uint8_t* p, int off, std::uint32_t v) { std::memcpy (p + off, &v, 4); }
} // namespace

std::string GsifPort::interfaceKeyPath (const std::string& link)
{
    std::string name = link;
    for (auto& c : name)
        if (c == '\\')
            c = '#';
    return std::string ("SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\") + device::gsifInterfaceClassGuid + "\\" + name
         + "\\#\\Device Parameters";
}

namespace
{
juce::String parentKey (const std::string& keyPath)
{
    const juce::String k (keyPath);
    return k.upToLastOccurrenceOf ("\\#\\Device Parameters", false, false);
}
} // namespace

GsifPort::~GsifPort()
{
    deviceGone();
}

void GsifPort::registerPort (std::uint32_t v)
{
    std::lock_guard g (registrationLock);
    if (registered || physical == nullptr)
        return;
    auto& interfaces = wdm::DeviceInterfaces::system();
    if (link.empty())
        link = interfaces.registerInterface (physical, device::gsifInterfaceClassGuid);
    const auto h = GsifRegistry::publish (*this, v, link.c_str());
    if (h == 0)
        return;
    auto& store = platform::KeyStore::forHive (platform::KeyStore::Hive::localMachine);
    const juce::String key (interfaceKeyPath (link));
    if (! store.setDword (key, gsifCallbackValueName, GsifRegistry::queryRoutineValue) || ! store.setDword (key, gsifExtensionValueName, h))
    {
        store.deleteKey (parentKey (interfaceKeyPath (link)));
        GsifRegistry::withdraw (h);
        return;
    }
    interfaces.setState (link, true);
    handle = h;
    value = v;
    registered = true;
}

void GsifPort::withdraw()
{
    std::lock_guard g (registrationLock);
    if (! registered)
        return;
    wdm::DeviceInterfaces::system().setState (link, false);
    auto& store = platform::KeyStore::forHive (platform::KeyStore::Hive::localMachine);
    const juce::String key (interfaceKeyPath (link));
    store.setDword (key, gsifCallbackValueName, 0);
    store.setDword (key, gsifExtensionValueName, 0);
    GsifRegistry::withdraw (handle);
    handle = 0;
    registered = false;
    // The host is gone with its registration: its channels stop and its buffers are let go, so that
    // no period reads or writes memory it may free now.
    std::uint8_t scratch[1032] {};
    command (0x1005, 0, scratch);
    command (0x1003, 0, scratch);
    std::lock_guard h (lock);
    std::memset (bufferRecord, 0, sizeof bufferRecord);
    hostRoutine = nullptr;
    hostContext = nullptr;
}

void GsifPort::deviceGone()
{
    withdraw();
    std::lock_guard g (registrationLock);
    if (link.empty())
        return;
    platform::KeyStore::forHive (platform::KeyStore::Hive::localMachine).deleteKey (parentKey (interfaceKeyPath (link)));
    wdm::DeviceInterfaces::system().unregister (link);
    link.clear();
}

std::string GsifPort::interfaceLink() const
{
    std::lock_guard g (registrationLock);
    return link;
}

bool GsifPort::isRegistered() const
{
    std::lock_guard g (registrationLock);
    return registered;
}

std::uint32_t GsifPort::hostValue() const
{
    std::lock_guard g (registrationLock);
    return value;
}

void GsifPort::storeValues (std::uint64_t value1, void (*routine) (std::uint32_t, void*), void* context)
{
    std::lock_guard g (lock);
    stored1 = value1;
    hostRoutine = routine;
    hostContext = context;
}

std::uint32_t GsifPort::command (std::uint32_t cmd, int portIndex, std::uint8_t* p)
{
    if (portIndex < 0 || portIndex >= GsifRegistry::capacity)
        return gsifStatusInvalidParameter;
    std::shared_lock stateGuard (stateLock);
    DeviceState* s = state;
    if (s == nullptr || s->engine == nullptr || p == nullptr)
        return 0;
    auto& engine = *s->engine;
    const auto B = engine.bufferSize();
    switch (cmd)
    {
        case 0x1000: wr32 (p, 16, 0x20000); break;
        case 0x1001:
        {
            std::memset (p, 0, 868);
            std::snprintf (reinterpret_cast<char*> (p), 64, "Plektra - GSIF %d", portIndex + 1);
            wr32 (p, 0x40, static_cast<std::uint32_t> (engine.playbackChannels()));
            wr32 (p, 0x44, static_cast<std::uint32_t> (engine.captureChannels()));
            const auto rate = engine.sampleRate();
            wr32 (p, 0x48, rate == 32000 ? 1 : rate == 44100 ? 2 : rate == 48000 ? 4 : rate == 96000 ? 16 : 23);
            wr32 (p, 0x4C, 1024);
            wr32 (p, 0x50, 2);
            wr32 (p, 0x258, engine.playbackChannels() > 0 ? B * 8 : 0);
            wr32 (p, 0x25C, engine.captureChannels() > 0 ? B * 8 : 0);
            break;
        }
        case 0x1002:
        {
            std::lock_guard g (lock);
            std::memcpy (bufferRecord, p, sizeof bufferRecord);
            const auto total = rd32 (p, 0x400);
            for (int d = 0; d < 2; ++d)
                for (int i = 0; i < 2; ++i)
                {
                    const int base = d == 0 ? 0 : 0x200;
                    if (rd32 (p, base + 4 * i) != 1)
                        continue;
                    std::uint64_t address = rd32 (p, base + 0x100 + 4 * i);
                    auto* first = reinterpret_cast<std::int32_t*> (address);
                    engine.setClientBuffer (clientGsif, d, i, 0, { first, 1, 0 });
                    engine.setClientBuffer (clientGsif, d, i, 1, { first + total / 8, 1, 0 });
                }
            break;
        }
        case 0x1003:
        case 0x1004:
        case 0x1005:
        {
            // Stopping drops the host's period routine before any channel stops.
            if (cmd == 0x1005)
            {
                s->gsifRoutine = nullptr;
                s->gsifContext = nullptr;
            }
            std::lock_guard g (lock);
            if (cmd == 0x1004)
            {
                s->gsifContext = hostContext;
                s->gsifRoutine = hostRoutine;
            }
            for (int d = 0; d < 2; ++d)
                for (int i = 0; i < 2; ++i)
                {
                    if (rd32 (bufferRecord, (d == 0 ? 0 : 0x200) + 4 * i) != 1)
                        continue;
                    if (cmd == 0x1003)
                    {
                        engine.setClientBuffer (clientGsif, d, i, 0, {});
                        engine.setClientBuffer (clientGsif, d, i, 1, {});
                    }
                    else if (cmd == 0x1004)
                        engine.startChannel (clientGsif, d, i);
                    else
                        engine.stopChannel (clientGsif, d, i);
                }
            if (cmd != 0x1003)
                started = cmd == 0x1004;
            break;
        }
        case 0x1007:
        {
            std::lock_guard g (lock);
            lastPosition = started ? static_cast<std::uint32_t> (engine.currentPlaybackHalf()) * B * 4 + 32 : 0;
            return lastPosition;
        }
        case 0x100A: wr32 (p, 4, B); break;
        case 0x1013: std::memset (p, 0, 144); break;
        default: break;
    }
    return 0;
}
} // namespace plektra::driver
