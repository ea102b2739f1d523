/*
 * Times and grades an audio loop: a child daemon joins a running JACK server, the program attaches
 * through the daemon's socket, and a client plays a signal while recording what returns. The
 * daemon has to be up before ProgramThroughDaemon is built on its socket and before
 * ToneClient::connect names its ports. Samples are handled on JACK's thread, which the test thread
 * follows through atomics: recordAgain asks for a take, full tells that its buffers are at rest.
 * analyse then hands both buffers to numpy through files and returns the figures by name.
 */
#pragma once

#include "common/audio/CPKAudioDeviceManager.h"
#include "common/audio/CPKAudioIODevice.h"
#include "common/audio/CPKAudioProcessor.h"
#include "common/audio/CPKDeviceInterfaceEventSource.h"
#include "common/engine/CPKEffectManager.h"
#include "device/common/DeviceProtocol.h"
#include "device/daemon/DaemonDeviceIo.h"
#include "tests/device/virtual/JackTestServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

// The guitarist's path end to end: a JACK server's dummy back end as the sound card, plekdrvd
// playing through it, and the program's processor streaming through the daemon with every module
// bypassed. A JACK client of the test plays a tone into plekdrvd's input 1 and records its output 1.
namespace plektra::test
{
// plekdrvd as a child process, its log kept in a file.
struct DaemonChild
{
    // 0 stands for no child, both after a failed spawn and after stop().
    pid_t pid = 0;
    std::filesystem::path log;

