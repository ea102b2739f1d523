#include "device/virtual/AlsaSoundPort.h"
#include "device/virtual/SoundSystemPort.h"
#include "tests/device/virtual/JackTestServer.h"
#include "tests/support/TestSupport.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numeric>
#include <vector>

using namespace plektra;

namespace
{
// A sound system driven by hand: each call is one period of its audio thread.
class HandSystem : public device::SoundSystemPort
{
public:
    HandSystem (int rate, int period)
    {
        prepare (rate, period, period, 2 * period);
    }
    void period (const float* in, float* out, int frames) { systemPeriodInterleaved (in, out, frames); }
    void xrun() { noteSystemXrun (true, true); }
    std::string describe() const override { return "by hand"; }
};

// The bus's side for one wake-up: every 1 ms frame that came due moves `perFrame` frames each way.
struct Bus
{
    device::SoundSystemPort& port;
    int perFrame;
    std::vector<std::int32_t> captured, played;
    std::int32_t next = 1;   // the next value the bus plays (a ramp)

    int wake()
    {
        const int frames = port.waitFrames (0);
        for (int f = 0; f < frames; ++f)
        {
            std::int32_t in[2 * 128], out[2 * 128];
            port.capture (in, perFrame);
            captured.insert (captured.end(), in, in + 2 * perFrame);
            for (int i = 0; i < perFrame; ++i, ++next)
            {
                out[2 * i] = next << 8;
                out[2 * i + 1] = -(next << 8);
                played.push_back (out[2 * i]);
                played.push_back (out[2 * i + 1]);
            }
            port.play (out, perFrame);
        }
        return frames;
    }
};

// Index of the first non-zero left sample.
std::size_t firstSound (const std::vector<float>& interleaved)
{
    for (std::size_t i = 0; i < interleaved.size(); i += 2)
        if (interleaved[i] != 0.0f)
            return i / 2;
    return interleaved.size() / 2;
}

// The frequency of a sine from its positive-going zero crossings.
double frequencyOf (const std::vector<float>& mono, int rate)
{
    std::vector<double> crossings;
    for (std::size_t i = 1; i < mono.size(); ++i)
        if (mono[i - 1] < 0.0f && mono[i] >= 0.0f)
            crossings.push_back (static_cast<double> (i - 1) + mono[i - 1] / (mono[i - 1] - mono[i]));
    if (crossings.size() < 3)
        return 0;
    return rate * static_cast<double> (crossings.size() - 1) / (crossings.back() - crossings.front());
}
} // namespace

TEST (SoundSystemPort, ThePeriodsPaceTheBusAndTheSamplesPassExactlyBehindThePreFill)
{
    HandSystem system (48000, 128);
    ASSERT_TRUE (system.isOpen()) << system.lastError();
    system.configure (48000);
    EXPECT_EQ (system.preFill(), 128 + 49);
    Bus bus { system, 48 };
    std::vector<float> in (2 * 128), out (2 * 128), heard;
    std::int32_t ramp = 1;
    int ran = 0;
    for (int p = 0; p < 400; ++p)
    {
        for (int i = 0; i < 128; ++i, ++ramp)
            in[2 * i] = static_cast<float> (ramp) / 65536.0f, in[2 * i + 1] = -static_cast<float> (ramp) / 65536.0f;
        system.period (in.data(), out.data(), 128);
        heard.insert (heard.end(), out.begin(), out.end());
        ran += bus.wake();
    }
    // One clock: the bus ran exactly the milliseconds the sound system's frames amount to (the first
    // period only sets where it starts).
    EXPECT_EQ (ran, 400 * 128 * 1000 / 48000 - 128 * 1000 / 48000);
    // Capture: silence while the pre-fill builds, then the system's samples, none lost or repeated.
    std::size_t first = 0;
    while (first < bus.captured.size() && bus.captured[first] == 0)
        first += 2;
    ASSERT_LT (first, bus.captured.size());
    // (Frames that came before the bus first asked for any are left behind when the stream starts.)
    for (std::size_t i = first, k = static_cast<std::size_t> (bus.captured[first] >> 15); i + 1 < bus.captured.size(); i += 2, ++k)
        ASSERT_EQ (bus.captured[i], static_cast<std::int32_t> (k << 15)) << "frame " << i / 2;
    // Playback: the bus's samples come out in order behind the pre-fill, sample for sample.
    const auto start = firstSound (heard);
    ASSERT_LT (start, heard.size() / 2);
    for (std::size_t f = start, k = 0; f < heard.size() / 2 && k < bus.played.size() / 2; ++f, ++k)
        ASSERT_EQ (heard[2 * f], static_cast<float> (bus.played[2 * k]) / 2147483648.0f) << "frame " << f;
    const auto c = system.counters();
    EXPECT_EQ (c.captureXruns + c.playXruns, 0u);
    EXPECT_EQ (c.periods, 400u);
    // Steady: after a period the rings hold their pre-fill, give or take the packets' rounding.
    EXPECT_GE (system.playFill(), system.preFill() - 49);
    EXPECT_LE (system.playFill(), system.preFill() + 128 + 49);
    EXPECT_LE (system.captureFill(), system.preFill() + 49);
}

