// InitPlek the program against plekdrvd the program, serving the virtual interface and writing
// every HID report it is given to a file: what the interface is told at start, on rate changes by
// other programs, when the daemon goes and comes back, and at the end.
#include "device/api/CDeviceConnection.h"
#include "device/common/DeviceProtocol.h"
#include "device/daemon/DaemonDeviceIo.h"
#include "tests/device/daemon/DaemonClient.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/InitPlek/CommandReports.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace
{
namespace pt = plektra::test::initplek;
using plektra::test::ChildProcess;

struct InitPlekWithDaemon : ::testing::Test
{
    std::filesystem::path home = plektra::test::freshDir ("initplek-daemon");
    std::string socket = (home / "plekdrv.sock").string();
    std::filesystem::path record = home / "hid.txt";
    std::unique_ptr<ChildProcess> daemon;

    void SetUp() override
    {
        ::setenv ("PLEKTRA_HOME", home.c_str(), 1);
        ::setenv ("PLEKTRA_DEVICE_SOCKET", socket.c_str(), 1);
        startDaemon();
    }
    void TearDown() override
    {
        if (daemon != nullptr && ! daemon->finished())
            stopDaemon();
        daemon.reset();
        ::unsetenv ("PLEKTRA_HOME");
        ::unsetenv ("PLEKTRA_DEVICE_SOCKET");
    }
    void startDaemon()
    {
        daemon = std::make_unique<ChildProcess> (
            std::vector<std::string> { PLEKTRA_PLEKDRVD, socket, "--virtual", "--cpu", "none", "--hid-record", record.string() });
        ASSERT_TRUE (plektra::test::waitUntil ([&] { return daemon->finished() || plektra::test::RawClient (socket).listInterfaces(); }))
            << daemon->err();
        ASSERT_FALSE (daemon->finished()) << daemon->err();
    }
    // Ends on SIGTERM with 0 (also under a sanitizer, which would end it otherwise).
    void stopDaemon()
    {
        ::kill (daemon->pid, SIGTERM);
        ASSERT_TRUE (daemon->waitForEnd());
        EXPECT_EQ (daemon->exitCode(), 0) << daemon->err();
    }
    std::unique_ptr<ChildProcess> startInitPlek()
    {
        auto p = std::make_unique<ChildProcess> (std::vector<std::string> { PLEKTRA_INITPLEK });
        EXPECT_TRUE (plektra::test::waitUntil ([&] { return std::filesystem::exists (home / "runtime/initplek.sock"); }));
        return p;
    }
    static int stop (ChildProcess& p)
    {
        ::kill (p.pid, SIGTERM);
        return p.waitForEnd (10) ? p.exitCode() : -1;
    }

    // Every report the daemon was given, in order, across its restarts.
    std::vector<pt::Report> reports() const
    {
        std::vector<pt::Report> out;
        std::ifstream in (record);
        for (std::string line; std::getline (in, line);)
        {
            pt::Report r;
            for (std::size_t i = 0; i + 1 < line.size(); i += 2)
                r.push_back (static_cast<std::uint8_t> (std::stoi (line.substr (i, 2), nullptr, 16)));
            out.push_back (r);
        }
        return out;
    }
    std::vector<std::string> commands() const { return pt::commandsOf (reports()); }
    // Waits until `count` reports have come, and a little longer for any that should not.
    std::vector<std::string> commandsOnceSettled (std::size_t count) const
    {
        plektra::test::waitUntil ([&] { return reports().size() >= count; }, 10);
        return commandsAfterAWhile();
    }
    std::vector<std::string> commandsAfterAWhile() const
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        return commands();
    }
    // Another program changes the rate: it asks for a rate and starts its stream, which sets the
    // interface's rate (and stops it again at once, so that no late period restarts it).
    struct OtherProgram
    {
        std::shared_ptr<plektra::daemon::DaemonDeviceIo> io;
        CDeviceConnection driver;
        std::uint64_t event = plektra::device::DeviceIo::createEvent (false, false);

        explicit OtherProgram (const std::string& socket) : io (std::make_shared<plektra::daemon::DaemonDeviceIo> (socket)), driver (io)
        {
            EXPECT_EQ (driver.openDriverDevices (plektra::device::interfaceClassGuid, (int) plektra::device::identitySignatureLow,
                                                 (int) plektra::device::identitySignatureHigh),
                       1);
            driver.selectDevice (0);
        }
        ~OtherProgram()
        {
            driver.closeDriverDevices();
            plektra::device::DeviceIo::closeEvent (event);
        }
        void changeRate (int rate)
        {
            driver.writeSampleRate (rate);
            driver.setStreamEvent (event, 1);
            driver.setStreamEvent (0, 0);
        }
    };
    void rateChangeByAnotherProgram() { OtherProgram (socket).changeRate (48000); }
};

