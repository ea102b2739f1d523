#include "device/api/AudioQSR.h"
#include "device/daemon/DaemonDeviceIo.h"
#include "device/daemon/DeviceDaemon.h"
#include "device/driver/DeviceState.h"
#include "device/driver/StreamEngine.h"
#include "device/driver/PnpManager.h"
#include "device/usb/SimulatedBus.h"
#include "device/virtual/BufferSoundPort.h"
#include "device/virtual/VirtualInterface.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using namespace plektra;

namespace
{
// What the program's callback saw: the frame index of each period's first input sample. It can
// be held, as a program that falls behind.
struct Client
{
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::int64_t> firstFrames;
    bool held = false;
    bool inside = false;

    static void period (void* user, void* buffers, int)
    {
        auto* c = static_cast<Client*> (user);
        auto* b = static_cast<std::int32_t**> (buffers);
        std::unique_lock g (c->lock);
        c->inside = true;
        c->changed.notify_all();
        c->changed.wait (g, [c] { return ! c->held; });
        c->inside = false;
        c->firstFrames.push_back (b[0] != nullptr ? (b[0][0] >> 8) - 1 : -1);
        c->changed.notify_all();
    }
    std::size_t count()
    {
        std::lock_guard g (lock);
        return firstFrames.size();
    }
    bool waitPeriods (std::size_t n)
    {
        std::unique_lock g (lock);
        return changed.wait_for (g, std::chrono::seconds (20), [&] { return firstFrames.size() >= n; });
    }
};
} // namespace

// Hand-backs through the daemon are posted, so the program runs ahead of the driver's counters;
// it must still take every slot once, and after the ring restarts (the program held for longer
// than nine periods) lose whole periods only.
TEST (PostedHandBack, EverySlotIsTakenOnceAlsoWhenTheRingRestarts)
{
    auto port = std::make_shared<device::BufferSoundPort>();
    port->setGenerator ([] (std::uint64_t f, int) { return static_cast<std::int32_t> ((f + 1) << 8); });
    usb::SimulatedBus bus;
    driver::PnpManager pnp (bus);
    bus.attach (std::make_shared<device::VirtualInterface> (port));
    const auto path = (test::freshDir ("posted") / "plekdrv.sock").string();
    daemon::DeviceDaemon server (path);
    ASSERT_TRUE (server.start());
    device::DeviceIo::setCurrent (std::make_shared<daemon::DaemonDeviceIo> (path));
    {
        Client client;
        AudioQSR qsr;
        ASSERT_EQ (qsr.openDevice (nullptr), 0);
        const int B = qsr.getFixedBufferSamples();
        // A program that looks at the status area halfway through a hand-back, as the program's
        // thread may while the daemon's runs it, reads the index and then the count. Every slot it
        // then counts as ready, but the one handed back, must hold a later period than that one,
        // each later than the one before; a slot nothing was written to yet holds an older one.
        auto* deviceState = pnp.devices().at (0)->deviceState();
        std::vector<std::string> midway;   // the daemon's thread only, until the hook is cleared
        deviceState->engine->setHandBackMidpoint ([deviceState, &midway] (int handedBack) {
            using device::slotRingSlots;
            const auto read = device::loadStatus (deviceState->status()->readIndex);
            const auto ready = device::loadStatus (deviceState->status()->periodsReady);
            const auto frameIn = [deviceState] (std::uint32_t slot) {
                return (deviceState->blocks()->block (static_cast<int> (slot % slotRingSlots), 2)[0] >> 8) - 1;
            };
            auto previous = frameIn (static_cast<std::uint32_t> (handedBack));
            for (std::uint32_t k = 0; k < ready; ++k)
            {
                if ((read + k) % slotRingSlots == static_cast<std::uint32_t> (handedBack))
                    continue;
                const auto frame = frameIn (read + k);
                if (frame <= previous && midway.size() < 10)
                    midway.push_back ("slot " + std::to_string (handedBack) + " handed back, index " + std::to_string (read) + ", "
                                      + std::to_string (ready) + " ready: slot " + std::to_string ((read + k) % slotRingSlots)
                                      + " holds frame " + std::to_string (frame) + " after " + std::to_string (previous));
                previous = frame;
            }
        });
        qsr.setUserCallback (&Client::period);
        qsr.setUserData (&client);
        ASSERT_EQ (qsr.start(), 0);

        // In step: one period at a time.
        for (std::size_t p = 1; p <= 6; ++p)
        {
            while (port->framesCaptured() < p * static_cast<std::size_t> (B))
                bus.advance (1);
            ASSERT_TRUE (client.waitPeriods (p)) << "period " << p << " captured " << port->framesCaptured() << " seen " << client.firstFrames.size();
        }
        // Held inside a period while 40 more arrive, then let go while they keep coming.
        {
            std::lock_guard g (client.lock);
            client.held = true;
        }
        bus.advance (B / 44 + 1);
        {
            std::unique_lock g (client.lock);
            ASSERT_TRUE (client.changed.wait_for (g, std::chrono::seconds (20), [&] { return client.inside; }));
        }
        bus.advance (40 * B / 44);
        {
            std::lock_guard g (client.lock);
            client.held = false;
            client.changed.notify_all();
        }
        // Then in step again, until twenty periods were seen.
        for (std::size_t seen = 0; (seen = client.count()) < 20;)
        {
            const auto target = port->framesCaptured() + static_cast<std::uint64_t> (B);
            while (port->framesCaptured() < target)
                bus.advance (1);
            ASSERT_TRUE (client.waitPeriods (seen + 1));
        }
        qsr.stop();
        deviceState->engine->setHandBackMidpoint (nullptr);
        qsr.closeDevice();
        for (const auto& m : midway)
            ADD_FAILURE() << "halfway through a hand-back the program would take a slot not written yet: " << m;

        std::lock_guard g (client.lock);
        const auto& f = client.firstFrames;
        int restarts = 0;
        for (std::size_t i = 1; i < f.size(); ++i)
        {
            SCOPED_TRACE (i);
            const auto step = f[i] - f[i - 1];
            ASSERT_GT (step, 0) << "a period was taken twice";
            ASSERT_EQ (step % B, 0);
            const auto periods = step / B;
            EXPECT_TRUE (periods == 1 || (periods - 1) % 7 == 0) << periods;
            restarts += periods > 1 ? 1 : 0;
        }
        EXPECT_GE (restarts, 1);
    }
    device::DeviceIo::setCurrent (nullptr);
    server.stop();
}