TEST (SoundSystemPort, AnXrunIsCountedAndThePreFillRestored)
{
    HandSystem system (48000, 128);
    system.configure (48000);
    Bus bus { system, 48 };
    std::vector<float> in (2 * 128, 0.25f), out (2 * 128);
    for (int p = 0; p < 50; ++p)
    {
        system.period (in.data(), out.data(), 128);
        bus.wake();
    }
    // The bus misses four periods (its thread was held up): the playback ring runs dry.
    for (int p = 0; p < 4; ++p)
        system.period (in.data(), out.data(), 128);
    bus.wake();
    EXPECT_GE (system.counters().playXruns, 1u);
    EXPECT_GT (system.counters().playShortFrames, 0u);
    // One more period: the ring is back at its pre-fill and nothing more runs short.
    system.period (in.data(), out.data(), 128);
    bus.wake();
    const auto after = system.counters();
    for (int p = 0; p < 50; ++p)
    {
        system.period (in.data(), out.data(), 128);
        bus.wake();
    }
    EXPECT_EQ (system.counters().playXruns, after.playXruns);
    EXPECT_EQ (system.counters().captureXruns, after.captureXruns);
    EXPECT_GE (system.playFill(), system.preFill() - 49);
}

// A bus clock that now and then wakes a period late sees the rings a period fuller or emptier at
// that wake-up: the fill it reports strays by about a period, the fill's average over each second
// hardly moves. The soak judges the rings' drift by the second.
TEST (SoundSystemPort, ALateWakeUpMovesTheFillSeenButNotItsAverage)
{
    for (const int lateEvery : { 0, 97 })
    {
        SCOPED_TRACE (lateEvery);
        HandSystem system (48000, 128);
        system.configure (48000);
        Bus bus { system, 48 };
        std::vector<float> in (2 * 128, 0.25f), out (2 * 128);
        for (int p = 0; p < 6 * 375; ++p)
        {
            system.period (in.data(), out.data(), 128);
            if (lateEvery > 0 && p > 100 && p % lateEvery == 0)
                system.period (in.data(), out.data(), 128);
            bus.wake();
        }
        const auto c = system.counters();
        EXPECT_EQ (c.captureXruns + c.playXruns, 0u);
        ASSERT_GE (c.captureDriftHighest, 0) << "no second's average was taken";
        ASSERT_GE (c.playDriftHighest, 0);
        EXPECT_LT (c.captureDriftHighest - c.captureDriftLowest, 8);
        EXPECT_LT (c.playDriftHighest - c.playDriftLowest, 8);
        if (lateEvery > 0)
        {
            EXPECT_GE (c.captureFillHighest - c.captureFillLowest, 128 - 49);
            EXPECT_GE (c.playFillHighest - c.playFillLowest, 128 - 49);
        }
        else
        {
            EXPECT_LT (c.captureFillHighest - c.captureFillLowest, 49);
            EXPECT_LT (c.playFillHighest - c.playFillLowest, 49);
        }
    }
}

