#include "tests/common/player/PlayerTestUtil.h"

#include "common/audio/CPKAudioDeviceManager.h"
#include "common/audio/CPKAudioIODevice.h"
#include "common/audio/CPKAudioProcessor.h"
#include "common/audio/CPKDeviceInterfaceEventSource.h"
#include "common/engine/CPKEffectManager.h"
#include "common/timepitch/CPKRubberBandStretcher.h"
#include "device/common/DeviceProtocol.h"
#include "device/daemon/DaemonDeviceIo.h"
#include "device/daemon/DeviceDaemon.h"
#include "device/driver/PnpManager.h"
#include "device/usb/SimulatedBus.h"
#include "device/virtual/FileSoundPort.h"
#include "device/virtual/VirtualInterface.h"
#include "marlow_juce/common/CMBXResource.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <cstring>

using namespace plektra;
using namespace playertest;

namespace
{
// Music that tells its own position: three tones per channel, a different set left and right, and
// a slow amplitude sweep, so that no lag but the right one fits.
std::vector<float> music (int frames, int channel)
{
    std::vector<float> x (static_cast<size_t> (frames));
    const double pi2 = 2.0 * std::acos (-1.0);
    const double f[2][3] = { { 220.0, 347.0, 1210.0 }, { 261.0, 433.0, 987.0 } };
    for (int i = 0; i < frames; ++i)
    {
        const double t = i / rate;
        const double env = 0.6 + 0.4 * std::sin (pi2 * 0.37 * t);
        x[static_cast<size_t> (i)] = static_cast<float> (
            env * (0.12 * std::sin (pi2 * f[channel][0] * t) + 0.08 * std::sin (pi2 * f[channel][1] * t) + 0.05 * std::sin (pi2 * f[channel][2] * t)));
    }
    return x;
}

// sox's reading of the port's output file, per channel.
std::vector<std::vector<float>> readStereo (const std::filesystem::path& file)
{
    return playertest::stereoPrintedBy ({ "sox", file.string(), "-t", "raw", "-e", "floating-point", "-b", "32", "-" });
}

// The gain that best maps `song` (from `at`) onto `heard` (from `lag + at`) over `n` frames, and the
// residual relative to the heard level.
std::pair<double, double> fit (const std::vector<float>& song, const std::vector<float>& heard, size_t at, long lag, size_t n)
{
    double sh = 0.0, ss = 0.0, hh = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double s = song[at + i], h = heard[static_cast<size_t> (lag + static_cast<long> (at + i))];
        sh += s * h;
        ss += s * s;
        hh += h * h;
    }
    const double g = ss > 0.0 ? sh / ss : 0.0;
    const double residual = hh - 2.0 * g * sh + g * g * ss;
    return { g, hh > 0.0 ? std::sqrt (std::max (0.0, residual) / hh) : 1.0 };
}
} // namespace

