// The interface's kept settings on the road a user takes: the daemon started without PLEKTRA_HOME,
// a rate change applied and saved through the driver connection's request, and a new daemon that
// finds it again. (A rate asked for alone is applied and not kept: the driver writes its key only
// when the settings are saved.)
#include "device/api/CDeviceConnection.h"
#include "device/common/DeviceProtocol.h"
#include "device/common/SettingsBlock.h"
#include "device/daemon/DaemonDeviceIo.h"
#include "tests/device/daemon/DaemonClient.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
namespace fs = std::filesystem;
using plektra::test::ChildProcess;

// plekdrvd with the virtual interface, in a user's environment: a home of its own and none of the
// variables the tests use to move folders.
std::unique_ptr<ChildProcess> startDaemon (const fs::path& home, const std::string& socket)
{
    auto daemon = std::make_unique<ChildProcess> (std::vector<std::string> {
        "/usr/bin/env", "-u", "PLEKTRA_HOME", "-u", "PLEKTRA_DRIVER_KEY_DIR", "-u", "PLEKTRA_MACHINE_DIR", "-u", "XDG_DATA_HOME",
        "-u", "XDG_CONFIG_HOME", "HOME=" + home.string(), PLEKTRA_PLEKDRVD, socket, "--virtual", "--cpu", "none", "--sound=null" });
    EXPECT_TRUE (plektra::test::waitUntil ([&] { return daemon->finished() || plektra::test::RawClient (socket).listInterfaces(); }))
        << daemon->err();
    EXPECT_FALSE (daemon->finished()) << daemon->err();
    return daemon;
}

int stop (ChildProcess& daemon)
{
    ::kill (daemon.pid, SIGTERM);
    return daemon.waitForEnd() ? daemon.exitCode() : -1;
}

// The programs' side of the driver connection.
struct Program
{
    std::shared_ptr<plektra::daemon::DaemonDeviceIo> io;
    CDeviceConnection driver;

    explicit Program (const std::string& socket) : io (std::make_shared<plektra::daemon::DaemonDeviceIo> (socket)), driver (io)
    {
        EXPECT_EQ (driver.openDriverDevices (plektra::device::interfaceClassGuid, (int) plektra::device::identitySignatureLow,
                                             (int) plektra::device::identitySignatureHigh),
                   1);
        driver.selectDevice (0);
    }
    ~Program() { driver.closeDriverDevices(); }
    plektra::device::SettingsBlock read()
    {
        plektra::device::SettingsBlock s {};
        EXPECT_TRUE (driver.readSettingsBlock (&s));
        return s;
    }
};

TEST (KeptInterfaceSettings, ARateChangeSurvivesADaemonRestartInTheUsersDataFolder)
{
    const auto home = plektra::test::freshDir ("user-home");
    const auto socket = (plektra::test::freshDir ("kept-settings") / "plekdrv.sock").string();
    {
        auto daemon = startDaemon (home, socket);
        {
            Program program (socket);
            auto settings = program.read();
            ASSERT_EQ (settings.sampleRate, 44100u);
            settings.sampleRate = 48000;
            EXPECT_TRUE (program.driver.saveSettingsBlock (&settings));
            EXPECT_EQ (program.read().sampleRate, 48000u);
        }
        EXPECT_EQ (stop (*daemon), 0) << daemon->err();
    }

    // Where the driver key's rule puts it: the user's own data folder, nowhere shared.
    const auto kept = home / ".local/share/plektra/PlekDRV/0000/Mixer.value";
    EXPECT_TRUE (fs::exists (kept));
    EXPECT_FALSE (fs::exists ("/tmp/.local/share/plektra/PlekDRV/0000/Mixer.value"));

    auto daemon = startDaemon (home, socket);
    {
        Program program (socket);
        EXPECT_EQ (program.read().sampleRate, 48000u) << "the rate did not survive the restart";
    }
    EXPECT_EQ (stop (*daemon), 0) << daemon->err();
}
} // namespace
