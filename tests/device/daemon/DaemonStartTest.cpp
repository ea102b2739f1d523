#include "device/daemon/DeviceDaemon.h"
#include "platform/wdm/NtStatus.h"
#include "DaemonClient.h"
#include "DaemonFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

using namespace plektra;

// A second daemon on a socket where one answers would unlink it and strand the first with every
// program it serves: it says so and does not start.
TEST_F (DaemonFixture, ASecondDaemonOnALiveSocketRefusesAndTheFirstGoesOnServing)
{
    daemon::DeviceDaemon second (path);
    EXPECT_FALSE (second.start());
    EXPECT_NE (second.error().find ("another daemon"), std::string::npos) << second.error();
    EXPECT_TRUE (test::RawClient (path).listInterfaces());

    test::ChildProcess program ({ PLEKTRA_PLEKDRVD, path, "--cpu", "none" });
    ASSERT_TRUE (program.waitForEnd());
    EXPECT_NE (program.exitCode(), 0);
    EXPECT_NE (program.err().find ("another daemon is already serving on " + path), std::string::npos) << program.err();
    EXPECT_TRUE (test::RawClient (path).listInterfaces());
}

// A socket file left by a daemon that ended (nobody answers) is replaced; any other file is not ours.
TEST (DeviceDaemonStart, AStaleSocketIsReplacedAndAnythingElseIsLeftAlone)
{
    const auto dir = test::freshDir ("stale");
    const auto stale = (dir / "plekdrv.sock").string();
    {
        sockaddr_un addr {};
        addr.sun_family = AF_UNIX;
        std::strncpy (addr.sun_path, stale.c_str(), sizeof addr.sun_path - 1);
        const int fd = ::socket (AF_UNIX, SOCK_SEQPACKET, 0);
        ASSERT_EQ (::bind (fd, reinterpret_cast<sockaddr*> (&addr), sizeof addr), 0);
        ::close (fd);
    }
    struct stat st {};
    ASSERT_EQ (::stat (stale.c_str(), &st), 0);
    {
        daemon::DeviceDaemon d (stale);
        ASSERT_TRUE (d.start()) << d.error();
        EXPECT_TRUE (test::RawClient (stale).listInterfaces());
    }
    EXPECT_NE (::stat (stale.c_str(), &st), 0);   // a daemon that stops takes its socket along

    const auto file = (dir / "notes.txt").string();
    std::ofstream (file) << "kept";
    daemon::DeviceDaemon d (file);
    EXPECT_FALSE (d.start());
    EXPECT_NE (d.error().find ("not a socket"), std::string::npos) << d.error();
    std::ifstream in (file);
    std::string text;
    in >> text;
    EXPECT_EQ (text, "kept");
}

// Open and close answer what the driver says, not success: a program must be able to tell that
// its device name or handle is wrong.
TEST_F (DaemonFixture, OpenAndCloseAnswerTheDriversStatus)
{
    test::RawClient client (path);
    ASSERT_TRUE (client.listInterfaces());
    const std::string text = client.reply->text;
    const std::string device = text.substr (0, text.find ('\n'));
    ASSERT_FALSE (device.empty());
    auto ask = [&] (daemon::Op op, const std::string& name, std::uint64_t handle = 0) {
        *client.request = daemon::Request {};
        client.request->op = op;
        client.request->handle = handle;
        std::strncpy (client.request->path, name.c_str(), sizeof client.request->path - 1);
        EXPECT_TRUE (client.ask());
        return client.reply->status;
    };
    struct Case
    {
        const char* what;
        daemon::Op op;
        std::string name;
        std::uint64_t handle;
        wdm::NTSTATUS status;
    };
    const Case cases[] = {
        { "close of a handle never opened", daemon::Op::close, "", 0x1234, wdm::STATUS_INVALID_HANDLE },
        { "close of handle 0", daemon::Op::close, "", 0, wdm::STATUS_INVALID_HANDLE },
        { "open of an empty name", daemon::Op::open, "", 0, wdm::STATUS_OBJECT_NAME_NOT_FOUND },
        { "open of an unknown name", daemon::Op::open, "\\\\?\\no#such#device", 0, wdm::STATUS_OBJECT_NAME_NOT_FOUND },
        { "open of a name with the device's as a prefix", daemon::Op::open, device + "x", 0, wdm::STATUS_OBJECT_NAME_NOT_FOUND },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (ask (c.op, c.name, c.handle), c.status) << c.what;
        EXPECT_EQ (client.reply->handle, 0u) << c.what;
    }
    // A name that fills the message without an end is not cut down to one that might exist.
    *client.request = daemon::Request {};
    client.request->op = daemon::Op::open;
    std::memset (client.request->path, 'x', sizeof client.request->path);
    ASSERT_TRUE (client.ask());
    EXPECT_EQ (client.reply->status, wdm::STATUS_INVALID_PARAMETER);
    EXPECT_EQ (client.reply->handle, 0u);

    EXPECT_EQ (ask (daemon::Op::open, device), wdm::STATUS_SUCCESS);
    const auto handle = client.reply->handle;
    EXPECT_NE (handle, 0u);
    EXPECT_EQ (ask (daemon::Op::close, "", handle), wdm::STATUS_SUCCESS);
    EXPECT_EQ (ask (daemon::Op::close, "", handle), wdm::STATUS_INVALID_HANDLE);
}
