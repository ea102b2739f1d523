// The initialiser against the driver in this process serving the virtual interface, whose HID
// function's reports are recorded on their way; then the program itself for its single instance
// and its end on SIGTERM.
#include "device/common/DeviceProtocol.h"
#include "device/daemon/DeviceDaemon.h"
#include "device/driver/InProcessDeviceIo.h"
#include "device/driver/PnpManager.h"
#include "device/driver/DeviceState.h"
#include "device/driver/FunctionDevice.h"
#include "device/usb/SimulatedBus.h"
#include "device/usb/SimulatedHid.h"
#include "device/virtual/BufferSoundPort.h"
#include "device/virtual/VirtualInterface.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/InitPlek/CommandReports.h"
#include "tools/InitPlek/DeviceInitialiser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace
{
namespace ip = plektra::tools::initplek;
using plektra::device::HidAccess;

// The system's HID list as a user sees it: a node of someone else's comes first and cannot be
// opened. Every report written to the interface is kept.
class RecordingHid : public HidAccess
{
public:
    explicit RecordingHid (plektra::usb::SimulatedBus& bus) : inner (bus) {}
    std::vector<std::string> devices() override
    {
        auto list = inner.devices();
        list.insert (list.begin(), "denied");
        return list;
    }
    Handle open (const std::string& path) override { return path == "denied" ? 0 : inner.open (path); }
    void close (Handle h) override { inner.close (h); }
    bool attributes (Handle h, Attributes& out) override { return inner.attributes (h, out); }
    bool caps (Handle h, Caps& out) override { return inner.caps (h, out); }
    int writeReport (Handle h, const std::uint8_t* report, int length) override
    {
        {
            std::lock_guard g (lock);
            reports.emplace_back (report, report + length);
        }
        if (slow)
            std::this_thread::sleep_for (std::chrono::milliseconds (30));
        return inner.writeReport (h, report, length);
    }
    int readReport (Handle h, std::uint8_t* b, int c, int t) override { return inner.readReport (h, b, c, t); }

    std::vector<std::string> commands() { return plektra::test::initplek::commandsOf (all()); }
    std::vector<std::vector<std::uint8_t>> all()
    {
        std::lock_guard g (lock);
        return reports;
    }
    void clear()
    {
        std::lock_guard g (lock);
        reports.clear();
    }
    std::atomic<bool> slow { false };

private:
    plektra::usb::SimulatedHid inner;
    std::mutex lock;
    std::vector<std::vector<std::uint8_t>> reports;
};

// The shared wait, stretched by the run's wait scale: a fixed 10 s ran out under ThreadSanitizer on a
// busy machine while InitPlek was still taking the interface back after a plug.
bool waitFor (const std::function<bool()>& condition, int seconds = plektra::test::waitSeconds)
{
    return plektra::test::waitUntil (condition, seconds);
}

const auto& sequence = plektra::test::initplek::reinitSequence;
using plektra::test::initplek::joined;

struct Initialiser : ::testing::Test
{
    std::shared_ptr<plektra::device::BufferSoundPort> port = std::make_shared<plektra::device::BufferSoundPort>();
    std::shared_ptr<plektra::device::VirtualInterface> device = std::make_shared<plektra::device::VirtualInterface> (port);
    plektra::usb::SimulatedBus bus;
    std::unique_ptr<plektra::driver::PnpManager> pnp;
    std::shared_ptr<plektra::driver::InProcessDeviceIo> io = std::make_shared<plektra::driver::InProcessDeviceIo>();
    std::shared_ptr<RecordingHid> hid = std::make_shared<RecordingHid> (bus);
    int busPort = -1;

    void SetUp() override
    {
        pnp = std::make_unique<plektra::driver::PnpManager> (bus);
        busPort = bus.attach (device);
    }
    void TearDown() override { pnp.reset(); }
    plektra::driver::DeviceState& state() { return *pnp->devices().at (0)->deviceState(); }
    bool eventGiven()
    {
        std::lock_guard g (state().eventLock);
        return state().reinitEvent != nullptr;
    }
};

TEST_F (Initialiser, StartSendsZeroThen6020ThenTheSequenceByteForByte)
{
    ip::DeviceInitialiser init (io, hid);
    init.start();
    EXPECT_TRUE (init.isConnected());
    EXPECT_EQ (hid->commands(), joined ({ { "00", "6020" }, sequence })) << "past the node it cannot open, in three searches";
    EXPECT_TRUE (eventGiven()) << "the driver holds the re-initialisation event";
    plektra::test::initplek::expectWholeReports (hid->all());
    EXPECT_EQ (ip::commandReport (ip::Command::c6060, 30), (std::vector<std::uint8_t> { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                                                        0x81, 0x60, 0x60, 0, 0, 0, 0, 0 }));
}

TEST_F (Initialiser, RateChangesBringSequencesAndQuickOnesOneMore)
{
    ip::DeviceInitialiser init (io, hid);
    init.start();
    hid->clear();
    state().signalReinit();
    ASSERT_TRUE (waitFor ([&] { return init.workerSequences() == 1; }));
    EXPECT_EQ (hid->commands(), sequence);

    // Three more while a sequence is going out: they make one further sequence.
    hid->clear();
    hid->slow = true;
    state().signalReinit();
    ASSERT_TRUE (waitFor ([&] { return ! hid->commands().empty(); }));
    for (int i = 0; i < 3; ++i)
        state().signalReinit();
    ASSERT_TRUE (waitFor ([&] { return init.workerSequences() == 3; }));
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    EXPECT_EQ (init.workerSequences(), 3);
    EXPECT_EQ (hid->commands(), joined ({ sequence, sequence }));
}

TEST_F (Initialiser, UnplugAndReplugReconnect)
{
    ip::DeviceInitialiser init (io, hid);
    init.start();
    bus.detach (busPort);
    init.interfaceRemoved();
    EXPECT_FALSE (init.isConnected());
    hid->clear();
    init.hidArrived();
    EXPECT_TRUE (hid->commands().empty()) << "no interface, nothing sent";

    busPort = bus.attach (device);
    init.hidArrived();
    init.interfaceArrived();
    EXPECT_TRUE (init.isConnected());
    EXPECT_EQ (hid->commands(), joined ({ { "6020" }, sequence }));
    EXPECT_TRUE (eventGiven()) << "a new event is given to the driver";
    hid->clear();
    state().signalReinit();
    ASSERT_TRUE (waitFor ([&] { return init.workerSequences() == 1; }));
}

TEST_F (Initialiser, StopSendsZeroAndWithdrawsTheEvent)
{
    ip::DeviceInitialiser init (io, hid);
    init.start();
    hid->clear();
    init.stop();
    EXPECT_EQ (hid->commands(), (std::vector<std::string> { "00" }));
    EXPECT_FALSE (init.isConnected());
    EXPECT_FALSE (eventGiven());
    state().signalReinit();
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    EXPECT_EQ (hid->commands().size(), 1u) << "no worker is left to answer";
}

TEST_F (Initialiser, WithoutTheInterfaceNothingIsSent)
{
    bus.detach (busPort);
    ip::DeviceInitialiser init (io, hid);
    init.start();
    init.hidArrived();
    EXPECT_FALSE (init.isConnected());
    EXPECT_TRUE (hid->commands().empty());
    init.stop();
    EXPECT_TRUE (hid->commands().empty());
}

// The program: a second start ends at once with 0; SIGTERM ends the first with 0. No daemon runs
// here, so neither finds an interface to write to.
TEST (InitPlekProgram, SecondStartEndsAndSigtermEndsTheFirst)
{
    const auto home = plektra::test::freshDir ("initplek-home");
    ::setenv ("PLEKTRA_HOME", home.c_str(), 1);
    ::setenv ("PLEKTRA_DEVICE_SOCKET", (home / "no-daemon.sock").c_str(), 1);
    pid_t first = -1;
    const char* argv[] = { PLEKTRA_INITPLEK, nullptr };
    ASSERT_EQ (posix_spawn (&first, PLEKTRA_INITPLEK, nullptr, nullptr, const_cast<char**> (argv), environ), 0);
    ASSERT_TRUE (waitFor ([&] { return std::filesystem::exists (home / "runtime/initplek.sock"); }));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ (plektra::test::runProgram ({ PLEKTRA_INITPLEK }), 0);
    EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (2)) << "the second start ends at once";
    EXPECT_EQ (::waitpid (first, nullptr, WNOHANG), 0) << "the first still runs";
    ::kill (first, SIGTERM);
    int status = -1;
    ASSERT_TRUE (waitFor ([&] { return ::waitpid (first, &status, WNOHANG) == first; }, 5));
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 0);
    ::unsetenv ("PLEKTRA_HOME");
    ::unsetenv ("PLEKTRA_DEVICE_SOCKET");
}