    // args[0] must be the program's full path, since posix_spawn does not search PATH. A failed
    // start throws nothing; it shows as pid 0 and a log that never fills.
    DaemonChild (const std::vector<std::string>& args, const std::filesystem::path& logFile) : log (logFile)
    {
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init (&fa);
        posix_spawn_file_actions_addopen (&fa, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen (&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The actions run in the order added, so stderr duplicates the log already opened as
        // stdout. Sharing one file offset, the two streams do not overwrite each other.
        posix_spawn_file_actions_adddup2 (&fa, 1, 2);
        // These pointers lead into the strings of args, which outlive the spawn call.
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back (const_cast<char*> (a.c_str()));
        argv.push_back (nullptr);
        // posix_spawn returns the error number and may leave pid unspecified on failure, hence the
        // reset.
        if (posix_spawn (&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0)
            pid = 0;
        posix_spawn_file_actions_destroy (&fa);
    }
    // A failed ASSERT leaves the test early; the child is still ended and reaped here.
    ~DaemonChild() { stop(); }
    // Reads the file afresh on each call, so it can be polled while the daemon writes; the last
    // line may then be incomplete.
    std::string text() const
    {
        std::ifstream in (log);
        return std::string (std::istreambuf_iterator<char> (in), {});
    }
    // How the daemon ended: "exit 0", "signal 13", or empty when it was not running.
    std::string stop()
    {
        std::string how;
        // kill with pid 0 would signal the test's whole process group.
        if (pid > 0)
        {
            ::kill (pid, SIGTERM);
            int status = 0;
            // Blocks until the child has ended. One that died earlier is still waiting to be
            // reaped, so its own exit code or signal is what gets reported.
            if (::waitpid (pid, &status, 0) == pid)
                how = WIFSIGNALED (status) ? "signal " + std::to_string (WTERMSIG (status)) : "exit " + std::to_string (WEXITSTATUS (status));
            // Makes a second stop(), such as the destructor's, a no-op that cannot hit a reused
            // pid.
            pid = 0;
        }
        return how;
    }
};

// The test's own JACK client: a tone out, a recording in, both kept frame for frame.
struct ToneClient
{
    jack_client_t* client = nullptr;
    jack_port_t* out = nullptr;
    jack_port_t* in = nullptr;
    // Sized once in the constructor and never resized, so JACK's thread can index them without a
    // lock.
    std::vector<float> sent, heard;
    // Frames of the current take recorded so far, written by process alone.
    std::atomic<std::size_t> at { 0 };
    std::atomic<bool> playing { false };
    // The test thread raises takesAsked and JACK's thread answers in takesBegun; while they
    // differ, a take is pending.
    std::atomic<int> takesAsked { 0 }, takesBegun { 0 };
    double frequency = 441.0;
    double amplitude = 0.25;
    double rate = 44100;
    std::uint64_t phase = 0;

    ToneClient (const std::string& server, std::size_t frames) : sent (frames, 0.0f), heard (frames, 0.0f)
    {
        jack_status_t status {};
        // JackServerName makes the call read the extra name argument. With JackNoStartServer a
        // missing server gives null instead of a newly started one.
        client = jack_client_open ("plektra-tone", static_cast<jack_options_t> (JackNoStartServer | JackServerName), &status, server.c_str());
        if (client == nullptr)
            return;
        // The rate, ports and callback are all set before activation, because process uses them
        // from its first period.
        rate = jack_get_sample_rate (client);
        out = jack_port_register (client, "tone", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        in = jack_port_register (client, "recording", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback (client, &ToneClient::process, this);
        jack_activate (client);
    }
    ~ToneClient()
    {
        if (client != nullptr)
        {
            // Ends the callbacks before the members they use are destroyed.
            jack_deactivate (client);
            jack_client_close (client);
        }
    }
    bool connect()
    {
        // JACK takes the source port first, and refuses ports of a client that is not active.
        return client != nullptr && jack_connect (client, jack_port_name (out), "plekdrvd:in_1") == 0
               && jack_connect (client, "plekdrvd:out_1", jack_port_name (in)) == 0;
    }
    // A new take of the tone and the sweep from their start, recorded from the next period on.
    void recordAgain()
    {
        // Raising the count makes full() false at once, so a wait begun right after this cannot
        // take the previous recording for the new one.
        takesAsked.fetch_add (1);
        playing = true;
    }
    // Tells of a take only after recordAgain: before the first one, process already fills the
    // buffers with silence sent and whatever is heard. The take's number is read before the
    // position, the reverse of the order process stores them in.
    bool full() const { return takesBegun.load() == takesAsked.load() && at.load() >= sent.size(); }
    // Runs on JACK's real-time thread, so it must not lock, allocate or touch files.
    static int process (jack_nframes_t frames, void* arg)
    {
        auto& self = *static_cast<ToneClient*> (arg);
        auto* o = static_cast<float*> (jack_port_get_buffer (self.out, frames));
        auto* i = static_cast<float*> (jack_port_get_buffer (self.in, frames));
        const bool on = self.playing.load();
        // Several requests between two periods merge into one take: asked 3 with begun 1 goes
        // straight to 3.
        if (const int asked = self.takesAsked.load(); asked != self.takesBegun.load())
        {
            // The recording's start before the take's number: a reader that sees the new take never
            // sees the last take's end as this one's.
            self.at.store (0);
            self.phase = 0;
            self.takesBegun.store (asked);
        }
        auto at = self.at.load();
        for (jack_nframes_t f = 0; f < frames; ++f)
        {
            // Two seconds of the tone, then a sweep from 200 Hz up, whose one lag tells the delay.
            float s = 0.0f;
            // While silent the phase rests, so a period caught between recordAgain's two stores
            // records zeros ahead of the tone; analyse looks for the first non-zero sample.
            if (on)
            {
                const double t = static_cast<double> (self.phase++) / self.rate;
                const double sweepFrom = 2.0;
                // The sweep's frequency is the slope of its phase, 200 + 1200 u Hz at u seconds
                // into it: 3200 Hz after 2.5 s. The 441 Hz tone completes 882 whole cycles in its
                // two seconds, so the change comes at a zero crossing.
                s = static_cast<float> (self.amplitude
                                        * (t < sweepFrom ? std::sin (2 * M_PI * self.frequency * t)
                                                         : std::sin (2 * M_PI * (200.0 * (t - sweepFrom) + 600.0 * (t - sweepFrom) * (t - sweepFrom)))));
            }
            o[f] = s;
            // Once the buffers are full the signal plays on but nothing more is stored. Both share
            // one index, so a shift between them is the loop's delay.
            if (at < self.sent.size())
            {
                self.sent[at] = s;
                self.heard[at] = i[f];
                ++at;
            }
        }
        // Published after the samples are written, so a reader that sees the end also sees the
        // whole take.
        self.at.store (at);
        return 0;
    }
};

// numpy's reading of the recording: the sweep's delay (the median of its eighths, each given too),
// the tone's pitch and level, as "key=value" lines.
inline std::map<std::string, double> analyse (const std::vector<float>& sent, const std::vector<float>& heard, double rate,
                                              const std::filesystem::path& dir)
{
    // Raw floats without a header, as np.fromfile expects; each take overwrites the last one's
    // files.
    const auto write = [] (const std::filesystem::path& p, const std::vector<float>& v) {
        std::ofstream out (p, std::ios::binary);
        out.write (reinterpret_cast<const char*> (v.data()), static_cast<std::streamsize> (v.size() * sizeof (float)));
    };
    write (dir / "sent.f32", sent);
    write (dir / "heard.f32", heard);
    // Each window needs an eighth of a second plus the half second of lags. For 198450 frames at
    // 44100 Hz with the first non-zero sample at frame 1, windows start from 88201 to 170881,
    // sixteen in all. The level is the ratio of heard to sent RMS, so 1 means equally loud. FFT
    // bins are about 0.17 Hz apart, and a parabola through the peak reads between them.
    const std::string script = R"(
import sys, numpy as np
sent = np.fromfile(sys.argv[1], dtype=np.float32).astype(np.float64)
heard = np.fromfile(sys.argv[2], dtype=np.float32).astype(np.float64)
rate = float(sys.argv[3])
start = int(np.argmax(np.abs(sent) > 0))
sweep = start + int(2 * rate)
# The delay: the lag of each eighth of a second of the sweep, between none and half a second, and
# their median. An xrun of a loaded machine spoils the eighth it falls in (its lag is then
# anywhere), and the rings brought back to their pre-fill after a run of them move the delay by a
# few frames between eighths, so that one correlation over the whole sweep no longer adds up at one
# lag and has peaked at a spoilt part, 1200 frames off every eighth's.
lags = int(rate / 2)
eighth = int(rate / 8)
eighths = []
for at in range(sweep, len(sent) - eighth - lags + 1, eighth):
    corr = np.correlate(heard[at: at + eighth + lags], sent[at: at + eighth], mode='valid')[: lags]
    eighths.append(int(np.argmax(corr)))
delay = float(np.median(eighths))
# The tone's steady part, clear of the start and of the sweep.
steady = heard[int(start + delay + 0.5 * rate): int(sweep + delay)]
tone = sent[int(start + 0.5 * rate): sweep]
level = np.sqrt(np.mean(steady ** 2)) / np.sqrt(np.mean(tone ** 2))
# The pitch of each tenth of a second from the FFT, and their median: an xrun of a loaded machine
# spoils a block or two, not the reading.
def pitch_of(block):
    spectrum = np.abs(np.fft.rfft(block * np.hanning(len(block)), 1 << 18))
    k = int(np.argmax(spectrum))
    a, b, c = spectrum[k - 1], spectrum[k], spectrum[k + 1]
    return (k + 0.5 * (a - c) / (a - 2 * b + c)) * rate / (1 << 18)
step = int(rate / 10)
pitch = float(np.median([pitch_of(steady[i: i + step]) for i in range(0, len(steady) - step, step)]))
blocks = steady[: len(steady) // 2205 * 2205].reshape(-1, 2205)
rms = np.sqrt(np.mean(blocks ** 2, axis=1))
print("delay=%.1f" % delay)
print("eighths=%d" % len(eighths))
for k, lag in enumerate(eighths):
    print("eighth%d=%d" % (k, lag))
print("level=%.5f" % level)
print("pitch=%.3f" % pitch)
print("spread=%.3f" % (20 * np.log10(rms.max() / max(rms.min(), 1e-12))))
)";
    std::string output;
    const int code = runProgram ({ "/usr/bin/python3", "-c", script, (dir / "sent.f32").string(), (dir / "heard.f32").string(),
                                   std::to_string (rate) },
                                 &output);
    std::map<std::string, double> values;
    if (code != 0)
        return values;
    std::istringstream lines (output);
    std::string line;
    // "eighth3=1741" becomes values["eighth3"] = 1741; lines without "=" are skipped.
    while (std::getline (lines, line))
        if (const auto eq = line.find ('='); eq != std::string::npos)
            values[line.substr (0, eq)] = std::stod (line.substr (eq + 1));
    return values;
}

// The program's side: the processor with every module bypassed, streaming through the daemon on `socket`.
struct ProgramThroughDaemon
{
    CPKEffectManager* engine = nullptr;
    std::unique_ptr<CPKAudioProcessor> processor;
    CPKAudioDeviceManager* manager = nullptr;

    explicit ProgramThroughDaemon (const std::string& socket)
    {
        device::DeviceIo::setCurrent (std::make_shared<daemon::DaemonDeviceIo> (socket));
        // Holds its own copy of socket, as it outlives this constructor. The file is read again on
        // each call; a missing file or key leaves the caller's number untouched.
        CPKAudioIODevice::setLatencySource ([socket] (int& in, int& out) {
            std::ifstream file (socket + ".sound");
            std::string line;
            while (std::getline (file, line))
            {
                // 13 and 14 are the lengths of the two keys, so "inputLatency=256" yields 256.
                if (line.rfind ("inputLatency=", 0) == 0)
                    in = std::stoi (line.substr (13));
                if (line.rfind ("outputLatency=", 0) == 0)
                    out = std::stoi (line.substr (14));
            }
            return true;
        });
        engine = CPKEffectManager::getInstance();
        // Drops whatever is posted, so those functions never run.
        engine->setMessagePoster ([] (std::function<void()>) {});
        for (int m = 0; m < 9; ++m)
            engine->setModuleBypassed (m, true);
        processor = std::make_unique<CPKAudioProcessor>();
        processor->setLinks (nullptr, nullptr, engine, nullptr);
        CPKAudioIODevice::setEventSourceFactory (
            [] { return std::make_unique<CPKDeviceInterfaceEventSource> (device::interfaceClassGuid); });
        manager = CPKAudioDeviceManager::getInstance();
    }
    ~ProgramThroughDaemon()
    {
        // The manager goes first, while the hooks, processor and engine it may work with still
        // exist; the processor goes before the engine it was linked to.
        CPKAudioDeviceManager::releaseInstance();
        CPKAudioIODevice::setEventSourceFactory (nullptr);
        CPKAudioIODevice::setLatencySource (nullptr);
        processor.reset();
        CPKEffectManager::releaseInstance();
        device::DeviceIo::setCurrent (nullptr);
    }
    bool start()
    {
        // The device is fetched anew on each try because it may still be null. On a timeout the
        // processor is never attached.
        if (! waitUntil ([this] { return manager->getDevice() != nullptr && manager->getDevice()->isPlaying(); }, 20))
            return false;
        manager->setAudioProcessor (processor.get());
        processor->processingEnabled = true;
        return true;
    }
};
} // namespace plektra::test
