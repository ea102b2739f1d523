#include "device/driver/KernelClientInterface.h"

#include "device/driver/DeviceState.h"
#include "device/driver/FunctionDevice.h"
#include "device/driver/StreamEngine.h"

#include <cstring>
#include <mutex>
#include <set>

namespace plektra::driver
{
namespace
{
std::mutex liveLock;
std::set<DeviceState*> liveStates;

std::uint32_t rd32 (const std::uint8_t* p, int off)
{
    std::uint32_t v;
    std::memcpy (&v, p + off, 4);
    return v;
}
std::uint64_t rd64 (const std::uint8_t* p, int off)
{
    std::uint64_t v;
    std::memcpy (&v, p + off, 8);
    return v;
}
void wr32 (std::uint8_t* p, int off, std::uint32_t v)
{
    std::memcpy (p + off, &v, 4);
}

void addReference (void* context)
{
    ++static_cast<FunctionDevice*> (context)->interfaceReferences;
}
void dropReference (void* context)
{
    auto& refs = static_cast<FunctionDevice*> (context)->interfaceReferences;
    int v = refs.load();
    while (v > 0 && ! refs.compare_exchange_weak (v, v - 1))
    {
    }
}

// Stream channel i of the multichannel stream in device-channel order.
int multichannelOrder (int i, int n)
{
    static constexpr int order[8] = { 0, 1, 4, 5, 2, 3, 6, 7 };
    if (n <= 4 || i >= 8)
        return i;
    return order[i];
}

// The (client slot, device channel) of stream channel i; false for channels the device lacks.
bool streamChannel (std::uint32_t b, int i, int n, int& slot, int& channel)
{
    if (b <= 3)
    {
        slot = clientKernel0;
        channel = static_cast<int> (2 * b) + i;
    }
    else if (b == 4)
    {
        slot = clientKernel1;
        channel = multichannelOrder (i, n);
    }
    else
        return false;
    return channel >= 0 && channel <= 1;
}
} // namespace

void KernelClientInterface::registerState (DeviceState* state)
{
    std::lock_guard g (liveLock);
    liveStates.insert (state);
}

void KernelClientInterface::unregisterState (DeviceState* state)
{
    std::lock_guard g (liveLock);
    liveStates.erase (state);
}

void KernelClientInterface::fill (KernelClientRecord& r, FunctionDevice& device, DeviceState* state)
{
    std::memset (&r, 0, sizeof r);
    r.size = sizeof r;
    r.version = 1;
    r.context = &device;
    r.reference = addReference;
    r.dereference = dropReference;
    r.command = &KernelClientInterface::command;
    r.deviceState = state;
    r.instance = 1;
}

void KernelClientInterface::command (DeviceState* state, std::uint32_t cmd, std::uint8_t* p)
{
    // The state stays alive while its start is live: the lock keeps a stop from freeing it under us.
    std::lock_guard g (liveLock);
    if (state == nullptr || p == nullptr || liveStates.count (state) == 0)
        return;
    auto* engine = state->engine.get();
    auto* status = state->status();
    switch (cmd)
    {
        case 0:
        {
            const auto a = rd32 (p, 0), b = rd32 (p, 4), c = rd32 (p, 8);
            if (a > 1 || b > 15 || c > 15)
                return;
            auto& n = state->notifications[(a * 16 + b) * 16 + c];
            void* context = reinterpret_cast<void*> (rd64 (p, 24));
            n.routine = reinterpret_cast<void (*) (std::uint32_t, std::uint32_t, void*)> (rd64 (p, 16));
            n.context = context;
            n.enabled = context != nullptr;
            return;
        }
        case 1:
        {
            const auto index = rd32 (p, 0);
            if (index < 16)
            {
                state->command1Values[index][0] = rd64 (p, 8);
                state->command1Values[index][1] = rd64 (p, 16);
            }
            return;
        }
        case 2:
        case 3:
        case 4:
        {
            const auto a = rd32 (p, 0), b = rd32 (p, 4), c = rd32 (p, 8);
            const int n = static_cast<int> (std::min<std::uint32_t> (rd32 (p, 12), 32));
            if (cmd == 4 && a == 4)
            {
                if (engine != nullptr)
                    engine->stopDeviceStreams();
                return;
            }
            if (engine == nullptr || a > 1)
                return;
            const auto address = cmd == 2 ? rd64 (p, 16) : 0;
            const auto distance = cmd == 2 ? rd32 (p, 24) : 0;
            const int step = cmd == 2 ? static_cast<int> (std::max<std::uint32_t> (1, rd32 (p, 28))) : 1;
            for (int i = 0; i < n; ++i)
            {
                int slot = 0, channel = 0;
                if (! streamChannel (b, i, n, slot, channel))
                    continue;
                if (cmd == 2)
                {
                    auto* first = reinterpret_cast<std::int32_t*> (address);
                    ChannelRecord h0, h1;
                    if (address != 0)
                    {
                        h0 = { first + i, step, 0 };
                        h1 = { reinterpret_cast<std::int32_t*> (address + distance) + i, step, 0 };
                    }
                    engine->setClientBuffer (slot, static_cast<int> (a), channel, 0, h0);
                    engine->setClientBuffer (slot, static_cast<int> (a), channel, 1, h1);
                }
                else if (cmd == 3)
                    engine->startChannel (slot, static_cast<int> (a), channel);
                else
                    engine->stopChannel (slot, static_cast<int> (a), channel);
            }
            if (b == 4 && c == 4 && status != nullptr && cmd != 3)
                device::storeStatus (status->clientFlag, cmd == 2 && address != 0 ? 1 : 0);
            return;
        }
        case 5:
            if (engine != nullptr)
                engine->setSampleRate (rd32 (p, 4));
            if (status != nullptr)
                device::storeStatus (status->clientValue, rd32 (p, 12));
            wr32 (p, 20, 0);
            return;
        case 6:
        {
            const auto asked = rd32 (p, 0);
            const auto current = engine != nullptr ? engine->sampleRate() : 0;
            const bool possible = (asked == 44100 || asked == 48000 || asked == 96000) && engine != nullptr && ! engine->anyChannelRunning();
            wr32 (p, 4, possible ? asked : current);
            return;
        }
        case 7: wr32 (p, 0, 0); [[fallthrough]];
        case 8: state->useCounters[0] = state->useCounters[1] = 0; return;
        case 9: wr32 (p, 4, 1); return;
        case 10: wr32 (p, 4, 0xFFFF); return;
        case 11:
        {
            const auto index = p[0];
            if (rd32 (p, 4) == 1)
                ++state->useCounters[index];
            else
                --state->useCounters[index];
            return;
        }
        case 12: wr32 (p, 0, engine == nullptr ? 0 : status == nullptr ? 128 : device::loadStatus (status->bufferSize)); return;
        case 18: wr32 (p, 8, 0); return;
        case 19:
            wr32 (p, 0, 2);
            wr32 (p, 4, 2);
            return;
        case 20:
            wr32 (p, 0, 32);
            wr32 (p, 4, 32);
            return;
        default: return;
    }
}
} // namespace plektra::driver
