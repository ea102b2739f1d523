#include "common/audio/CPKAudioProcessor.h"
#include "common/engine/CPKEffectManager.h"
#include "common/player/CPKAudioPlayerFactory.h"
#include "common/player/CPKAudioPlayerManager.h"
#include "common/timepitch/CPKRubberBandStretcher.h"
#include "externals/Kelpie/library/CAudioPlayerInput.h"
#include "marlow_juce/common/CMBXResource.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
constexpr double rate = 44100.0;

// A minute of a band in 16-bit stereo: bass and chords on a beat, a hi-hat of noise, a lead line,
// panned apart, so that the Sieve, the stretcher and the meters all have real work.
juce::File writeSong()
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("plektra_bench_song.wav");
    const int frames = static_cast<int> (60 * rate);
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt (36 + frames * 4);
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort (2);
    out.writeInt (44100);
    out.writeInt (44100 * 4);
    out.writeShort (4);
    out.writeShort (16);
    out.write ("data", 4);
    out.writeInt (frames * 4);
    const double pi2 = 2.0 * std::acos (-1.0);
    const double roots[] = { 110.0, 146.83, 98.0, 130.81 };
    uint32_t noise = 12345;
    for (int i = 0; i < frames; ++i)
    {
        const double t = i / rate, beat = std::fmod (t * 2.0, 1.0);
        const double root = roots[static_cast<int> (t / 2.0) % 4];
        const double bass = 0.25 * std::sin (pi2 * root * t) * std::exp (-3.0 * beat);
        double chord = 0.0;
        for (double r : { 2.0, 2.52, 3.0 })
            chord += 0.06 * std::sin (pi2 * root * r * t + 0.3 * std::sin (pi2 * 5.0 * t));
        noise = noise * 1664525u + 1013904223u;
        const double hat = 0.05 * (static_cast<double> (noise >> 8) / 8388608.0 - 1.0) * std::exp (-40.0 * std::fmod (t * 4.0, 1.0));
        const double lead = 0.1 * std::sin (pi2 * root * 4.0 * (1.0 + 0.01 * std::sin (pi2 * 6.0 * t)) * t) * (beat < 0.6 ? 1.0 : 0.2);
        const double l = bass + 0.7 * chord + hat + 0.4 * lead, r = bass + 0.3 * chord + 0.6 * hat + lead;
        out.writeShort (static_cast<short> (std::lround (std::clamp (l, -1.0, 1.0) * 32767.0)));
        out.writeShort (static_cast<short> (std::lround (std::clamp (r, -1.0, 1.0) * 32767.0)));
    }
    file.replaceWithData (out.getData(), out.getDataSize());
    return file;
}

bool waitFor (const std::function<bool()>& done, double seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
    while (! done())
    {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }
    return true;
}
} // namespace

// The program's audio as the device runs it, per 256-frame device block: the player's callback
// (stretch at tempo 0.8 and +2 semitones from the Sieve ring), the count-in, mixers, the nine-module
// chain with every module on, the meters, the recording tap; and on the manager's thread the
// read-ahead through the Sieve unit. The CPU time is the whole process's, so the read-ahead thread
// counts; the waits for it to keep up with a faster-than-real-time loop cost none.
static void BM_PlayerChainAndProcessor (benchmark::State& state)
{
    const int frames = 256;
    const auto song = writeSong();
    CMBXResource::getInstance();
    auto* engine = CPKEffectManager::getInstance();
    engine->setMessagePoster ([] (std::function<void()>) {});
    for (int m = 0; m < 9; ++m)
    {
        engine->connectModule (m, true);
        engine->setModuleActive (m, true);
    }
    engine->enableSieve (true);
    {
        CPKAudioPlayerManager player (engine, std::make_unique<CPKRubberBandStretcher> (2, rate, 512));
        CPKAudioProcessor processor;
        processor.setLinks (&player, nullptr, engine, &player);
        processor.setBlockSize (2 * frames);
        processor.setSampleRate (rate);
        processor.prepare();
        processor.processingEnabled = true;
        player.setTempoChangeEnabled (true);
        player.setPitchChangeEnabled (true);
        player.setTempo (0.8);
        player.setPitch (std::pow (2.0, 2.0 / 12.0));
        player.setRepeatMode (2); // the song again when it ends
        const juce::Uuid id;
        player.loadInput (openSongFile (song.getFullPathName()), nullptr, id, id, true);
        if (! waitFor ([&] { return ! player.hasPendingSong() && player.getSieveRingFill() >= 18432; }, 30.0))
        {
            state.SkipWithError ("the song did not load");
            return;
        }
        player.startRecordingAndPlay(); // what the Play command does; autoplay may have started it already
        std::vector<float> guitar (frames), mic (frames), out0 (frames), out1 (frames);
        for (int i = 0; i < frames; ++i)
            guitar[static_cast<size_t> (i)] = 0.25f * static_cast<float> (std::sin (2.0 * 3.141592653589793 * 220.5 * i / rate));
        const float* in[] = { guitar.data(), mic.data() };
        float* out[] = { out0.data(), out1.data() };
        const int64_t skippedBefore = player.getSkippedBlocks();
        for (auto _ : state)
        {
            processor.process (in, 2, out, 2, frames);
            benchmark::DoNotOptimize (out0.data());
            // The plain ring also holds the Sieve's latency: it tells how far the reading is.
            if (player.getPlainRingFill() < 12000)
                waitFor ([&] { return player.getPlainRingFill() >= 12000 || player.isReadAheadAtEnd(); }, 2.0);
        }
        state.counters["skipped_blocks"] = static_cast<double> (player.getSkippedBlocks() - skippedBefore);
        state.counters["position_s"] = player.getPosition();
        state.counters["playing"] = player.getPlayState() == 2 ? 1.0 : 0.0;
        state.SetItemsProcessed (state.iterations() * frames);
        state.counters["core_share"] = benchmark::Counter (static_cast<double> (state.iterations()) * frames / rate,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        player.stop();
        processor.release();
    }
    CPKEffectManager::releaseInstance();
    CMBXResource::releaseInstance();
    song.deleteFile();
}
BENCHMARK (BM_PlayerChainAndProcessor)->MeasureProcessCPUTime()->Unit (benchmark::kMicrosecond);