// The program's whole music path: a WAV song opened by the player, stretched at unit tempo by the
// library's stretcher, mixed by the processor with the guitar chain bypassed, streamed through the
// device daemon to the virtual interface, whose file port writes what it plays. The song arrives
// whole, in order and on the right channels, and as far behind the player's reported position as
// the device's buffering and reported latency account for.
TEST (PlayerThroughDaemon, AWavSongReachesTheVirtualInterfacesFilePort)
{
    ScratchFolder scratch;
    const auto dir = std::filesystem::path (scratch.folder.getFullPathName().toStdString());
    const int songFrames = static_cast<int> (6 * rate);
    const auto left = music (songFrames, 0), right = music (songFrames, 1);
    const auto song = scratch.folder.getChildFile ("song.wav");
    writeFloatWav (song, left, right);
    // A silent guitar, looping, so that the port's input counter is its clock.
    juce::MemoryBlock silence (44100 * 8, true);
    ASSERT_TRUE (scratch.folder.getChildFile ("silence.raw").replaceWithData (silence.getData(), silence.getSize()));

    auto port = std::make_shared<device::FileSoundPort>();
    ASSERT_TRUE (port->openInput (dir / "silence.raw")) << port->lastError();
    port->setLoop (true);
    ASSERT_TRUE (port->openOutput (dir / "out.wav")) << port->lastError();
    usb::SimulatedBus bus;
    auto pnp = std::make_unique<driver::PnpManager> (bus);
    bus.attach (std::make_shared<device::VirtualInterface> (port));
    const auto socket = (dir / "plekdrv.sock").string();
    auto server = std::make_unique<daemon::DeviceDaemon> (socket);
    // The test plays the bus clock period by period, so that a loaded machine cannot make the
    // program miss periods (the port would then play the driver's silence between the music).
    server->setDrainedByClock (false);
    ASSERT_TRUE (server->start());

    // The program's side, wired as start-up wires it.
    device::DeviceIo::setCurrent (std::make_shared<daemon::DaemonDeviceIo> (socket));
    CMBXResource::getInstance();
    auto* engine = CPKEffectManager::getInstance();
    engine->setMessagePoster ([] (std::function<void()>) {});
    for (int m = 0; m < 9; ++m)
        engine->setModuleBypassed (m, true);
    auto player = std::make_unique<CPKAudioPlayerManager> (engine, std::make_unique<CPKRubberBandStretcher> (2, rate, 512));
    auto processor = std::make_unique<CPKAudioProcessor>();
    processor->setLinks (player.get(), nullptr, engine, player.get());
    CPKAudioIODevice::setEventSourceFactory ([] { return std::make_unique<CPKDeviceInterfaceEventSource> (device::interfaceClassGuid); });
    auto* manager = CPKAudioDeviceManager::getInstance();
    // Taken down in this order also when an assertion ends the test early.
    auto takeDown = [&] {
        if (manager == nullptr)
            return;
        manager = nullptr;
        CPKAudioDeviceManager::releaseInstance();
        CPKAudioIODevice::setEventSourceFactory (nullptr);
        processor.reset();
        player.reset();
        CPKEffectManager::releaseInstance();
        CMBXResource::releaseInstance();
        device::DeviceIo::setCurrent (nullptr);
        server.reset();
        pnp.reset();
    };
    const std::unique_ptr<void, std::function<void (void*)>> guard (reinterpret_cast<void*> (1), [&] (void*) { takeDown(); });

    ASSERT_TRUE (waitFor ([&] { return manager->getDevice() != nullptr && manager->getDevice()->isPlaying(); }, 20));
    manager->setAudioProcessor (processor.get());
    processor->processingEnabled = true;
    ASSERT_TRUE (loadAndWait (*player, song));
    ASSERT_DOUBLE_EQ (44100.0, manager->getDevice()->getCurrentSampleRate()) << "the music path runs at the song's rate";
    auto& status = *pnp->devices().at (0)->deviceState()->status();
    // One period of the interface: the clock runs until the driver has a period ready, then waits
    // until the program has handed it back. A read-ahead that falls behind the faster-than-real
    // clock is waited for, as the device would have.
    auto period = [&] {
        if (player->getPlainRingFill() < 12000)
            waitFor ([&] { return player->getPlainRingFill() >= 12000 || player->isReadAheadAtEnd(); }, 2.0);
        for (int f = 0; f < 100 && device::loadStatus (status.periodsReady) == 0; ++f)
            bus.advance (1);
        return test::waitUntil ([&] {
            server->drainPosted();
            return device::loadStatus (status.periodsReady) == 0;
        });
    };
    player->startRecordingAndPlay(); // what the Play command does
    // Where the player says it is, against the port's clock, between two periods.
    std::vector<long> offsets;
    for (int k = 0; player->getPosition() < 5.0; ++k)
    {
        ASSERT_TRUE (period()) << "period " << k;
        if (k % 200 == 100)
            offsets.push_back (static_cast<long> (port->framesRead()) - std::lround (player->getPosition() * rate));
        ASSERT_LT (k, 2000);
    }
    for (int k = 0; k < 40; ++k)
        ASSERT_TRUE (period());
    const int bufferSize = manager->getDevice()->getCurrentBufferSizeSamples();
    // The position is what has been fed; the Sieve's latency passes before it is heard.
    const int playerLatency = player->getLatency();
    EXPECT_EQ (0, player->getSkippedBlocks());
    const int reported = manager->getDevice()->getOutputLatencyInSamples();

    takeDown();
    ASSERT_TRUE (port->closeOutput()) << port->lastError();
    EXPECT_EQ (0u, port->framesDropped());

    const auto out = readStereo (dir / "out.wav");
    ASSERT_EQ (2u, out.size()) << "sox (scripts/deps.sh installs it) reads the port's file";
    ASSERT_GT (out[0].size(), static_cast<size_t> (5 * rate));
    // Nothing plays before the song starts: its first sound is near the lag, which the best fit
    // of 0.1 s of the song then pins down.
    const auto first = std::find_if (out[0].begin(), out[0].end(), [] (float v) { return std::abs (v) > 1.0e-4f; }) - out[0].begin();
    const size_t probe = 4410, window = 4096;
    long lag = -1;
    double best = 1.0;
    for (long l = std::max (0L, static_cast<long> (first) - 2048); l < static_cast<long> (first) + 2048; ++l)
    {
        if (static_cast<size_t> (l) + probe + window >= out[0].size())
            break;
        const auto [g, r] = fit (left, out[0], probe, l, window);
        if (g > 0.05 && r < best)
        {
            best = r;
            lag = l;
        }
    }
    ASSERT_GE (lag, 0) << "the song never reached the port";
    // The same lag holds on both channels through the song: nothing dropped, doubled or swapped,
    // and one gain (the mixer's) for all of it.
    const auto [gain, r0] = fit (left, out[0], probe, lag, window);
    for (size_t at : { size_t (22050), size_t (66150), size_t (132300), size_t (198450) })
        for (int c = 0; c < 2; ++c)
        {
            SCOPED_TRACE (testing::Message() << "second " << at / rate << " channel " << c);
            const auto [g, r] = fit (c == 0 ? left : right, out[static_cast<size_t> (c)], at, lag, 8192);
            EXPECT_LT (r, 0.01) << "the heard music differs from the song by more than -40 dB";
            EXPECT_NEAR (gain, g, 0.01 * gain);
        }
    EXPECT_LT (r0, 0.01);
    // The music of the player's position reaches the port after the player's reported latency
    // plus the device's buffering and reported latency, and stays there.
    // The position moves by what the stretcher took in, which varies by a few frames per block
    // even at unit tempo: 3 ms of leeway.
    const long jitter = 128;
    ASSERT_FALSE (offsets.empty());
    for (long o : offsets)
    {
        // The port's frame at which the music of the position is heard, minus the port's frame at
        // which the player gave that position.
        const long arrival = lag - o - playerLatency;
        EXPECT_GE (arrival, -jitter) << "lag " << lag << " offset " << o << " latency " << playerLatency;
        EXPECT_LE (arrival, static_cast<long> (reported) + 4L * bufferSize + jitter) << "lag " << lag << " offset " << o << " latency " << playerLatency;
        EXPECT_NEAR (offsets.front(), o, jitter) << "the music drifted against the clock";
    }
}
