// The device daemon: holds the driver for the interfaces on its bus and serves every program.
// It serves a real interface through libusb whenever one is plugged in, and otherwise (or always,
// with --virtual) the virtual interface on a real-time simulated bus; it says which on stderr.
// The virtual interface's analog side is silent, a counting ramp (--ramp, for measurements), files
// (--file-port IN OUT) or the computer's sound system (--sound auto|jack[:server]|alsa[:device]|null),
// whose periods then pace the bus in place of the monotonic clock.
//
//   plekdrvd [socket] [--virtual] [--ramp] [--file-port IN|- OUT|-] [--jack-port SERVER]
//            [--sound CHOICE] [--no-connect] [--exit-when-idle]
//            [--frames-per-wake N] [--cpu N|none] [--hid-record FILE] [--help]
//
// The sound system chosen, its latency, the round trip once a program streams (the sound system's
// and the interface's, as the driver measures it) and the xruns (at most once a second) go to
// stderr; the latency also goes to "<socket>.sound", where the programs read it. A daemon started with
// --exit-when-idle (the program starts it so) ends a few seconds after its last program left, or
// when a program that wants another sound system asks while it serves no other (Op::retire).
//
// One daemon serves a socket: a second one started on a socket where a daemon answers says so and
// ends, leaving the first serving; a socket file nobody answers on is replaced.
//
// The bus clock wakes when the driver next needs it (a period fills), not every frame;
// --frames-per-wake N (1 to 16, default 1) makes it wake at most every N ms: fewer wake-ups where
// each costs much, periods up to N - 1 ms later.
// The bus clock is kept on one CPU, by default the highest this daemon may use (behind a real-time
// JACK server, the CPU of the server's own thread), and the first program to stream keeps its
// stream thread there: each period then wakes a thread on the CPU already awake instead of a
// sleeping one (on a virtual machine the latter costs several times more). --cpu none leaves both
// where the system puts them.
//
// --control pedal=0..1023 | switch1=press | switch2=press (given once or more) starts no daemon: it
// moves the virtual interface's expression pedal (heel 0, toe 1023) or presses a foot switch on the
// daemon that serves the socket, and ends. The interface's switches latch: a press flips the
// switch's bit once, and the programs take each change of the bit as one press. The programs see the move in the
// interface's HID state reports, as they see a real pedal's; a user without the interface (and every
// test) can so assign, calibrate and step with the pedal and switches.
//
// --hid-record FILE appends every HID output report the programs write through the daemon to FILE,
// one line of hexadecimal bytes each, as it goes out: what the interface was told, and in which
// order, can be read there without the interface's firmware.
#include "device/common/RealtimeThread.h"
#include "device/daemon/DaemonConnection.h"
#include "device/daemon/DaemonProtocol.h"
#include "device/daemon/DeviceDaemon.h"
#include "device/daemon/app/CommandLine.h"
#include "device/driver/DeviceState.h"
#include "device/driver/PnpManager.h"
#include "device/virtual/DaemonBus.h"
#include "device/virtual/BufferSoundPort.h"
#include "device/virtual/FileSoundPort.h"
#include "device/virtual/JackSoundPort.h"
#include "device/virtual/SoundChoice.h"
#if PLEKTRA_HAVE_LIBUSB
#include "device/usb/LibusbApi.h"
#endif

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <fstream>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>
#include <atomic>
#include <chrono>
#include <thread>

