#include "device/driver/GsifInterface.h"

#include "device/driver/GsifPort.h"

#include <array>
#include <atomic>
#include <cstring>
#include <shared_mutex>
#include <strings.h>

namespace plektra::driver
{
namespace
{
std::atomic<int> objectCount { 0 };

bool sameId (const char* a, const char* b)
{
    return a != nullptr && ::strcasecmp (a, b) == 0;
}

class GsifObject;

// Registrations by table index. Commands hold the table shared while they run on a port, so a
// withdrawal (exclusive) waits for them and a port is never used after it went.
struct Table
{
    struct Slot
    {
        GsifPort* port = nullptr;
        GsifRegistration* registration = nullptr;
        GsifObject* object = nullptr;
        std::uint32_t value = 0;
        std::uint32_t handle = 0;
    };
    std::shared_mutex lock;
    std::array<Slot, GsifRegistry::capacity> slots;
    std::uint32_t generation = 0;

    // The slot a published number names, or null; needs `lock`.
    Slot* find (std::uint32_t handle)
    {
        const auto index = (handle & 0xFF) - 1;
        if (handle == 0 || index >= slots.size() || slots[index].handle != handle)
            return nullptr;
        return &slots[index];
    }
    // The port of the portIndex-th registration; needs `lock`.
    GsifPort* portAt (std::uint32_t portIndex)
    {
        std::uint32_t n = 0;
        for (auto& s : slots)
            if (s.port != nullptr && n++ == portIndex)
                return s.port;
        return nullptr;
    }
};

Table& table()
{
    static Table t;
    return t;
}

class GsifObject final : public GsifInterface
{
public:
    explicit GsifObject (GsifRegistration* r) : registration (r)
    {
        ++objectCount;
        inner.addRef();
    }

    std::uint32_t queryInterface (const char* id, void** result) override { return inner.queryInterface (id, result); }
    std::uint32_t addRef() override { return inner.addRef(); }
    std::uint32_t release() override { return inner.release(); }

    std::uint32_t command (std::uint32_t cmd, std::uint32_t portIndex, std::uint8_t* parameters) override
    {
        auto& t = table();
        std::shared_lock g (t.lock);
        auto* port = t.portAt (portIndex);
        if (port == nullptr)
            return gsifStatusInvalidParameter;
        return port->command (cmd, static_cast<int> (portIndex), parameters);
    }

    void storeValues (std::uint64_t value1, std::uint64_t value2, std::uint64_t value3) override
    {
        auto& t = table();
        std::unique_lock g (t.lock);
        if (registration == nullptr)
            return;   // withdrawn: nothing of the device is left to tell
        registration->value1 = value1;
        registration->value2 = value2;
        registration->value3 = value3;
        if (owner != nullptr)
            owner->storeValues (value1, reinterpret_cast<GsifPeriodRoutine> (value2), reinterpret_cast<void*> (value3));
    }

    // Under the table's lock held exclusively.
    GsifRegistration* registration;
    GsifPort* owner = nullptr;

private:
    ~GsifObject() { --objectCount; }

    struct Inner final : GsifUnknown
    {
        explicit Inner (GsifObject& o) : outer (o) {}
        std::uint32_t queryInterface (const char* id, void** result) override
        {
            if (result == nullptr)
                return gsifStatusInvalidParameter;
            *result = nullptr;
            if (sameId (id, unknownInterfaceId))
                *result = static_cast<GsifUnknown*> (this);
            else if (sameId (id, gsifInterfaceId))
                *result = static_cast<GsifInterface*> (&outer);
            else
                return gsifStatusInvalidParameter;
            addRef();
            return 0;
        }
        std::uint32_t addRef() override { return ++count; }
        std::uint32_t release() override
        {
            const auto left = --count;
            if (left == 0)
                delete &outer;
            return left;
        }
        GsifObject& outer;
        std::atomic<std::uint32_t> count { 0 };
    } inner { *this };
};

std::uint32_t queryRoutine (GsifQueryRecord* output, std::uint32_t deviceExtension)
{
    auto& t = table();
    std::shared_lock g (t.lock);
    auto* slot = t.find (deviceExtension);
    if (output == nullptr || slot == nullptr)
        return gsifStatusInvalidParameter;
    std::memset (output->driverFile, 0, sizeof output->driverFile);
    std::strcpy (output->driverFile, "Plekdrv.sys");
    output->object = slot->registration->object;
    output->value = slot->value;
    return 0;
}
} // namespace

GsifQueryRoutine gsifQueryRoutineFor (std::uint32_t published)
{
    return published == GsifRegistry::queryRoutineValue ? &queryRoutine : nullptr;
}

std::uint32_t GsifRegistry::publish (GsifPort& port, std::uint32_t value, const char* link)
{
    auto& t = table();
    std::unique_lock g (t.lock);
    for (std::size_t i = 0; i < t.slots.size(); ++i)
    {
        auto& s = t.slots[i];
        if (s.port != nullptr)
            continue;
        auto* r = new GsifRegistration {};
        auto* object = new GsifObject (r);
        object->owner = &port;
        r->object = object;
        r->link = link;
        t.generation = (t.generation + 1) & 0xFFFFFF;
        if (t.generation == 0)
            t.generation = 1;
        s = { &port, r, object, value, (t.generation << 8) | static_cast<std::uint32_t> (i + 1) };
        return s.handle;
    }
    return 0;
}

void GsifRegistry::withdraw (std::uint32_t handle)
{
    GsifObject* object = nullptr;
    {
        auto& t = table();
        std::unique_lock g (t.lock);
        auto* s = t.find (handle);
        if (s == nullptr)
            return;
        object = s->object;
        object->registration = nullptr;
        object->owner = nullptr;
        delete s->registration;
        *s = {};
    }
    // Outside the lock: a host's own release may run the destructor on another thread at any time.
    object->release();
}

int GsifRegistry::liveObjects()
{
    return objectCount.load();
}
} // namespace plektra::driver
