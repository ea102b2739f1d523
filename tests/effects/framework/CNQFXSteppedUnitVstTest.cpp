#include "effects/framework/CNQFXSteppedUnitVst.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
const ParameterRecord kSteps[3] = {
    {kParameterLevelDb, "Trim", "dB", 101, 1.0f, -50.0f, 50.0f, 0.0f, 0, 0, 0},
    {kParameterPlain, "Switch", "", 2, 1.0f, 0.0f, 1.0f, 0.0f, 0, 1, 0},
    {kParameterPlain, "Tone", "", 21, 1.0f, 0.0f, 20.0f, 10.0f, 0, 0, 0},
};

// A unit whose store rule only keeps the step it was handed and counts the stores.
class StepProbe : public CNQFXSteppedUnitVst
{
public:
    StepProbe() : CNQFXSteppedUnitVst (nullptr, kSteps, 3, 3, "STEPS", kFieldDefault) { createUnitDspBlock<float>(); }
    void processBlock (float**, float**, VstInt32) noexcept override {}
    void setValue (VstInt32 index, float value) noexcept override
    {
        ++stores;
        storeStep (index, static_cast<VstInt32> (value));
    }
    int stores = 0;
};

float valueOf (CNQFXVst& unit, VstInt32 index)
{
    float v = -999.0f;
    unit.getValue (index, &v);
    return v;
}
} // namespace

// A position becomes the step nearest it counted from the record's minimum, held to the record's
// steps; NaN and positions outside 0..1 land on an end.
TEST (CNQFXSteppedUnitVst, PositionsBecomeStepsFromTheRecordMinimum)
{
    struct Case
    {
        VstInt32 index;
        float position;
        float value;      // the stored step
        float normalized; // its position again
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {0, 0.0f, -50.0f, 0.0f},   {0, 1.0f, 50.0f, 1.0f},   {0, 0.5f, 0.0f, 0.5f},
        {0, 0.254f, -25.0f, 0.25f}, {0, -1.0f, -50.0f, 0.0f}, {0, 2.0f, 50.0f, 1.0f},
        {0, nan, -50.0f, 0.0f},    {1, 0.55f, 0.0f, 0.0f},   {1, 0.625f, 1.0f, 1.0f},
        {1, 0.7f, 1.0f, 1.0f},     {2, 0.5f, 10.0f, 0.5f},   {2, 0.03f, 0.0f, 0.0f},
        {2, 0.999f, 20.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        StepProbe unit;
        unit.setParameterImpl (c.index, c.position, 0);
        EXPECT_EQ (unit.stores, 1) << c.index << " at " << c.position;
        EXPECT_EQ (valueOf (unit, c.index), c.value) << c.index << " at " << c.position;
        EXPECT_FLOAT_EQ (unit.getParameterImpl (c.index), c.normalized) << c.index << " at " << c.position;
    }
}

// Every step of every record comes back from its own position, and its position from the step.
TEST (CNQFXSteppedUnitVst, EveryStepRoundTrips)
{
    StepProbe unit;
    for (VstInt32 index = 0; index < 3; ++index)
    {
        const ParameterRecord& r = kSteps[index];
        for (VstInt32 k = 0; k < r.steps; ++k)
        {
            const float position = static_cast<float> (k) / static_cast<float> (r.steps - 1);
            unit.setParameterImpl (index, position, 0);
            EXPECT_EQ (valueOf (unit, index), r.min + static_cast<float> (k)) << index << " step " << k;
            EXPECT_EQ (unit.getParameterImpl (index), position) << index << " step " << k;
        }
    }
}

// Indices outside the table store nothing, answer position 0 and leave the value untouched.
TEST (CNQFXSteppedUnitVst, IndicesOutsideTheTableAreLeftAlone)
{
    StepProbe unit;
    for (VstInt32 index : {-1, 3, 24, 1000})
    {
        unit.setParameterImpl (index, 0.5f, 0);
        EXPECT_EQ (unit.getParameterImpl (index), 0.0f) << index;
        EXPECT_EQ (valueOf (unit, index), -999.0f) << index;
    }
    EXPECT_EQ (unit.stores, 0);
    unit.getValue (0, nullptr); // no answer to write into: nothing happens
}
