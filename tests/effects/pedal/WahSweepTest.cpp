// The ALDOR WAH swept by its pedal: a sawtooth's spectrum moves with the pedal position.
#include "tests/effects/pedal/PedalTestSupport.h"
#include "tests/effects/pedal/SawOctaveBands.h"

#include "effects/pedal/CNQFXPdlWahAldorWahVst.h"

#include <gtest/gtest.h>

using namespace pedaltest;

TEST (PedalModelSignal, AldorWahPedalSweepsTheSpectrum)
{
    std::vector<std::vector<double>> levels;
    for (const float manual : {0.0f, 90.0f})
    {
        auto unit = make (3);
        setValue (*unit, CNQFXPdlWahAldorWahVst::kManual, manual);
        levels.push_back (sawtest::octaveBands (runInPlace (*unit, 44100, 441, sawtest::saw, 0.0f)));
    }
    EXPECT_GT (sawtest::largestChange (levels[0], levels[1]), 10.0) << "heel to toe moves an octave band by this many dB";
}