// The sound system tells of an xrun, and the bus clock, held up, wakes only after two or three of
// its periods: the rings are brought back to their pre-fill for the frames that wake-up runs, not
// for one period, or the capture ring runs dry at once and the stream settles a period off, and
// the playback ring keeps a period too many.
TEST (SoundSystemPort, AnXrunSeenAtALateWakeUpRestoresThePreFillForTheFramesDue)
{
    for (const int late : { 1, 2, 3 })
    {
        SCOPED_TRACE (late);
        HandSystem system (48000, 128);
        system.configure (48000);
        Bus bus { system, 48 };
        std::vector<float> in (2 * 128, 0.25f), out (2 * 128);
        for (int p = 0; p < 100; ++p)
        {
            system.period (in.data(), out.data(), 128);
            bus.wake();
        }
        const auto before = system.counters();
        system.xrun();
        for (int p = 0; p < late; ++p)
            system.period (in.data(), out.data(), 128);
        bus.wake();
        std::vector<int> seen, played;
        for (int p = 0; p < 400; ++p)
        {
            system.period (in.data(), out.data(), 128);
            bus.wake();
            seen.push_back (system.captureFill());
            played.push_back (system.playFill());
        }
        const auto after = system.counters();
        EXPECT_EQ (after.captureShortFrames, before.captureShortFrames);
        // (Playback's pre-fill covers one period late, not two.)
        if (late <= 2)
        {
            EXPECT_EQ (after.playShortFrames, before.playShortFrames);
        }
        EXPECT_EQ (after.captureXruns, before.captureXruns + 1);
        // After each wake-up the capture ring holds the pre-fill, give or take a packet, and the
        // playback ring the pre-fill and the period the sound system takes next: a period more
        // would be a period more of delay for good.
        for (std::size_t i = 0; i < seen.size(); ++i)
        {
            ASSERT_NEAR (seen[i], system.preFill(), 49) << "period " << i;
            ASSERT_NEAR (played[i], system.preFill() + 128, 49) << "period " << i;
        }
    }
}

TEST (SoundSystemPort, ASoundSystemAtAnotherRateIsConvertedWithoutChangingThePitch)
{
    for (const int period : { 128, 256 })
    {
        SCOPED_TRACE (period);
        HandSystem system (48000, period);
        system.configure (44100);
        Bus bus { system, 44 };
        std::vector<float> in (2 * static_cast<std::size_t> (period)), out (2 * static_cast<std::size_t> (period)), heard;
        std::uint64_t n = 0;
        for (int p = 0; p < 200 * 256 / period; ++p)
        {
            for (int i = 0; i < period; ++i, ++n)
                in[2 * i] = in[2 * i + 1] = 0.5f * static_cast<float> (std::sin (2 * M_PI * 1000.0 * static_cast<double> (n) / 48000.0));
            system.period (in.data(), out.data(), period);
            bus.wake();
            heard.insert (heard.end(), out.begin(), out.end());
        }
        // 44 frames a millisecond is 44 kHz on the bus's side: the pitch read at that rate.
        std::vector<float> left;
        for (std::size_t i = bus.captured.size() / 2; i < bus.captured.size(); i += 2)
            left.push_back (static_cast<float> (bus.captured[i]) / 2147483648.0f);
        EXPECT_NEAR (frequencyOf (left, 44100), 1000.0, 2.0);
        EXPECT_GT (system.inputLatencyFrames(), 0);
        // The converter takes its input as it needs it: the capture ring, held at its pre-fill,
        // never runs dry at a steady pace.
        EXPECT_EQ (system.counters().captureShortFrames, 0u);
        EXPECT_EQ (system.counters().captureXruns, 0u);
    }
}

// ALSA's configuration from an asoundrc in the test's own home.
class AlsaPorts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = test::freshDir ("alsa");
        std::ofstream rc (dir / ".asoundrc");
        rc << "pcm.plektra_null { type null }\n";
        // The file plugin also saves what a capture stream reads: that side's copy goes nowhere.
        rc << "pcm.plektra_file { type asym playback.pcm { type file slave.pcm \"null\" file \"" << (dir / "out.raw").string()
           << "\" format \"raw\" } capture.pcm { type file slave.pcm \"null\" file \"/dev/null\" infile \"" << (dir / "in.raw").string()
           << "\" format \"raw\" } }\n";
        rc << "pcm.plektra_jack { type jack playback_ports { 0 system:playback_1 1 system:playback_2 } "
              "capture_ports { 0 system:capture_1 1 system:capture_2 } }\n";
        rc.close();
        oldHome = std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : "";
        setenv ("HOME", dir.c_str(), 1);
        snd_config_update_free_global();
    }
    void TearDown() override
    {
        setenv ("HOME", oldHome.c_str(), 1);
        snd_config_update_free_global();
    }
    std::filesystem::path dir;
    std::string oldHome;
};

TEST_F (AlsaPorts, TheNullDeviceOpensTakesAFormatRunsAndCloses)
{
    auto port = std::make_unique<device::AlsaSoundPort> ("plektra_null", 48000, 256);
    ASSERT_TRUE (port->isOpen()) << port->lastError();
    EXPECT_TRUE (port->hasCapture());
    EXPECT_EQ (port->systemRate(), 48000);
    EXPECT_EQ (port->systemPeriod(), 256);
    EXPECT_EQ (port->formatName(), "FLOAT_LE");
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE (port->runPeriod());
    EXPECT_EQ (port->counters().periods, 20u);
    EXPECT_FALSE (port->isLost());
    port.reset();   // closes both sides
    device::AlsaSoundPort missing ("plektra_no_such_device");
    EXPECT_FALSE (missing.isOpen());
    EXPECT_NE (missing.lastError().find ("plektra_no_such_device"), std::string::npos);
}