// Without a session's runtime folder the program's socket goes into this user's own folder in the
// temporary folder, as every socket of ours does, never into the temporary folder itself, where
// another user could have made that name first.
TEST (InitPlekProgram, WithoutARuntimeFolderItsSocketLiesInAFolderOfItsUsersOwn)
{
    const auto home = plektra::test::freshDir ("initplek-no-runtime");
    const auto temp = home / "tmp";
    std::filesystem::create_directories (temp);
    const auto own = temp / ("plektra-" + std::to_string (::geteuid()));
    const std::string env[] = { "HOME=" + home.string(), "TMPDIR=" + temp.string(),
                                "PLEKTRA_DEVICE_SOCKET=" + (home / "no-daemon.sock").string() };
    std::vector<char*> envp;
    for (const auto& e : env)
        envp.push_back (const_cast<char*> (e.c_str()));
    envp.push_back (nullptr);
    pid_t program = -1;
    const char* argv[] = { PLEKTRA_INITPLEK, nullptr };
    ASSERT_EQ (posix_spawn (&program, PLEKTRA_INITPLEK, nullptr, nullptr, const_cast<char**> (argv), envp.data()), 0);
    EXPECT_TRUE (waitFor ([&] { return std::filesystem::exists (own / "initplek.sock"); }));
    EXPECT_FALSE (std::filesystem::exists (temp / "initplek.sock"));
    ::kill (program, SIGTERM);
    int status = -1;
    ASSERT_TRUE (waitFor ([&] { return ::waitpid (program, &status, WNOHANG) == program; }, 5));
    EXPECT_TRUE (WIFEXITED (status));
}

