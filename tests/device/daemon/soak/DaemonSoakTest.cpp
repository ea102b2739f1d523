#include "tests/device/daemon/DaemonClient.h"

#include <gtest/gtest.h>

using namespace plektra;

// Past the some 31,700 connections after which a daemon that kept its ended threads could start
// no other one and ended for every program.
TEST (DaemonSoak, FortyThousandConnectionsOneAfterAnotherLeaveTheDaemonFlat)
{
    const auto socket = (test::freshDir ("soak") / "plekdrv.sock").string();
    test::DaemonProcess daemon (socket);
    ASSERT_GT (daemon.pid, 0);
    auto connect = [&] (int count) {
        for (int i = 0; i < count; ++i)
        {
            test::RawClient client (socket);
            ASSERT_TRUE (client.listInterfaces()) << "connection " << i << "\n" << daemon.err();
        }
    };
    connect (500);
    const auto addressKb = test::addressSpaceKb (daemon.pid);
    const auto descriptors = test::openDescriptors (daemon.pid);
    for (int round = 0; round < 8; ++round)
    {
        connect (5000);
        if (HasFatalFailure())
            return;
        // Stacks kept for reuse and a memory arena or two; 5,000 kept threads took 40 GB.
        EXPECT_TRUE (test::waitUntil ([&] {
            return test::addressSpaceKb (daemon.pid) <= addressKb + 256 * 1024 && test::openDescriptors (daemon.pid) <= descriptors;
        }, 10)) << "after " << (round + 1) * 5000 << " connections: address space " << addressKb << " -> "
                << test::addressSpaceKb (daemon.pid) << " kB, descriptors " << descriptors << " -> " << test::openDescriptors (daemon.pid);
    }
    EXPECT_FALSE (daemon.finished()) << daemon.err();
}