TEST_F (AlsaPorts, AFileDeviceOverNullIsSampleExactOnAVirtualClock)
{
    // The capture side reads in.raw: a ramp in the device's float samples.
    constexpr int periods = 60, period = 256;
    {
        std::ofstream raw (dir / "in.raw", std::ios::binary);
        for (int f = 1; f <= periods * period + 1024; ++f)
        {
            const float s[2] = { static_cast<float> (f) / 65536.0f, -static_cast<float> (f) / 65536.0f };
            raw.write (reinterpret_cast<const char*> (s), sizeof s);
        }
    }
    auto port = std::make_unique<device::AlsaSoundPort> ("plektra_file", 48000, period);
    ASSERT_TRUE (port->isOpen()) << port->lastError();
    ASSERT_TRUE (port->hasCapture());
    ASSERT_EQ (port->formatName(), "FLOAT_LE");
    port->configure (48000);
    Bus bus { *port, 48 };
    for (int p = 0; p < periods; ++p)
    {
        ASSERT_TRUE (port->runPeriod());
        bus.wake();
    }
    const auto counted = port->counters();
    EXPECT_EQ (counted.playXruns + counted.captureXruns, 0u) << counted.playShortFrames << " " << counted.captureShortFrames;
    port.reset();
    // Captured: the ramp from its first frame on, behind silence, nothing lost.
    std::size_t first = 0;
    while (first < bus.captured.size() && bus.captured[first] == 0)
        first += 2;
    ASSERT_LT (first, bus.captured.size());
    for (std::size_t i = first, k = static_cast<std::size_t> (bus.captured[first] >> 15); i < bus.captured.size(); i += 2, ++k)
        ASSERT_EQ (bus.captured[i], static_cast<std::int32_t> (k << 15)) << "frame " << i / 2;
    EXPECT_LT (bus.captured[first] >> 15, 2 * period);
    // Written: the bus's ramp, behind the device's own silence and the pre-fill.
    std::ifstream raw (dir / "out.raw", std::ios::binary);
    const std::vector<char> bytes ((std::istreambuf_iterator<char> (raw)), {});
    std::vector<float> heard (bytes.size() / 4);
    std::memcpy (heard.data(), bytes.data(), heard.size() * 4);
    const auto start = firstSound (heard);
    ASSERT_LT (start, heard.size() / 2);
    std::size_t compared = 0;
    for (std::size_t f = start, k = 0; f < heard.size() / 2 && k < bus.played.size() / 2; ++f, ++k, ++compared)
        ASSERT_EQ (heard[2 * f], static_cast<float> (bus.played[2 * k]) / 2147483648.0f) << "frame " << f;
    EXPECT_GT (compared, static_cast<std::size_t> (periods - 4) * period);
}

TEST_F (AlsaPorts, ThroughTheJackPluginTheDeviceKeepsRealTimeAndRecoversFromAnXrun)
{
    test::JackTestServer server ("plektra-alsa-" + std::to_string (::getpid()), 48000, 256);
    ASSERT_TRUE (server.started());
    ASSERT_TRUE (server.waitUntilUp());
    setenv ("JACK_DEFAULT_SERVER", server.name.c_str(), 1);
    {
        device::AlsaSoundPort port ("plektra_jack", 48000, 256);
        ASSERT_TRUE (port.isOpen()) << port.lastError();
        // By hand: a pause of a third of a second runs the device dry; the next period recovers.
        for (int i = 0; i < 10; ++i)
            ASSERT_TRUE (port.runPeriod());
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        ASSERT_TRUE (port.runPeriod());
        ASSERT_TRUE (port.runPeriod());
        EXPECT_GE (port.counters().playXruns + port.counters().captureXruns, 1u);
        // On its own thread the device paces itself: no more periods than real time allows.
        const auto before = port.counters().periods;
        const auto began = std::chrono::steady_clock::now();
        ASSERT_TRUE (port.start());
        std::this_thread::sleep_for (std::chrono::milliseconds (500));
        port.stop();
        const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - began).count();
        const auto ran = port.counters().periods - before;
        EXPECT_GT (ran, 0u);
        EXPECT_LE (static_cast<double> (ran), (seconds + 0.1) * 48000 / 256 + 4);
    }
    unsetenv ("JACK_DEFAULT_SERVER");
}