TEST_F (InitPlekWithDaemon, StartRateChangesSecondStartAndStopByteForByte)
{
    auto initplek = startInitPlek();
    EXPECT_EQ (commandsOnceSettled (6), pt::joined ({ { "00", "6020" }, pt::reinitSequence }));

    EXPECT_EQ (plektra::test::runProgram ({ PLEKTRA_INITPLEK }), 0);
    EXPECT_EQ (commandsAfterAWhile().size(), 6u) << "a second start sends nothing";

    rateChangeByAnotherProgram();
    EXPECT_EQ (commandsOnceSettled (10), pt::joined ({ { "00", "6020" }, pt::reinitSequence, pt::reinitSequence }));

    // Three changes in quick succession. A sequence takes at least 8 ms; changes that come while
    // one goes out make one more between them.
    {
        OtherProgram other (socket);
        const auto began = std::chrono::steady_clock::now();
        for (int rate : { 44100, 96000, 48000 })
            other.changeRate (rate);
        const auto took = std::chrono::steady_clock::now() - began;
        const auto before = 10u;
        plektra::test::waitUntil ([&] { return reports().size() >= before + 4; }, 10);
        std::this_thread::sleep_for (std::chrono::milliseconds (500));
        const auto all = commands();
        ASSERT_GE (all.size(), before + 4);
        const auto added = all.size() - before;
        std::printf ("three quick changes took %.2f ms and brought %zu reports\n", std::chrono::duration<double, std::milli> (took).count(), added);
        EXPECT_EQ (added % 4, 0u) << "whole sequences only";
        EXPECT_EQ (std::vector<std::string> (all.begin() + before, all.begin() + before + 4), pt::reinitSequence);
        if (took < std::chrono::milliseconds (8))
            EXPECT_LE (added, 8u) << "three quick changes make at most one more sequence";
        else
            EXPECT_LE (added, 12u);
    }

    const auto beforeStop = reports().size();
    EXPECT_EQ (stop (*initplek), 0);
    const auto all = commands();
    ASSERT_EQ (all.size(), beforeStop + 1);
    EXPECT_EQ (all.back(), "00");
    pt::expectWholeReports (reports());

    rateChangeByAnotherProgram();
    EXPECT_EQ (commandsAfterAWhile().size(), beforeStop + 1) << "nothing answers a change after the end";
}

// The daemon ending is the interface going; a daemon that comes back is the interface arriving:
// its HID function with it (60 20), then the driver's interface (a new connection, a new event,
// the sequence). Rate changes reach InitPlek through the new daemon.
TEST_F (InitPlekWithDaemon, ADaemonThatRestartsIsReconnected)
{
    auto initplek = startInitPlek();
    ASSERT_EQ (commandsOnceSettled (6).size(), 6u);
    stopDaemon();
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    EXPECT_FALSE (initplek->finished()) << "InitPlek waits for the daemon";
    startDaemon();
    EXPECT_EQ (commandsOnceSettled (11), pt::joined ({ { "00", "6020" }, pt::reinitSequence, { "6020" }, pt::reinitSequence }));

    rateChangeByAnotherProgram();
    EXPECT_EQ (commandsOnceSettled (15), pt::joined ({ { "00", "6020" }, pt::reinitSequence, { "6020" }, pt::reinitSequence, pt::reinitSequence }))
        << "the new daemon's driver holds InitPlek's new event";
    EXPECT_EQ (stop (*initplek), 0);
    EXPECT_EQ (commands().back(), "00");
    pt::expectWholeReports (reports());
}
} // namespace
