// What the first-order units carry across a stream restart and across a parameter change. Fed a
// steady 0.5 and then silence, a unit whose memories ran on answers the silence with a step (the old
// stream's last input and output); one that starts from rest answers it with silence.
#include "effects/framework/ParameterRecord.h"
#include "effects/utility/CNQFXHpfVst.h"
#include "effects/utility/CNQFXShelvingHighEqDeEmphasisVst.h"
#include "effects/utility/CNQFXShelvingHighEqEmphasisMonoVst.h"
#include "tests/effects/utility/UnitTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct FirstOrderUnit
{
    std::string name;
    std::function<std::unique_ptr<AudioEffectX>()> make;
    int channels;
    float parameterValue; // a new value for parameter 0
};

const std::vector<FirstOrderUnit>& firstOrderUnits()
{
    static const std::vector<FirstOrderUnit> units {
        { "high-pass", [] { return std::make_unique<CNQFXHpfVst> (nullptr); }, 1, 80.0f },
        { "emphasis", [] { return std::make_unique<CNQFXShelvingHighEqEmphasisMonoVst> (nullptr); }, 1, 3000.0f },
        { "de-emphasis", [] { return std::make_unique<CNQFXShelvingHighEqDeEmphasisVst> (nullptr); }, 2, 3000.0f },
    };
    return units;
}

struct Restart
{
    const char* name;
    std::function<void (AudioEffectX&)> apply;
};

const std::vector<Restart>& restarts()
{
    static const std::vector<Restart> kinds {
        { "suspend and resume", [] (AudioEffectX& u) { u.suspend(); u.resume(); } },
        { "another sample rate", [] (AudioEffectX& u) { u.suspend(); u.setSampleRate (48000.0f); u.resume(); } },
        { "a rate change alone", [] (AudioEffectX& u) { u.setSampleRate (96000.0f); } },
        { "another block size", [] (AudioEffectX& u) { u.setBlockSize (256); } },
    };
    return kinds;
}

// The largest magnitude of the unit's answer to `frames` frames of silence after 4000 of 0.5.
float stepAfterSteadyInput (AudioEffectX& unit, int channels, const std::function<void (AudioEffectX&)>& between)
{
    BlockRunner runner (channels, channels, 500);
    for (long at = 0; at < 4000; at += runner.blockSize)
        runner.run (unit, [] (int, long) { return 0.5f; }, at);
    between (unit);
    float largest = 0.0f;
    const auto& out = runner.run (unit, [] (int, long) { return 0.0f; }, 4000);
    for (const auto& channel : out)
        for (float v : channel)
            largest = std::max (largest, std::abs (v));
    return largest;
}
} // namespace

// A stream restart starts the filters from rest: silence after it is silence, with no click made of
// the stopped stream's last samples.
TEST (StreamRestart, FirstOrderUnitsStartTheNewStreamFromRest)
{
    for (const auto& unit : firstOrderUnits())
        for (const auto& restart : restarts())
        {
            SCOPED_TRACE (unit.name + ", " + restart.name);
            auto u = unit.make();
            EXPECT_EQ (stepAfterSteadyInput (*u, unit.channels, restart.apply), 0.0f);
        }
}

// Within a stream the memories run on: a parameter change, a reset and loaded defaults leave them,
// so the same silence meets the step the last input left. The DC blocker's (pole 0.99987, as from
// rest) is -0.5 (1 - p^4000) after 4000 samples of 0.5.
TEST (StreamRestart, WithinAStreamTheMemoriesRunOn)
{
    for (const auto& unit : firstOrderUnits())
    {
        const std::vector<Restart> changes {
            { "no change", [] (AudioEffectX&) {} },
            { "a parameter change", [&] (AudioEffectX& u) { vendorSetValue (u, 0, unit.parameterValue); } },
            { "a reset", [] (AudioEffectX& u) { u.vendorSpecific (kSelectorResetState, 0, nullptr, 0.0f); } },
            { "loaded defaults", [] (AudioEffectX& u) { u.vendorSpecific (kSelectorLoadDefaults, 0, nullptr, 0.0f); } },
        };
        for (const auto& change : changes)
        {
            SCOPED_TRACE (unit.name + ", " + change.name);
            auto u = unit.make();
            const float step = stepAfterSteadyInput (*u, unit.channels, change.apply);
            EXPECT_GT (step, 0.05f) << "the memories were cleared within the stream";
            if (unit.name == "high-pass")
            {
                EXPECT_NEAR (step, 0.5 * (1.0 - std::pow (0.99987, 4000.0)), 0.002);
            }
        }
    }
}
