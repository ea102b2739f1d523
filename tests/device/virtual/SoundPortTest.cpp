#include "device/common/RealtimeThread.h"
#include "device/virtual/FileSoundPort.h"
#include "device/virtual/JackSoundPort.h"
#include "tests/device/virtual/JackTestServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

using namespace plektra;

namespace
{
std::vector<std::uint8_t> readAll (const std::filesystem::path& p)
{
    std::ifstream in (p, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), {} };
}
void writeAll (const std::filesystem::path& p, const void* data, std::size_t bytes)
{
    std::ofstream out (p, std::ios::binary);
    out.write (static_cast<const char*> (data), static_cast<std::streamsize> (bytes));
}
} // namespace

TEST (FileSoundPort, ReadsWavFilesMadeBySoxAtEveryWidthAndLoops)
{
    if (! test::hasProgram ("sox"))
        FAIL() << "sox is not installed (scripts/deps.sh installs it)";
    const auto dir = test::freshDir ("fileport");
    // 100 stereo frames: left counts up, right counts down, as 16-bit samples.
    std::vector<std::int16_t> raw;
    for (int f = 0; f < 100; ++f)
        raw.push_back (static_cast<std::int16_t> (f * 100)), raw.push_back (static_cast<std::int16_t> (-f * 100));
    writeAll (dir / "in.raw16", raw.data(), raw.size() * 2);
    for (int bits : { 16, 24, 32 })
    {
        SCOPED_TRACE (bits);
        const auto wav = dir / ("in" + std::to_string (bits) + ".wav");
        ASSERT_EQ (test::runProgram ({ "sox", "-r", "48000", "-e", "signed", "-b", "16", "-c", "2", "-t", "raw", (dir / "in.raw16").string(), "-b",
                                       std::to_string (bits), wav.string() }),
                   0);
        device::FileSoundPort port;
        ASSERT_TRUE (port.openInput (wav)) << port.lastError();
        EXPECT_EQ (port.inputSampleRate(), 48000);
        std::int32_t got[2 * 150];
        port.setLoop (bits == 32);
        port.capture (got, 150);
        EXPECT_EQ (got[2 * 7], 700 << 16);
        EXPECT_EQ (got[2 * 7 + 1], -700 << 16);
        EXPECT_EQ (got[2 * 99], 9900 << 16);
        // Past the end: silence, or the start again when looping.
        EXPECT_EQ (got[2 * 101], bits == 32 ? (100 << 16) : 0);
        EXPECT_EQ (port.framesRead(), bits == 32 ? 150u : 100u);
    }
    // A mono file feeds both inputs.
    const auto mono = dir / "mono.wav";
    ASSERT_EQ (test::runProgram ({ "sox", "-r", "44100", "-e", "signed", "-b", "16", "-c", "2", "-t", "raw", (dir / "in.raw16").string(), "-c", "1", mono.string(), "remix", "1" }), 0);
    device::FileSoundPort port;
    ASSERT_TRUE (port.openInput (mono)) << port.lastError();
    std::int32_t got[2 * 10];
    port.capture (got, 10);
    EXPECT_EQ (got[2 * 3], 300 << 16);
    EXPECT_EQ (got[2 * 3 + 1], 300 << 16);
}

TEST (FileSoundPort, RefusesWhatItCannotReadAndKeepsThePortSilent)
{
    const auto dir = test::freshDir ("fileport-bad");
    const char text[] = "not a sound file at all";
    writeAll (dir / "text.wav", text, sizeof text);
    std::uint8_t float32[44] = { 'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 3, 0, 2, 0,
                                 0x44, 0xAC, 0, 0, 0, 0, 0, 0, 8, 0, 32, 0, 'd', 'a', 't', 'a', 0, 0, 0, 0 };
    writeAll (dir / "float.wav", float32, sizeof float32);
    for (const char* name : { "text.wav", "float.wav", "absent.wav" })
    {
        SCOPED_TRACE (name);
        device::FileSoundPort port;
        EXPECT_FALSE (port.openInput (dir / name));
        EXPECT_FALSE (port.lastError().empty());
        std::int32_t got[4] = { 1, 1, 1, 1 };
        port.capture (got, 2);
        EXPECT_EQ (got[0], 0);
    }
    device::FileSoundPort port;
    EXPECT_FALSE (port.openOutput (dir / "no-such-folder" / "out.wav"));
}

