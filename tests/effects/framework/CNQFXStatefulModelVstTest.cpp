/*
 * Checks what survives when a stateful model is reset or gets its defaults back. ProbeModel is a
 * short delay whose processAudio copies the running state on entry, so a test can compare what a
 * block began with against what the block before left behind. The selectors are called between
 * blocks, and their effect is read after the next block has run.
 */
#include "effects/framework/CNQFXStatefulModelVst.h"
#include "effects/framework/ModelRecords.h"
#include "effects/framework/OnePole.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct ProbeParams
{
    std::uint32_t resetSerial, defaultsSerial;
    float levelTarget;
};
struct ProbeRunning
{
    std::uint32_t seenReset, seenDefaults;
    float levelSmoothed;
    float lastInput;
    std::uint32_t writeIndex;
    // Copies just the smoothed level, so writeIndex and lastInput start from zero after a reset.
    void keepAcrossReset (const ProbeRunning& kept) noexcept { levelSmoothed = kept.levelSmoothed; }
};
struct ProbeState
{
    ProbeParams p;
    ProbeRunning r;
};

constexpr ParameterRecord kProbeRecords[] = {makeRecord ("LEVEL", "", 0, 101, 0.0f, 100.0f, 100.0f, 1, 0, 0)};
const ValueTextRule kProbeTexts[] = {textRule (ValueFormat::integer)};
const TableModelSpec kProbeSpec{
    .displayName = "PROBE",
    .uniqueId = makeFourCC ('P', 'R', 'O', 'B'),
    .records = kProbeRecords,
    .texts = kProbeTexts,
    .numParameters = 1,
    .numProgramParameters = 1,
};

// A four-sample delay with a smoothed level: enough running state to see what a reset keeps.
class ProbeModel final : public CNQFXStatefulModelVst<ProbeState>
{
public:
    // memory is constructed after the base class, so the base constructor receives an address and
    // not yet a usable object. Loading the defaults in the body also lets valueChanged reach this
    // class's override, which a call from the base constructor would not.
    ProbeModel() : CNQFXStatefulModelVst (nullptr, kProbeSpec, &memory) { applyAllDefaults(); }

    // What processAudio saw of the running state when its last block began.
    ProbeRunning seenAtBlockStart{};

protected:
    void valueChanged (VstInt32 index, std::int32_t value) noexcept override
    {
        // The default of 100 becomes a target of 1.0.
        if (index == 0)
            params->levelTarget = static_cast<float> (value) * 0.01f;
    }
    void processAudio (const ProbeParams& p, ProbeRunning& r, float** in, float** out,
                       VstInt32 frames) noexcept override
    {
        seenAtBlockStart = r;
        const float c = liveBlock()->smoothingCoefficient();
        for (VstInt32 i = 0; i < frames; ++i)
        {
            r.levelSmoothed = onePoleStep (r.levelSmoothed, p.levelTarget, c);
            memory.write (r.writeIndex, in[0][i]);
            // The write comes first and the read goes four samples back, so input 0 comes out at
            // sample 4. At writeIndex 0 the unsigned subtraction wraps to 4294967292, which is 12
            // modulo 16, a slot not yet written.
            out[0][i] = out[1][i] = memory.read (r.writeIndex - 4u) * r.levelSmoothed;
            r.lastInput = in[0][i];
            ++r.writeIndex;
        }
    }

private:
    SampleRing memory{16, 1};
};

// Runs one block of `frames` ones and gives the left output.
std::vector<float> runOnes (ProbeModel& unit, int frames)
{
    // processAudio reads in[0][i] again after writing out[0][i], so the outputs need storage apart
    // from the input.
    std::vector<float> a (static_cast<std::size_t> (frames), 1.0f), l (a.size()), r (a.size());
    float* in[2] = {a.data(), a.data()};
    float* out[2] = {l.data(), r.data()};
    unit.processReplacing (in, out, frames);
    return l;
}

void callSelector (ProbeModel& unit, VstInt32 selector)
{
    unit.vendorSpecific (selector, 0, nullptr, 0.0f);
}
} // namespace

TEST (CNQFXStatefulModelVst, AResetKeepsTheSmoothedValuesAndForgetsTheMemory)
{
    ProbeModel unit;
    unit.setSampleRate (44100.0f);
    unit.setBlockSize (64);
    unit.resume();
    runOnes (unit, 64);
    // Taken as a copy, because later blocks change the running state.
    const ProbeRunning before = unit.inspectState().r;
    ASSERT_GT (before.levelSmoothed, 0.0f);
    ASSERT_EQ (before.writeIndex, 64u);

    callSelector (unit, kSelectorResetState);
    const std::vector<float> out = runOnes (unit, 8);
    // The model's first sample already ran on the reset state.
    EXPECT_EQ (unit.seenAtBlockStart.levelSmoothed, before.levelSmoothed);
    EXPECT_EQ (unit.seenAtBlockStart.writeIndex, 0u);
    EXPECT_EQ (unit.seenAtBlockStart.lastInput, 0.0f);
    // The line starts empty: four samples of silence, then the delayed ones at the kept level.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (out[static_cast<std::size_t> (i)], 0.0f) << i;
    // Sample 4 is the first 1 written after the reset times the level, which goes on rising from
    // its kept value toward 1.
    EXPECT_GT (out[4], 0.9f * before.levelSmoothed);

    // Without a new reset the next block carries on.
    runOnes (unit, 8);
    EXPECT_EQ (unit.seenAtBlockStart.writeIndex, 8u);
}

TEST (CNQFXStatefulModelVst, RestoredDefaultsClearTheSmoothedValuesToo)
{
    ProbeModel unit;
    unit.setSampleRate (44100.0f);
    unit.setBlockSize (64);
    unit.resume();
    runOnes (unit, 64);
    ASSERT_GT (unit.inspectState().r.levelSmoothed, 0.0f);

    callSelector (unit, kSelectorLoadDefaults);
    const std::vector<float> out = runOnes (unit, 8);
    // Unlike after a plain reset, the level restarts at 0 and has to glide up to its target again.
    EXPECT_EQ (unit.seenAtBlockStart.levelSmoothed, 0.0f);
    EXPECT_EQ (unit.seenAtBlockStart.writeIndex, 0u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (out[static_cast<std::size_t> (i)], 0.0f) << i;
    const ProbeState& s = unit.inspectState();
    // The running side must have taken over both serials by the end of the block.
    EXPECT_EQ (s.r.seenDefaults, s.p.defaultsSerial);
    EXPECT_EQ (s.r.seenReset, s.p.resetSerial);
}
