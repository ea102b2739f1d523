#include "device/api/AudioQSR.h"
#include "device/daemon/DaemonDeviceIo.h"
#include "device/daemon/RemoteProcess.h"
#include "tests/device/daemon/DaemonClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace plektra;

namespace
{
struct Heard
{
    std::atomic<long long> periods { 0 };
    std::atomic<long long> sum { 0 };
};

// [audio] Reads every captured sample, as a program's processing does: a section pulled from
// under it ends the test process.
void onPeriod (void* user, void* buffers, int)
{
    auto* heard = static_cast<Heard*> (user);
    auto** b = static_cast<std::int32_t**> (buffers);
    long long s = 0;
    if (b[0] != nullptr)
        for (int i = 0; i < 32; ++i)
            s += b[0][i];
    heard->sum += s;
    ++heard->periods;
}

bool moreThan (const Heard& h, long long periods, int seconds = 20)
{
    const auto from = h.periods.load();
    return test::waitUntil ([&] { return h.periods.load() > from + periods; }, seconds);
}
} // namespace

// Two programs of the device API on one daemon. The driver has one buffer client: the second
// program takes the stream, the first is told in the log and gets it back when the second ends;
// the sections the first mapped stay valid all along, so that it can stop and start again.
TEST (TwoPrograms, TheFirstGetsTheStreamBackAndKeepsItsSectionsWhenASecondHasUsedTheDaemon)
{
    const auto socket = (test::freshDir ("two-programs") / "plekdrv.sock").string();
    test::ChildProcess daemon ({ PLEKTRA_PLEKDRVD, socket, "--ramp", "--cpu", "none" });
    ASSERT_TRUE (test::waitUntil ([&] { return daemon.finished() || test::RawClient (socket).listInterfaces(); })) << daemon.err();
    device::DeviceIo::setCurrent (std::make_shared<daemon::DaemonDeviceIo> (socket));
    Heard heard;
    {
        AudioQSR first;
        first.setUserCallback (onPeriod);
        first.setUserData (&heard);
        ASSERT_EQ (first.openDevice (nullptr), 0) << daemon.err();
        ASSERT_EQ (first.start(), 0);
        ASSERT_TRUE (moreThan (heard, 50)) << daemon.err();

        for (int round = 0; round < 2; ++round)
        {
            SCOPED_TRACE (round);
            test::ChildProcess second ({ PLEKTRA_PROBE, socket, "--periods", "300" });
            ASSERT_TRUE (second.waitForEnd (60));
            EXPECT_EQ (second.exitCode(), 0) << second.out() << second.err();
            EXPECT_NE (second.out().find ("periods="), std::string::npos) << second.out();
            // Back to the first without its doing anything.
            EXPECT_TRUE (moreThan (heard, 100)) << daemon.err();
        }
        EXPECT_NE (daemon.err().find ("takes it over"), std::string::npos) << daemon.err();
        EXPECT_NE (daemon.err().find ("streams again"), std::string::npos) << daemon.err();

        // Its own stop and start (the program's Reset Device) with the sections it has.
        ASSERT_EQ (first.stop(), 0);
        ASSERT_EQ (first.start(), 0);
        EXPECT_TRUE (moreThan (heard, 100)) << daemon.err();
        first.stop();
        first.closeDevice();
    }
    device::DeviceIo::setCurrent (nullptr);
    ::kill (daemon.pid, SIGTERM);
    EXPECT_TRUE (daemon.waitForEnd());
}

// What another program's request takes from the driver is never told to this one as an unmap;
// what its own request lets go of is.
TEST (TwoPrograms, OnlyAProgramsOwnRequestUnmapsItsSections)
{
    auto process = std::make_shared<daemon::RemoteProcess>();
    auto section = wdm::KSection::create (4096);
    ASSERT_NE (section, nullptr);
    daemon::Request request;
    daemon::Reply reply;
    std::vector<int> fds;
    process->beginRequest (request);
    const auto address = process->mapSection (section, 0, 4096);
    process->endRequest (reply, fds);
    ASSERT_NE (address, 0u);
    ASSERT_EQ (reply.mapCount, 1u);

    // Another program's request, on its own connection's thread.
    std::thread ([&] { EXPECT_TRUE (process->unmapSection (address)); }).join();
    process->beginRequest (request);
    reply = daemon::Reply {};
    fds.clear();
    process->endRequest (reply, fds);
    EXPECT_EQ (reply.unmapCount, 0u) << "the program would unmap what its stream thread reads";

    process->beginRequest (request);
    const auto again = process->mapSection (section, 0, 4096);
    EXPECT_TRUE (process->unmapSection (again));
    reply = daemon::Reply {};
    fds.clear();
    process->endRequest (reply, fds);
    ASSERT_EQ (reply.unmapCount, 1u);
    EXPECT_EQ (reply.unmaps[0], again);
}