TEST (FileSoundPort, WritesTheOutputsAsAWavFileThatSoxReadsBack)
{
    if (! test::hasProgram ("sox"))
        FAIL() << "sox is not installed (scripts/deps.sh installs it)";
    const auto dir = test::freshDir ("fileport-out");
    const auto wav = dir / "out.wav";
    writeAll (wav, "old", 3);   // an earlier recording stays until the new one is complete
    device::FileSoundPort port;
    port.configure (48000);
    ASSERT_TRUE (port.openOutput (wav)) << port.lastError();
    std::vector<std::int32_t> frames;
    for (int packet = 0; packet < 200; ++packet)
    {
        std::int32_t block[2 * 48];
        for (int f = 0; f < 48; ++f)
        {
            block[2 * f] = (packet * 48 + f) << 8;
            block[2 * f + 1] = -((packet * 48 + f) << 8);
        }
        port.play (block, 48);
        frames.insert (frames.end(), block, block + 96);
    }
    EXPECT_EQ (readAll (wav).size(), 3u);
    ASSERT_TRUE (port.closeOutput()) << port.lastError();
    EXPECT_EQ (port.framesDropped(), 0u);
    std::string info;
    ASSERT_EQ (test::runProgram ({ "soxi", "-r", wav.string() }, &info), 0);
    EXPECT_EQ (std::stoi (info), 48000);
    const auto back = dir / "back.raw";
    ASSERT_EQ (test::runProgram ({ "sox", wav.string(), "-t", "raw", "-e", "signed", "-b", "32", back.string() }), 0);
    const auto bytes = readAll (back);
    ASSERT_EQ (bytes.size(), frames.size() * 4);
    EXPECT_EQ (std::memcmp (bytes.data(), frames.data(), bytes.size()), 0);
}

// A JACK server of our own (dummy back end, no real-time), named so that it meets no other.
struct JackServer : ::testing::Test
{
    std::string name = "plektra-test-" + std::to_string (::getpid());
    std::unique_ptr<test::JackTestServer> server;

    void SetUp() override
    {
        if (! device::JackSoundPort::isAvailable() || ! test::hasProgram ("jackd"))
            GTEST_SKIP() << "no JACK";
        server = std::make_unique<test::JackTestServer> (name, 48000, 512);
        ASSERT_TRUE (server->waitUntilUp());
    }
    void TearDown() override { server.reset(); }
    // The server's ports come a moment after its socket; the deadline only turns a server that
    // never takes a client into a failure.
    std::unique_ptr<device::JackSoundPort> connect (int clockCpu = -1)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (15);
        for (;;)
        {
            auto port = std::make_unique<device::JackSoundPort> ("plektra-test", name, clockCpu);
            if (port->isOpen() || std::chrono::steady_clock::now() > deadline)
                return port;
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }
    }
};

