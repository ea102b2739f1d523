#pragma once

// The audio processor as the device manager runs it, for the benchmarks: prepared for device blocks
// of `frames` (its block is twice that), a guitar note at about -12 dB on input 0, silence on the
// microphone, and the engine's default program taken over. The engine finds that program among the
// resources, as in the program: without them its chain stays empty and the amp and cabinet never run.
#include "common/audio/CPKAudioProcessor.h"
#include "common/engine/CPKEffectManager.h"
#include "marlow_juce/common/CMBXResource.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <vector>

struct ProcessorRig
{
    ProcessorRig (int n, bool withEngine, int settleBlocks = 1)
        : frames (n), guitar (size (n)), mic (size (n)), out0 (size (n)), out1 (size (n))
    {
        for (int i = 0; i < frames; ++i)
            guitar[size (i)] = 0.25f * static_cast<float> (std::sin (2.0 * 3.141592653589793 * 220.5 * i / 44100.0));
        engine = withEngine ? CPKEffectManager::getInstance() : nullptr;
        if (engine != nullptr)
            engine->setMessagePoster ([] (std::function<void()>) {});
        processor.setLinks (nullptr, nullptr, engine, nullptr);
        processor.setBlockSize (2 * frames);
        processor.setSampleRate (44100.0);
        processor.prepare();
        processor.processingEnabled = true;
        for (int k = 0; k < settleBlocks; ++k)
            run();
    }
    ~ProcessorRig()
    {
        processor.release();
        if (engine != nullptr)
            CPKEffectManager::releaseInstance();
    }
    ProcessorRig (const ProcessorRig&) = delete;
    ProcessorRig& operator= (const ProcessorRig&) = delete;

    void run()
    {
        const float* in[] = { guitar.data(), mic.data() };
        float* out[] = { out0.data(), out1.data() };
        processor.process (in, 2, out, 2, frames);
        benchmark::DoNotOptimize (out0.data());
    }
    int modulesRunning() const
    {
        int running = 0;
        for (int m = 0; engine != nullptr && m < CPKEffectManager::numModules; ++m)
            running += engine->isModuleRunning (m) ? 1 : 0;
        return running;
    }

    static std::size_t size (int n) { return static_cast<std::size_t> (n); }

    struct Resources
    {
        Resources() { CMBXResource::getInstance(); }
        ~Resources() { CMBXResource::releaseInstance(); }
    } resources;
    int frames;
    std::vector<float> guitar, mic, out0, out1;
    CPKEffectManager* engine = nullptr;
    CPKAudioProcessor processor;
};
