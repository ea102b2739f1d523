#pragma once

#include "common/engine/CPKEffectManager.h"
#include "common/library/CPKFXData.h"
#include "marlow_juce/common/CMBXResource.h"
#include "platform/vst/AudioEffectX.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace enginetest
{
// An engine whose program and units a test can reach.
class TestEngine : public CPKEffectManager
{
public:
    using CPKEffectManager::exchangeModelUnit;
    CPKFXData* program() const { return currentGuitarProgram; }
    CPKProgramState& state() const { return currentGuitarProgram->currentState; }
    AudioEffectX* modelUnit (int module, int model) const { return getEffect (0, module, model); }
};

// The embedded resources for the life of a test (templates, click sounds).
struct Resources
{
    Resources() { CMBXResource::getInstance(); }
    ~Resources() { CMBXResource::releaseInstance(); }
};

// A unit whose processing is easy to predict. Mono: out0 = in0 * gain, and it remembers the first
// sample of its key channel (1). Stereo: out0 = in0 + offset, out1 = in1 - offset, key channel 2.
class FakeUnit : public AudioEffectX
{
public:
    FakeUnit (bool isStereo, float amount) : AudioEffectX (nullptr, 1, 1), stereoUnit (isStereo), value (amount) {}

    void processReplacing (float** in, float** out, VstInt32 frames) noexcept override
    {
        lastKey.store (stereoUnit ? in[2][0] : in[1][0]);
        lastIn0.store (in[0][0]);
        lastIn1.store (in[1][0]);
        for (VstInt32 i = 0; i < frames; ++i)
        {
            if (stereoUnit)
            {
                out[0][i] = in[0][i] + value;
                out[1][i] = in[1][i] - value;
            }
            else
                out[0][i] = in[0][i] * value;
        }
        blocks.fetch_add (1);
    }
    VstIntPtr vendorSpecific (VstInt32 selector, VstIntPtr, void*, float) noexcept override
    {
        if (selector == 10)
            resets.fetch_add (1);
        return 0;
    }

    bool stereoUnit;
    float value;
    std::atomic<float> lastKey { 0.0f }, lastIn0 { 0.0f }, lastIn1 { 0.0f };
    std::atomic<int> blocks { 0 }, resets { 0 };
};

// Three-channel buffers for the main chain.
struct ChainBuffers
{
    explicit ChainBuffers (int n) : frames (n)
    {
        for (auto& c : in)
            c.assign (static_cast<size_t> (n), 0.0f);
        for (auto& c : out)
            c.assign (static_cast<size_t> (n), 0.0f);
        for (int i = 0; i < 3; ++i)
        {
            inPtr[static_cast<size_t> (i)] = in[static_cast<size_t> (i)].data();
            outPtr[static_cast<size_t> (i)] = out[static_cast<size_t> (i)].data();
        }
    }
    void fill (float left, float right, float key)
    {
        std::fill (in[0].begin(), in[0].end(), left);
        std::fill (in[1].begin(), in[1].end(), right);
        std::fill (in[2].begin(), in[2].end(), key);
    }
    int frames;
    std::array<std::vector<float>, 3> in, out;
    std::array<float*, 3> inPtr {}, outPtr {};
};

// The audio processor's order of stages over its scratch buffers, for one block.
struct ProcessorBlock
{
    explicit ProcessorBlock (int n);
    void run (CPKEffectManager& engine);
    int frames;
    std::vector<float> deviceIn0, deviceIn1, deviceOut0, deviceOut1;
    std::array<std::vector<float>, 14> scratch;
    double phase = 0.0;
};
} // namespace enginetest