namespace
{
// Frame n carries ((n mod 0x7FFFFF) + 1) << 8 on both inputs, so a program can tell lost frames.
std::int32_t rampSample (std::uint64_t frame, int)
{
    return static_cast<std::int32_t> (((frame % 0x7FFFFF) + 1) << 8);
}

constexpr const char* usage =
    "usage: plekdrvd [socket] [--virtual] [--ramp] [--file-port IN|- OUT|-] [--jack-port SERVER] [--sound CHOICE] [--no-connect]\n"
    "                [--exit-when-idle] [--frames-per-wake N] [--cpu N|none] [--hid-record FILE]\n"
    "       plekdrvd [socket] --control pedal=0..1023|switch1=press|switch2=press ...\n"
    "  socket               where programs reach the driver (default $PLEKTRA_DEVICE_SOCKET, else plekdrv.sock in\n"
    "                       $PLEKTRA_HOME/runtime, else in $XDG_RUNTIME_DIR when it is the user's and 0700, else in\n"
    "                       a 0700 folder plektra-<uid> of the user's own in the temporary folder); refused while\n"
    "                       another daemon answers there. Programs of other users are refused (root aside)\n"
    "  --virtual            serve the virtual interface even when a real one is plugged in\n"
    "  --ramp               a counting ramp on the inputs, for measurements\n"
    "  --file-port IN OUT   the analog side reads IN and writes OUT (- for none)\n"
    "  --jack-port SERVER   the analog side is the JACK server SERVER (an error when it does not answer)\n"
    "  --sound CHOICE       the analog side is the computer's sound system: auto (JACK, else ALSA's default\n"
    "                       device, else the null port), jack[:server], alsa[:device] or null (the default);\n"
    "                       one that cannot be opened falls to the next\n"
    "  --no-connect         JACK: leave the ports unconnected (routing is the user's)\n"
    "  --exit-when-idle     end a few seconds after the last program left (Plektra starts it so); a program\n"
    "                       that asks for another sound system may end it sooner while it serves no other\n"
    "  --frames-per-wake N  the bus clock wakes at most every N ms (1 to 16, default 1)\n"
    "  --cpu N|none         the CPU the bus clock is kept on (default: a real-time JACK server's own, else\n"
    "                       the highest), or none\n"
    "  --hid-record FILE    append each HID output report written through the daemon to FILE, in hex\n"
    "  --control MOVE       start no daemon: move the virtual interface of the daemon serving the socket, as a\n"
    "                       foot would, and end: pedal=N (0 heel to 1023 toe), switch1=press, switch2=press (the\n"
    "                       switches latch, as the interface's do: a press flips the switch's bit once, which\n"
    "                       the programs take as one press); they see it in the interface's pedal and\n"
    "                       foot-switch reports\n"
    "  --help               this text\n";

// One --control move: which control, and its value as the daemon takes it.
bool parseControl (const std::string& text, std::uint32_t& control, std::uint64_t& value)
{
    namespace d = plektra::daemon;
    const auto eq = text.find ('=');
    if (eq == std::string::npos)
        return false;
    const auto name = text.substr (0, eq), v = text.substr (eq + 1);
    if (name == "pedal")
    {
        long long n = 0;
        if (! plektra::daemon::commandLine::whole ("plekdrvd", "--control pedal", v.c_str(), 0, d::virtualPedalTop, n))
            return false;
        control = static_cast<std::uint32_t> (d::VirtualControl::pedal);
        value = static_cast<std::uint64_t> (n);
        return true;
    }
    if ((name == "switch1" || name == "switch2") && v == "press")
    {
        control = static_cast<std::uint32_t> (name == "switch1" ? d::VirtualControl::switch1 : d::VirtualControl::switch2);
        value = 1;
        return true;
    }
    return false;
}

// Sends the moves in order to the daemon on `path`; the exit status of the program.
int sendControls (const std::string& path, const std::vector<std::string>& moves)
{
    namespace d = plektra::daemon;
    const int fd = d::connectToDaemon (path);
    if (fd < 0)
    {
        std::fprintf (stderr, "plekdrvd: no daemon of this user answers on %s\n", path.c_str());
        return 1;
    }
    auto request = std::make_unique<d::Request>();
    auto reply = std::make_unique<d::Reply>();
    int result = 0;
    for (const auto& m : moves)
    {
        std::uint32_t control = 0;
        std::uint64_t value = 0;
        parseControl (m, control, value);   // checked before
        *request = d::Request {};
        request->op = d::Op::virtualControl;
        request->code = control;
        request->handle = value;
        if (::send (fd, request.get(), sizeof *request, MSG_NOSIGNAL) != static_cast<ssize_t> (sizeof *request)
            || ::recv (fd, reply.get(), sizeof *reply, 0) != static_cast<ssize_t> (sizeof *reply))
        {
            std::fprintf (stderr, "plekdrvd: the daemon on %s did not answer\n", path.c_str());
            result = 1;
            break;
        }
        if (reply->status != 0)
        {
            std::fprintf (stderr, "plekdrvd: %s was refused: %s\n", m.c_str(),
                          reply->status == 0xC0000010u ? "the daemon serves no virtual interface now" : "the daemon does not take that value");
            result = 1;
            break;
        }
    }
    ::close (fd);
    return result;
}
void say (const std::string& m)
{
    std::fprintf (stderr, "plekdrvd: %s\n", m.c_str());
}

// What the programs read of the sound system: written whole to a temporary file and renamed.
// The latencies are the whole round trip the buffer client hears: the sound system's (its own,
// the pre-fill, the converter) and, once a program streams, the interface's: the captured period
// on the input side, the rest of what the driver measured on the output side. A real interface
// has its own converters and latency: nothing is told while one is served.
struct SoundStatus
{
    int input = 0, output = 0;
    bool lost = false;
    std::string port;   // what the sound system side is, in words
    int rate = 0;       // the sound system's rate
    bool operator== (const SoundStatus&) const = default;
};

SoundStatus soundStatus (const plektra::device::SoundSystemPort* system, const plektra::driver::PnpManager::RoundTrip& trip, bool servesVirtual)
{
    SoundStatus s;
    if (! servesVirtual)
        return s;
    if (system != nullptr && system->isLost())
    {
        s.lost = true;
        return s;
    }
    if (system != nullptr)
    {
        s.input = system->inputLatencyFrames();
        s.output = system->outputLatencyFrames();
        s.port = system->describe();
        s.rate = system->systemRate();
    }
    if (trip.frames > 0)
    {
        s.input += std::min (trip.period, trip.frames);
        s.output += trip.frames - std::min (trip.period, trip.frames);
    }
    return s;
}

void writeSoundStatus (const std::string& socket, const std::string& name, const std::string& asked, const SoundStatus& status)
{
    if (name.empty())
        return;
    const auto path = socket + ".sound";
    const auto temporary = path + ".tmp";
    {
        std::ofstream out (temporary, std::ios::trunc);
        out << "system=" << name << "\n";
        // What it was asked for: a program that asks for the same uses it as it is.
        out << "asked=" << asked << "\n";
        out << "inputLatency=" << status.input << "\n";
        out << "outputLatency=" << status.output << "\n";
        out << "lost=" << (status.lost ? 1 : 0) << "\n";
        out << "rate=" << status.rate << "\n";
        out << "port=" << status.port << "\n";
        if (! out.flush())
            return;
    }
    std::rename (temporary.c_str(), path.c_str());
}

// The daemon's HID functions, with each output report written to a file on its way.
class RecordedHid : public plektra::device::HidAccess
{
public:
    RecordedHid (std::shared_ptr<plektra::device::HidAccess> h, std::FILE* f) : inner (std::move (h)), file (f) {}
    ~RecordedHid() override { std::fclose (file); }
    std::vector<std::string> devices() override { return inner->devices(); }
    Handle open (const std::string& path) override { return inner->open (path); }
    void close (Handle h) override { inner->close (h); }
    bool attributes (Handle h, Attributes& out) override { return inner->attributes (h, out); }
    bool caps (Handle h, Caps& out) override { return inner->caps (h, out); }
    int writeReport (Handle h, const std::uint8_t* report, int length) override
    {
        {
            // Programs write on their own connections' threads: one line at a time.
            std::lock_guard g (lock);
            for (int i = 0; i < length; ++i)
                std::fprintf (file, "%02x", report[i]);
            std::fputc ('\n', file);
            std::fflush (file);
        }
        return inner->writeReport (h, report, length);
    }
    int readReport (Handle h, std::uint8_t* buffer, int capacity, int timeoutMs) override
    {
        return inner->readReport (h, buffer, capacity, timeoutMs);
    }

private:
    std::shared_ptr<plektra::device::HidAccess> inner;
    std::FILE* file;
    std::mutex lock;
};

// Seconds without a program before a daemon started with --exit-when-idle ends: after its last
// program left, and after its start (the program that started it may never have come).
constexpr int idleSecondsAfterLast = 3;
constexpr int idleSecondsAfterStart = 15;
} // namespace