TEST_F (JackServer, OutputsLoopedBackArriveAtTheInputs)
{
    auto port = connect();
    ASSERT_TRUE (port->isOpen()) << port->lastError();
    EXPECT_EQ (port->jackSampleRate(), 48000);
    // At the server's own rate no converter is in the way, so the samples come back exact.
    port->configure (48000);
    ASSERT_TRUE (port->connectLoop (0, 0));
    ASSERT_TRUE (port->connectLoop (1, 1));
    // Play as the bus's clock would (48 frames a millisecond) until the loop brings the samples
    // back; half scale and a quarter are exact in JACK's float samples.
    std::int32_t out[2 * 48], in[2 * 48];
    for (int f = 0; f < 48; ++f)
        out[2 * f] = 0x40000000, out[2 * f + 1] = -0x20000000;
    bool back = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (15);
    while (! back && std::chrono::steady_clock::now() < deadline)
    {
        port->play (out, 48);
        port->capture (in, 48);
        for (int f = 0; f < 48; ++f)
            back = back || (in[2 * f] == 0x40000000 && in[2 * f + 1] == -0x20000000);
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    EXPECT_TRUE (back);
    EXPECT_GT (port->jackPeriods(), 0u);
}

TEST_F (JackServer, TheProcessThreadStaysOffTheBusClocksCpu)
{
    const int clockCpu = device::sharedStreamCpu();
    if (clockCpu < 0)
        GTEST_SKIP() << "one CPU: nowhere else to go";
    auto port = connect (clockCpu);
    ASSERT_TRUE (port->isOpen()) << port->lastError();
    // Its first period comes after the thread's start, where it keeps off the clock's CPU.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (15);
    while (port->jackPeriods() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    ASSERT_GT (port->jackPeriods(), 0u);
    EXPECT_FALSE (port->processThreadMayRunOn (clockCpu));
    cpu_set_t allowed;
    ASSERT_EQ (sched_getaffinity (0, sizeof allowed, &allowed), 0);
    for (int cpu = 0; cpu < clockCpu; ++cpu)
        if (CPU_ISSET (cpu, &allowed))
        {
            EXPECT_TRUE (port->processThreadMayRunOn (cpu)) << cpu;
        }
}

// A real-time server runs its thread and its clients' process threads at fixed FIFO priorities:
// the bus clock that only follows its periods goes under all of them. A server that is not real
// time leaves the clock its own priority.
TEST_F (JackServer, TheBusClockStaysUnderARealtimeServersThreads)
{
    auto plain = connect();
    ASSERT_TRUE (plain->isOpen()) << plain->lastError();
    EXPECT_EQ (plain->clockPriority(), 0);
    plain.reset();

    test::JackTestServer server ("plektra-rt-" + std::to_string (::getpid()), 48000, 256, true);
    ASSERT_TRUE (server.waitUntilUp());
    device::JackSoundPort port ("plektra-test", server.name);
    ASSERT_TRUE (port.isOpen()) << port.lastError();
    ASSERT_TRUE (test::waitUntil ([&] { return port.jackPeriods() > 0; }));
    // Ours: the port's process thread is this process's only FIFO thread.
    const int client = test::highestFifoPriority (::getpid());
    const int serverOwn = test::highestFifoPriority (server.pid);
    if (client == 0 || serverOwn == 0)
        GTEST_SKIP() << "the server could not run its threads in real time here";
    EXPECT_GE (port.clockPriority(), 1);
    EXPECT_LT (port.clockPriority(), client);
    EXPECT_LT (port.clockPriority(), serverOwn);
}

namespace
{
bool pinThread (pid_t tid, int cpu)
{
    cpu_set_t one;
    CPU_ZERO (&one);
    CPU_SET (cpu, &one);
    return ::sched_setaffinity (tid, sizeof one, &one) == 0;
}
} // namespace

// A real-time server's thread wakes the client's thread every period. Where both share a CPU no
// other CPU has to be woken (which in a virtual machine can take longer than a period): the port's
// thread goes to the server thread's CPU and follows it there, but not onto the bus clock's unless
// the clock is to share it too.
TEST (JackSoundPort, AtARealtimeServerTheProcessThreadFollowsTheServersThreadButNotOntoTheClocksCpu)
{
    const int clockCpu = device::sharedStreamCpu();
    cpu_set_t allowed;
    ASSERT_EQ (sched_getaffinity (0, sizeof allowed, &allowed), 0);
    std::vector<int> others;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET (cpu, &allowed) && cpu != clockCpu)
            others.push_back (cpu);
    if (clockCpu < 0 || others.size() < 2)
        GTEST_SKIP() << "fewer than three CPUs";
    test::JackTestServer server ("plektra-follow-" + std::to_string (::getpid()), 48000, 256, true);
    ASSERT_TRUE (server.waitUntilUp());
    const pid_t serverThread = test::highestFifoThread (server.pid);
    if (serverThread == 0)
        GTEST_SKIP() << "the server could not run its threads in real time here";
    // Moved before the port opens, and again while it plays.
    ASSERT_TRUE (pinThread (serverThread, others[0]));
    device::JackSoundPort port ("plektra-test", server.name, clockCpu);
    ASSERT_TRUE (port.isOpen()) << port.lastError();
    ASSERT_TRUE (test::waitUntil ([&] { return port.jackPeriods() > 0; }));
    const auto onlyOn = [&] (int cpu) {
        for (int c : others)
            if (port.processThreadMayRunOn (c) != (c == cpu))
                return false;
        return ! port.processThreadMayRunOn (clockCpu);
    };
    EXPECT_TRUE (test::waitUntil ([&] { return port.serverCpu() == others[0] && onlyOn (others[0]); }, 10)) << port.serverCpu();
    EXPECT_NE (port.threadPlacement().find ("CPU " + std::to_string (others[0]) + ","), std::string::npos) << port.threadPlacement();

    ASSERT_TRUE (pinThread (serverThread, others[1]));
    EXPECT_TRUE (test::waitUntil ([&] { return port.serverCpu() == others[1] && onlyOn (others[1]); }, 10)) << port.serverCpu();

    // On the clock's CPU the server would share it with the clock: the thread goes anywhere else.
    ASSERT_TRUE (pinThread (serverThread, clockCpu));
    EXPECT_TRUE (test::waitUntil ([&] {
        if (port.serverCpu() != -2 || port.processThreadMayRunOn (clockCpu))
            return false;
        for (int c : others)
            if (! port.processThreadMayRunOn (c))
                return false;
        return true;
    }, 10)) << port.serverCpu();
    EXPECT_TRUE (port.threadPlacement().empty());
    // Once the clock is to share the server's CPU (the daemon then moves it there), so does this one.
    EXPECT_EQ (port.shareCpuWithClock(), clockCpu);
    EXPECT_TRUE (port.processThreadMayRunOn (clockCpu));
    for (int c : others)
        EXPECT_FALSE (port.processThreadMayRunOn (c)) << c;
    const auto periods = port.jackPeriods();
    EXPECT_TRUE (test::waitUntil ([&] { return port.jackPeriods() > periods + 10; }));
}

TEST (JackSoundPort, WithoutAServerItSaysSoAndStaysSilent)
{
    device::JackSoundPort port ("plektra-test", "plektra-no-such-server");
    EXPECT_FALSE (port.isOpen());
    EXPECT_FALSE (port.lastError().empty());
    std::int32_t in[4] = { 1, 1, 1, 1 };
    port.capture (in, 2);
    EXPECT_EQ (in[0], 0);
}
