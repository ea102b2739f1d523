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
    std::string raw;
    if (test::runProgram ({ "sox", file.string(), "-t", "raw", "-e", "floating-point", "-b", "32", "-" }, &raw) != 0)
        return {};
    const size_t frames = raw.size() / 8;
    std::vector<std::vector<float>> ch (2, std::vector<float> (frames));
    for (size_t i = 0; i < frames; ++i)
    {
        std::memcpy (&ch[0][i], raw.data() + 8 * i, 4);
        std::memcpy (&ch[1][i], raw.data() + 8 * i + 4, 4);
    }
    return ch;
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
    const auto silence = scratch.folder.getChildFile ("silence.wav");
    writeFloatWav (silence, std::vector<float> (44100), std::vector<float> (44100));

    auto port = std::make_shared<device::FileSoundPort>();
    ASSERT_TRUE (port->openInput (dir / "silence.wav")) << port->lastError();
    port->setLoop (true);
    ASSERT_TRUE (port->openOutput (dir / "out.wav")) << port->lastError();
    usb::SimulatedBus bus;
    auto pnp = std::make_unique<driver::PnpManager> (bus);
    bus.attach (std::make_shared<device::VirtualInterface> (port));
    const auto socket = (dir / "plekdrv.sock").string();
    auto server = std::make_unique<daemon::DeviceDaemon> (socket);
    ASSERT_TRUE (server->start());
    bus.startRealtime();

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

    ASSERT_TRUE (waitFor ([&] { return manager->getDevice() != nullptr && manager->getDevice()->isPlaying(); }, 20));
    manager->setAudioProcessor (processor.get());
    processor->processingEnabled = true;
    ASSERT_TRUE (loadAndWait (*player, song));
    ASSERT_DOUBLE_EQ (44100.0, manager->getDevice()->getCurrentSampleRate()) << "the music path runs at the song's rate";
    player->togglePlayPause();
    ASSERT_TRUE (waitFor ([&] { return player->getPosition() > 0.5; }));
    // Where the player says it is, against the port's clock, sampled together a few times.
    std::vector<long> offsets;
    for (int k = 0; k < 5 && player->getPosition() < 4.0; ++k)
    {
        const auto frame = static_cast<long> (port->framesRead());
        const auto heard = static_cast<long> (std::llround (player->getPosition() * rate));
        offsets.push_back (frame - heard);
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
    }
    ASSERT_TRUE (waitFor ([&] { return player->getPosition() > 5.0; }, 20));
    const int bufferSize = manager->getDevice()->getCurrentBufferSizeSamples();
    const int reported = manager->getDevice()->getOutputLatencyInSamples();

    CPKAudioDeviceManager::releaseInstance();
    CPKAudioIODevice::setEventSourceFactory (nullptr);
    processor.reset();
    player.reset();
    CPKEffectManager::releaseInstance();
    CMBXResource::releaseInstance();
    device::DeviceIo::setCurrent (nullptr);
    bus.stopRealtime();
    server.reset();
    pnp.reset();
    ASSERT_TRUE (port->closeOutput()) << port->lastError();
    EXPECT_EQ (0u, port->framesDropped());

    const auto out = readStereo (dir / "out.wav");
    ASSERT_EQ (2u, out.size()) << "sox (scripts/deps.sh installs it) reads the port's file";
    ASSERT_GT (out[0].size(), static_cast<size_t> (songFrames));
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
    // What the player reports as heard reaches the port after the device's buffering and its
    // reported latency, within a few periods of sampling jitter.
    ASSERT_FALSE (offsets.empty());
    for (long o : offsets)
    {
        const long arrival = lag - o;
        EXPECT_GE (arrival, -2L * bufferSize) << "lag " << lag << " offset " << o;
        EXPECT_LE (arrival, static_cast<long> (reported) + 6L * bufferSize + 512) << "lag " << lag << " offset " << o;
    }
}
