#include "device/common/CommandBlock.h"
#include "device/daemon/DaemonDeviceIo.h"
#include "device/daemon/DaemonHidAccess.h"
#include "device/daemon/DaemonProtocol.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace plektra;

namespace
{
// A daemon played by the test on one connection: it answers each request only once the test lets
// it, so that the test knows where the program waits. Every answer carries the number of the
// request it answers: at block offset 52 and in the block's first 16-bit word.
struct ScriptedDaemon
{
    int listenFd = -1;
    std::atomic<int> received { 0 };
    std::atomic<int> allowed { 0 };
    std::atomic<bool> ending { false };
    std::thread thread;

    explicit ScriptedDaemon (const std::string& path)
    {
        listenFd = ::socket (AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        sockaddr_un addr {};
        addr.sun_family = AF_UNIX;
        std::strncpy (addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        if (::bind (listenFd, reinterpret_cast<sockaddr*> (&addr), sizeof addr) != 0 || ::listen (listenFd, 4) != 0)
        {
            ::close (listenFd);
            listenFd = -1;
            return;
        }
        thread = std::thread ([this] { serve(); });
    }
    ~ScriptedDaemon()
    {
        ending = true;
        allowed = 1 << 30;
        if (listenFd >= 0)
            ::shutdown (listenFd, SHUT_RDWR);
        if (thread.joinable())
            thread.join();
        if (listenFd >= 0)
            ::close (listenFd);
    }
    void serve()
    {
        const int fd = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        auto request = std::make_unique<daemon::Request>();
        auto reply = std::make_unique<daemon::Reply>();
        while (::recv (fd, request.get(), sizeof *request, 0) == static_cast<ssize_t> (sizeof *request))
        {
            const int number = ++received;
            while (allowed.load() < number)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            if (ending)
                break;
            *reply = daemon::Reply {};
            reply->handle = 1;
            std::memcpy (reply->block, request->block, sizeof reply->block);
            device::CommandBlock answer;
            std::memcpy (answer.bytes, reply->block, 128);
            answer.setU32 (52, static_cast<std::uint32_t> (number));
            std::memcpy (reply->block, answer.bytes, 128);
            reply->block[0] = static_cast<std::uint8_t> (number);
            reply->block[1] = 0;
            if (::send (fd, reply.get(), sizeof *reply, MSG_NOSIGNAL) != static_cast<ssize_t> (sizeof *reply))
                break;
        }
        ::close (fd);
    }
};

std::atomic<int> signalsTaken { 0 };
void takeSignal (int) { ++signalsTaken; }

// Whether thread `tid` of this process waits in a receive from a socket now.
bool isReceiving (long tid)
{
    std::ifstream in ("/proc/self/task/" + std::to_string (tid) + "/syscall");
    long current = -1;
    return static_cast<bool> (in >> current) && (current == SYS_recvmsg || current == SYS_recvfrom);
}

struct Channel
{
    const char* name;
    // Opens what the request names on a fresh connection to `path`; then each ask() returns the
    // number of the request the answer it read belongs to (-1 when the call failed).
    std::function<std::function<int()> (const std::string& path)> open;
};

const Channel channels[] = {
    { "driver channel",
      [] (const std::string& path) -> std::function<int()> {
          auto io = std::make_shared<daemon::DaemonDeviceIo> (path);
          const auto handle = io->open ("\\\\?\\interface");
          return [io, handle] {
              auto block = device::CommandBlock::make (5, 8);
              std::uint32_t information = 0;
              const auto status = io->control (handle, 0x222000, block.bytes, 128, 128, &information);
              return status == 0 ? static_cast<int> (block.u32 (52)) : -1;
          };
      } },
    { "HID channel",
      [] (const std::string& path) -> std::function<int()> {
          auto hid = std::make_shared<daemon::DaemonHidAccess> (path);
          const auto handle = hid->open ("hid-device");
          return [hid, handle] {
              device::HidAccess::Caps caps {};
              return hid->caps (handle, caps) ? caps.inputReportLength : -1;
          };
      } },
};
} // namespace

// A signal that reaches the program's thread while it waits for the daemon's answer is no failure
// of the request: the answer is still read as that request's. Were it left unread, the next request
// would read it as its own, and every request after that its predecessor's answer.
TEST (DaemonChannel, ASignalWhileWaitingForTheAnswerNeitherFailsTheRequestNorShiftsTheAnswersAfterIt)
{
    struct sigaction taking {}, old {};
    taking.sa_handler = takeSignal;
    sigemptyset (&taking.sa_mask);
    taking.sa_flags = 0;   // not restarted: the wait returns with EINTR
    ASSERT_EQ (::sigaction (SIGUSR1, &taking, &old), 0);
    for (const auto& channel : channels)
    {
        SCOPED_TRACE (channel.name);
        const auto path = (test::freshDir ("daemon-channel") / "plekdrv.sock").string();
        ScriptedDaemon daemon (path);
        ASSERT_GE (daemon.listenFd, 0);
        daemon.allowed = 1;   // the open
        std::atomic<long> tid { 0 };
        std::atomic<int> first { 0 }, second { 0 };
        std::thread program ([&] {
            tid = static_cast<long> (::syscall (SYS_gettid));
            const auto ask = channel.open (path);
            first = ask();
            second = ask();
        });
        struct JoinAtEnd
        {
            std::thread& thread;
            ScriptedDaemon& daemon;
            ~JoinAtEnd()
            {
                daemon.allowed = 1 << 30;
                if (thread.joinable())
                    thread.join();
            }
        } joinAtEnd { program, daemon };
        // The program has sent its first request and waits for the answer.
        ASSERT_TRUE (test::waitUntil ([&] { return daemon.received.load() >= 2 && isReceiving (tid.load()); }, 30));
        const int before = signalsTaken.load();
        ::pthread_kill (program.native_handle(), SIGUSR1);
        ASSERT_TRUE (test::waitUntil ([&] { return signalsTaken.load() > before; }, 30));
        daemon.allowed = 1000;
        program.join();
        EXPECT_EQ (first.load(), 2) << "the first request failed or read another's answer";
        EXPECT_EQ (second.load(), 3) << "the second request read an earlier answer";
    }
    ::sigaction (SIGUSR1, &old, nullptr);
}
