#include "DriverFixture.h"

#include "device/driver/StreamEngine.h"

#include <atomic>
#include <thread>

using namespace plektra;

// The bus runs its frames on a thread of its own while the program starts and stops the
// streams: the stop must not free a stream whose last completion is still finishing on the bus
// thread (the sanitizer builds catch a stream freed under a running completion).
TEST_F (DriverFixture, StoppingTheStreamsWhileCompletionsRunFreesNothingInUse)
{
    std::atomic<bool> running { true };
    std::atomic<std::uint64_t> frames { 0 };
    std::thread clock ([&] {
        while (running.load())
        {
            bus.advance (1);
            frames.fetch_add (1);
        }
    });
    auto& e = engine();
    for (int round = 0; round < 1000; ++round)
    {
        e.startChannel (driver::clientStreaming, 1, 0);
        e.startChannel (driver::clientStreaming, 0, 0);
        // Let a few frames of completions run before the stop.
        const auto until = frames.load() + 1 + static_cast<std::uint64_t> (round % 3);
        while (frames.load() < until)
            std::this_thread::yield();
        e.stopChannel (driver::clientStreaming, 0, 0);
        e.stopChannel (driver::clientStreaming, 1, 0);
    }
    running = false;
    clock.join();
    EXPECT_FALSE (e.anyChannelRunning());
    // Once stopped, nothing is left with the bus.
    EXPECT_EQ (bus.queuedTransfers(), 0);
}