int main (int argc, char** argv)
{
    std::string pathError;
    std::string path; // the socket named on the command line, else the user's own (after the options)
    std::shared_ptr<plektra::device::SoundPort> port;
    std::shared_ptr<plektra::device::FileSoundPort> filePort;
    bool ramp = false;
    bool virtualOnly = false;
    bool soundAsked = false, connect = true, exitWhenIdle = false;
    std::string soundAskedText;
    plektra::device::SoundRequest soundRequest;
    soundRequest.kind = plektra::device::SoundRequest::Kind::null;
    int framesPerWake = 1;
    int cpu = plektra::device::sharedStreamCpu();
    bool cpuGiven = false;
    std::string hidRecord;
    std::vector<std::string> controls;
    // Every thread started from here on inherits the blocked signals; main takes them with sigwait. The
    // sound system's threads too (JACK's are started with its client): a stop signal that one of
    // them took would end the daemon at once, its closing lines unwritten, whenever it came while
    // main was between two waits.
    sigset_t stopSignals;
    sigemptyset (&stopSignals);
    sigaddset (&stopSignals, SIGINT);
    sigaddset (&stopSignals, SIGTERM);
    pthread_sigmask (SIG_BLOCK, &stopSignals, nullptr);
    namespace cl = plektra::daemon::commandLine;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h")
        {
            std::fputs (usage, stdout);
            return 0;
        }
        if (a == "--ramp")
            ramp = true;
        else if (a == "--virtual")
            virtualOnly = true;
        else if (a == "--file-port")
        {
            if (i + 2 >= argc)
            {
                std::fprintf (stderr, "plekdrvd: --file-port needs an input and an output (- for none)\n");
                return 2;
            }
            auto file = std::make_shared<plektra::device::FileSoundPort>();
            const std::string in = argv[i + 1], out = argv[i + 2];
            i += 2;
            if (in != "-" && ! file->openInput (in))
            {
                std::fprintf (stderr, "plekdrvd: %s\n", file->lastError().c_str());
                return 1;
            }
            if (out != "-" && ! file->openOutput (out))
            {
                std::fprintf (stderr, "plekdrvd: %s\n", file->lastError().c_str());
                return 1;
            }
            port = file;
            filePort = file;
        }
        else if (a == "--jack-port")
        {
            const char* server = cl::valueOf ("plekdrvd", argc, argv, i);
            if (server == nullptr)
                return 2;
            auto jack = std::make_shared<plektra::device::JackSoundPort> ("plekdrvd", server);
            if (! jack->isOpen())
            {
                std::fprintf (stderr, "plekdrvd: %s\n", jack->lastError().c_str());
                return 1;
            }
            port = jack;
        }
        else if (a == "--sound" || a.rfind ("--sound=", 0) == 0)
        {
            const char* v = a == "--sound" ? cl::valueOf ("plekdrvd", argc, argv, i) : argv[i] + 8;
            if (v == nullptr)
                return 2;
            if (! plektra::device::SoundRequest::parse (v, soundRequest))
            {
                std::fprintf (stderr, "plekdrvd: --sound takes auto, jack[:server], alsa[:device] or null, not \"%s\"\n", v);
                return 2;
            }
            soundAsked = true;
            soundAskedText = v;
        }
        else if (a == "--no-connect")
            connect = false;
        else if (a == "--exit-when-idle")
            exitWhenIdle = true;
        else if (a == "--frames-per-wake")
        {
            const char* v = cl::valueOf ("plekdrvd", argc, argv, i);
            long long n = 0;
            if (v == nullptr || ! cl::whole ("plekdrvd", "--frames-per-wake", v, 1, 16, n))
                return 2;
            framesPerWake = static_cast<int> (n);
        }
        else if (a == "--cpu")
        {
            const char* v = cl::valueOf ("plekdrvd", argc, argv, i);
            long long n = 0;
            if (v == nullptr)
                return 2;
            cpuGiven = true;
            if (std::string (v) == "none")
                cpu = -1;
            else if (cl::whole ("plekdrvd", "--cpu", v, 0, CPU_SETSIZE - 1, n))
                cpu = static_cast<int> (n);
            else
                return 2;
        }
        else if (a == "--hid-record")
        {
            const char* v = cl::valueOf ("plekdrvd", argc, argv, i);
            if (v == nullptr)
                return 2;
            hidRecord = v;
        }
        else if (a == "--control" || a.rfind ("--control=", 0) == 0)
        {
            const char* v = a == "--control" ? cl::valueOf ("plekdrvd", argc, argv, i) : argv[i] + 10;
            if (v == nullptr)
                return 2;
            std::uint32_t control = 0;
            std::uint64_t value = 0;
            if (! parseControl (v, control, value))
            {
                std::fprintf (stderr, "plekdrvd: --control takes pedal=0..1023, switch1=press or switch2=press, not \"%s\"%s\n", v,
                              std::strstr (v, "=down") != nullptr || std::strstr (v, "=up") != nullptr
                                  ? " (the switches latch as the interface's do: a foot presses them, it does not hold them)"
                                  : "");
                return 2;
            }
            controls.push_back (v);
        }
        else if (a.rfind ("-", 0) != 0)
            path = a;
        else
        {
            std::fprintf (stderr, "plekdrvd: unknown option %s\n%s", a.c_str(), usage);
            return 2;
        }
    }
    // Only a daemon named no socket takes the user's own socket folder, and makes it when missing: one
    // handed its socket (by a program, a test or the socket unit) left an empty folder there, which,
    // without TMPDIR and XDG_RUNTIME_DIR, lay in the shared temporary folder.
    if (path.empty())
        path = plektra::daemon::DeviceDaemon::defaultPath (pathError);
    if (! controls.empty())
    {
        if (path.empty())
        {
            std::fprintf (stderr, "plekdrvd: no private folder for the socket: %s\n", pathError.c_str());
            return 1;
        }
        pthread_sigmask (SIG_UNBLOCK, &stopSignals, nullptr);
        return sendControls (path, controls);
    }
    say (plektra::device::lockMemory());
    plektra::device::SoundChoice sound;
    if (port == nullptr && soundAsked && ! ramp)
    {
        plektra::device::SoundOptions options;
        options.connect = connect;
        options.clockCpu = cpu;
        sound = plektra::device::chooseSound (soundRequest, options, say);
        port = sound.port;
    }
    else if (auto jack = std::dynamic_pointer_cast<plektra::device::JackSoundPort> (port))
    {
        sound.system = jack;
        sound.name = "jack";
    }
    if (port == nullptr)
    {
        auto buffer = std::make_shared<plektra::device::BufferSoundPort>();
        if (ramp)
            buffer->setGenerator (rampSample);
        port = buffer;
    }
