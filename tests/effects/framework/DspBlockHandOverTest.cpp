#include "effects/framework/CNQFXVst.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

// A parameter change reaches the block routine whole, at the start of a block, and the audio thread
// never waits for it.

namespace
{
// A unit whose two coefficients always sum to zero when they belong to one design; a block routine
// that saw one new and one old coefficient outputs something else. Its memory counts samples.
class PairUnit : public CNQFXVst
{
public:
    struct State
    {
        float plus[8];
        float minus[8];
        float samplesSeen; // a memory: only the block routine writes it
        float clearedTo;   // the value a reset leaves in samplesSeen
    };

    PairUnit() : CNQFXVst (nullptr)
    {
        state = createUnitDspBlock<State>();
        setValue (0, 1.0f);
    }

    void processVariantImpl (float**, float**, VstInt32) noexcept override {}
    void processBlock (float**, float** out, VstInt32 frames) noexcept override
    {
        State& s = *liveState<State>();
        for (VstInt32 i = 0; i < frames; ++i)
        {
            float sum = 0.0f;
            for (int k = 0; k < 8; ++k)
                sum += s.plus[k] + s.minus[k];
            out[0][i] = sum;
            s.samplesSeen += 1.0f;
        }
    }
    void setValue (VstInt32, float value) noexcept override
    {
        // Written one float at a time, as every unit's store does.
        for (int k = 0; k < 8; ++k)
        {
            state->plus[k] = value * static_cast<float> (k + 1);
            state->minus[k] = -value * static_cast<float> (k + 1);
        }
    }
    void resetState() noexcept override { state->samplesSeen = state->clearedTo; }

    const State& live() const noexcept { return *liveState<State>(); }
    State* state = nullptr;
};

struct Buffers
{
    explicit Buffers (int n) : data (static_cast<size_t> (n), 0.0f) { channels[0] = data.data(); }
    std::vector<float> data;
    float* channels[1] = {};
};

void setValueThroughSelector (CNQFXVst& unit, float v)
{
    unit.vendorSpecific (kSelectorSetValue, 0, &v, v);
}
} // namespace

TEST (DspBlockHandOver, AChangeReachesTheBlockRoutineOnlyAtTheStartOfABlock)
{
    PairUnit unit;
    Buffers b (16);
    unit.processReplacing (b.channels, b.channels, 16);
    ASSERT_FLOAT_EQ (unit.live().plus[0], 1.0f);

    setValueThroughSelector (unit, 3.0f);
    EXPECT_FLOAT_EQ (unit.live().plus[0], 1.0f) << "the running block keeps its design";
    unit.processReplacing (b.channels, b.channels, 16);
    EXPECT_FLOAT_EQ (unit.live().plus[0], 3.0f);
    EXPECT_FLOAT_EQ (unit.live().minus[7], -24.0f);
    // The block routine's own memory is carried on, not replaced by the design copy's.
    EXPECT_FLOAT_EQ (unit.live().samplesSeen, 32.0f);
}

TEST (DspBlockHandOver, AResetNeverWaitsAndIsDoneAtTheNextFreeBlock)
{
    PairUnit unit;
    Buffers b (16);
    unit.processReplacing (b.channels, b.channels, 16);
    {
        std::lock_guard<std::mutex> writer (unit.writerLock());
        // Asked for on the audio thread while a writer works: returns at once, blocks go on.
        unit.vendorSpecific (kSelectorResetState, 0, nullptr, 0.0f);
        unit.processReplacing (b.channels, b.channels, 16);
        EXPECT_FLOAT_EQ (unit.live().samplesSeen, 32.0f);
    }
    unit.processReplacing (b.channels, b.channels, 16);
    EXPECT_FLOAT_EQ (unit.live().samplesSeen, 16.0f) << "cleared before this block ran";
}

TEST (DspBlockHandOver, ChangesFromAnotherThreadAreNeverSeenHalfDone)
{
    PairUnit unit;
    std::atomic<bool> stop { false };
    std::atomic<long> torn { 0 };
    std::atomic<long> blocksRun { 0 };
    std::thread audio (
        [&]
        {
            Buffers b (64);
            while (! stop.load())
            {
                unit.processReplacing (b.channels, b.channels, 64);
                for (float x : b.data)
                    if (x != 0.0f)
                        torn.fetch_add (1);
                blocksRun.fetch_add (1);
            }
        });
    for (int i = 0; i < 20000 || blocksRun.load() < 200; ++i)
    {
        setValueThroughSelector (unit, static_cast<float> (i % 97) * 0.25f);
        if (i % 8 == 0)
            unit.setParameter (0, 0.5f);
    }
    stop = true;
    audio.join();
    EXPECT_EQ (torn.load(), 0);
}