// The program against a daemon that serves this test's bus: the virtual interface unplugged and
// plugged in at the daemon reaches InitPlek as the daemon's notices, and what InitPlek gives and
// takes back of the driver can be looked at here.
TEST_F (Initialiser, TheProgramFollowsUnplugAndPlugAtTheDaemonAndWithdrawsItsEventOnSigterm)
{
    const auto home = plektra::test::freshDir ("initplek-served");
    const auto socket = (home / "plekdrv.sock").string();
    plektra::daemon::DeviceDaemon daemon (socket);
    daemon.setHid (hid);
    ASSERT_TRUE (daemon.start());
    ::setenv ("PLEKTRA_HOME", home.c_str(), 1);
    ::setenv ("PLEKTRA_DEVICE_SOCKET", socket.c_str(), 1);
    pid_t program = -1;
    const char* argv[] = { PLEKTRA_INITPLEK, nullptr };
    ASSERT_EQ (posix_spawn (&program, PLEKTRA_INITPLEK, nullptr, nullptr, const_cast<char**> (argv), environ), 0);
    ::unsetenv ("PLEKTRA_HOME");
    ::unsetenv ("PLEKTRA_DEVICE_SOCKET");
    EXPECT_TRUE (waitFor ([&] { return hid->commands().size() == 6 && eventGiven(); }));

    hid->clear();
    bus.detach (busPort);
    std::this_thread::sleep_for (std::chrono::milliseconds (200));
    EXPECT_TRUE (hid->commands().empty()) << "nothing to send to while the interface is away";
    busPort = bus.attach (device);
    EXPECT_TRUE (waitFor ([&] { return hid->commands().size() == 5 && eventGiven(); }));
    EXPECT_EQ (hid->commands(), joined ({ { "6020" }, sequence })) << "its HID function, then the driver's interface";

    hid->clear();
    state().signalReinit();
    EXPECT_TRUE (waitFor ([&] { return hid->commands().size() == 4; }));

    ::kill (program, SIGTERM);
    int status = -1;
    ASSERT_TRUE (waitFor ([&] { return ::waitpid (program, &status, WNOHANG) == program; }, 5));
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);
    EXPECT_EQ (hid->commands(), joined ({ sequence, { "00" } }));
    EXPECT_FALSE (eventGiven()) << "the event was taken back from the driver";
    plektra::test::initplek::expectWholeReports (hid->all());
}
} // namespace