#if PLEKTRA_HAVE_LIBUSB
    const plektra::usb::LibusbApi* libusb = &plektra::usb::LibusbApi::system();
#else
    const plektra::usb::LibusbApi* libusb = nullptr;
#endif
    plektra::device::DaemonBus served (port, libusb, virtualOnly,
                                       [] (const std::string& m) { std::fprintf (stderr, "plekdrvd: %s\n", m.c_str()); });
    auto& bus = served.simulated();
    plektra::driver::setDriverLog (say);
    plektra::driver::PnpManager pnp (served);
    plektra::daemon::DeviceDaemon daemon (path);
    if (path.empty())
        daemon.setPathError (pathError);
    if (hidRecord.empty())
        daemon.setHid (served.hid());
    else if (auto* file = std::fopen (hidRecord.c_str(), "a"); file != nullptr)
        daemon.setHid (std::make_shared<RecordedHid> (served.hid(), file));
    else
    {
        std::fprintf (stderr, "plekdrvd: cannot open %s to record HID reports: %s\n", hidRecord.c_str(), std::strerror (errno));
        return 1;
    }
    // A foot on the virtual interface: the state its HID reports give the programs.
    daemon.setVirtualControl ([&served, &filePort] (std::uint32_t control, std::uint64_t value) {
        const auto board = served.virtualInterface();
        if (board == nullptr || ! served.servesVirtual())
            return false;
        // The output file's own time line: a clock that stalled and skipped frames puts it behind
        // the wall clock, so a move is told against the file it is heard in.
        const std::string at = filePort != nullptr ? " at output frame " + std::to_string (filePort->outputFrame()) : std::string();
        if (control == static_cast<std::uint32_t> (plektra::daemon::VirtualControl::pedal))
        {
            // The interface reports the pedal as one byte.
            const int byte = static_cast<int> ((value * 255 + plektra::daemon::virtualPedalTop / 2) / plektra::daemon::virtualPedalTop);
            board->setPedal (byte);
            say ("control: pedal " + std::to_string (value) + " (reported as " + std::to_string (byte) + ")" + at);
        }
        else
        {
            const int index = control == static_cast<std::uint32_t> (plektra::daemon::VirtualControl::switch1) ? 0 : 1;
            board->pressFootSwitch (index);
            say ("control: switch" + std::to_string (index + 1) + " pressed (its bit now " + (board->isFootSwitchOn (index) ? "on" : "off") + ")" + at);
        }
        return true;
    });
    // A daemon a program started for itself ends when a later program that wants another sound
    // system asks, as long as it serves nobody else; anyone else's daemon stays as it was started.
    std::atomic<bool> retiring { false };
    daemon.setRetire ([&retiring, exitWhenIdle] (std::size_t connections) {
        if (! exitWhenIdle || connections > 1)
            return false;
        say ("a program asks for another sound system and no other program is served: ending");
        retiring.store (true);
        ::kill (::getpid(), SIGTERM);
        return true;
    });
    // The programs' posted hand-backs are taken before each batch of frames, on the clock.
    daemon.setDrainedByClock (true);
    served.setBatchHook ([&daemon] { daemon.drainPosted(); });
    // One clock: the sound system's periods drive the bus, so the two never drift apart.
    if (sound.system != nullptr)
        bus.setPacer (sound.system);
    // Behind a real-time JACK server whose thread ours shares a CPU with, the clock and the
    // programs' stream threads go there too: each period then runs from the server's wake-up to the
    // program's hand-back on one CPU that is awake anyway, and wakes no other.
    if (! cpuGiven)
        if (auto jack = std::dynamic_pointer_cast<plektra::device::JackSoundPort> (sound.system))
            if (const int shared = jack->shareCpuWithClock(); shared >= 0)
            {
                cpu = shared;
                say ("sound: the bus clock and the programs' stream threads run on CPU " + std::to_string (cpu)
                     + " as well, the JACK server's");
            }
    bus.setClockCpu (cpu);
    daemon.setStreamCpu (cpu);
    if (sound.system != nullptr && sound.system->clockPriority() > 0)
    {
        daemon.setClockPriority (sound.system->clockPriority());
        say ("sound: the bus clock follows the sound server's periods at real-time priority " + std::to_string (sound.system->clockPriority())
             + ", the programs' stream threads under it: all under the server's own threads");
    }
    if (sound.system != nullptr)
        if (const auto placement = sound.system->threadPlacement(); ! placement.empty())
            say ("sound: " + placement);
    bus.startRealtime (framesPerWake);
    // The status is there before the socket answers: a program that finds the daemon answering and
    // no word of what it was asked for would take it for somebody else's, or end it as idle.
    SoundStatus told = soundStatus (sound.system.get(), {}, served.servesVirtual());
    bool toldOnBound = false;
    daemon.setOnBound ([&] {
        writeSoundStatus (path, sound.name, soundAskedText, told);
        toldOnBound = true;
    });
    if (! daemon.start())
    {
        std::fprintf (stderr, "plekdrvd: %s\n", daemon.error().c_str());
        if (toldOnBound && ! sound.name.empty())
            std::remove ((path + ".sound").c_str());
        bus.stopRealtime();
        return 1;
    }
    std::fprintf (stderr, "plekdrvd: serving on %s\n", path.c_str());
    // Once a second: the xruns since the last look, a sound system that went away, the round
    // trip as it changes, an idle end.
    plektra::device::SoundSystemPort::Counters seen;
    bool lostTold = false;
    int tripTold = 0;
    int idleSeconds = 0;
    bool hadProgram = false;
    for (;;)
    {
        const timespec oneSecond { 1, 0 };
        if (sigtimedwait (&stopSignals, nullptr, &oneSecond) > 0)
        {
            // The asking program's reply goes out before its connection closes.
            if (retiring.load())
                std::this_thread::sleep_for (std::chrono::milliseconds (100));
            break;
        }
        auto* system = sound.system.get();
        if (system != nullptr)
        {
            const auto now = system->counters();
            if (now.captureXruns != seen.captureXruns || now.playXruns != seen.playXruns)
                say ("xruns: capture " + std::to_string (now.captureXruns) + " (+" + std::to_string (now.captureXruns - seen.captureXruns)
                     + "), playback " + std::to_string (now.playXruns) + " (+" + std::to_string (now.playXruns - seen.playXruns)
                     + "); short frames: capture " + std::to_string (now.captureShortFrames) + ", playback "
                     + std::to_string (now.playShortFrames));
            seen = now;
            if (system->isLost() && ! lostTold)
            {
                lostTold = true;
                say ("sound: " + system->lostReason() + ": the interface goes on with the null port, paced by the monotonic clock");
            }
            if (! lostTold)
                system->refreshLatency();
        }
        const auto trip = pnp.handBackRoundTrip();
        const auto status = soundStatus (system, trip, served.servesVirtual());
        if (trip.frames > 0 && trip.frames != tripTold && status.input + status.output > 0 && trip.rate > 0)
        {
            tripTold = trip.frames;
            const int whole = status.input + status.output;
            char line[320];
            std::snprintf (line, sizeof line,
                           "sound: round trip %d frames (%.2f ms at %d Hz, %d frames a period): the interface's %d (%d to %d), the sound system's %d",
                           whole, whole * 1000.0 / trip.rate, trip.rate, trip.period, trip.frames, trip.shortest, trip.shortest + trip.period,
                           whole - trip.frames);
            say (line);
        }
        if (! (status == told))
        {
            told = status;
            writeSoundStatus (path, sound.name, soundAskedText, status);
        }
        if (exitWhenIdle)
        {
            if (daemon.connectionCount() > 0)
            {
                hadProgram = true;
                idleSeconds = 0;
            }
            else if (++idleSeconds >= (hadProgram ? idleSecondsAfterLast : idleSecondsAfterStart))
            {
                say (hadProgram ? "the last program left: ending" : "no program came: ending");
                break;
            }
        }
    }
    daemon.stop();
    bus.stopRealtime();
    if (! sound.name.empty())
        std::remove ((path + ".sound").c_str());
    // What the frame clock went through, for measurements: late wake-ups are the machine's doing.
    std::fprintf (stderr, "plekdrvd: frames=%llu lateWakeUps=%llu largestBacklog=%lld skippedFrames=%llu\n",
                  static_cast<unsigned long long> (bus.frameNumber()), static_cast<unsigned long long> (bus.lateWakeUps()),
                  static_cast<long long> (bus.largestBacklog()), static_cast<unsigned long long> (bus.skippedFrames()));
    if (const auto q = pnp.handBackCounts(); q.dropped + q.underruns > 0)
        std::fprintf (stderr, "plekdrvd: hand-back queue: droppedPeriods=%llu underruns=%llu\n", static_cast<unsigned long long> (q.dropped),
                      static_cast<unsigned long long> (q.underruns));
    if (sound.system != nullptr)
    {
        const auto c = sound.system->counters();
        std::fprintf (stderr,
                      "plekdrvd: sound: periods=%llu captureXruns=%llu playXruns=%llu captureShortFrames=%llu playShortFrames=%llu "
                      "captureFill=%d..%d playFill=%d..%d period=%d preFill=%d captureDrift=%d..%d playDrift=%d..%d\n",
                      static_cast<unsigned long long> (c.periods), static_cast<unsigned long long> (c.captureXruns),
                      static_cast<unsigned long long> (c.playXruns), static_cast<unsigned long long> (c.captureShortFrames),
                      static_cast<unsigned long long> (c.playShortFrames), c.captureFillLowest, c.captureFillHighest, c.playFillLowest,
                      c.playFillHighest, sound.system->systemPeriod(), sound.system->preFill(), c.captureDriftLowest, c.captureDriftHighest,
                      c.playDriftLowest, c.playDriftHighest);
    }
    for (const auto& s : bus.stalls())
        std::fprintf (stderr, "plekdrvd: clock stall at %.3f s (monotonic): %d frames due\n", static_cast<double> (s.atNs) * 1e-9, s.frames);
    return 0;
}
