/*
 * Applies stored Sieve programs to an engine and checks the unit the engine then plays through.
 * One test renders a fixed two-channel signal through that unit and through a unit set by hand,
 * and expects identical samples for each of two versions. The other feeds in values that are not
 * usable numbers and follows the defaults from the playing unit to the program's params and the
 * captured XML. In both, the program has to be applied before the effect is fetched from the
 * engine.
 */
#include "DizezuZovevavo/src/CDizezuZovevavo.h"
#include "common/effecttables/CPKEffectManagerTables.h"
#include "common/library/CPKSieveData.h"
#include "common/library/CPKXml.h"
#include "tests/common/engine/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace programtest;

namespace
{
// Returns one vector of twice the frame count, the whole left channel followed by the whole right.
// The input depends only on the frame index, so two units given the same count hear identical
// samples.
std::vector<float> runUnit (AudioEffectX& unit, std::size_t frames)
{
    std::vector<float> l (frames), r (frames);
    for (std::size_t i = 0; i < frames; ++i)
    {
        const double t = static_cast<double> (i) / 44100.0;
        // The 500 Hz tone is in both channels, at 0.3 here and 0.1 with a phase offset on the
        // right, while 2100 Hz is left only and 900 Hz right only. The channels thus differ in
        // level, phase and content.
        l[i] = static_cast<float> (0.3 * std::sin (2.0 * M_PI * 500.0 * t) + 0.05 * std::sin (2.0 * M_PI * 2100.0 * t));
        r[i] = static_cast<float> (0.1 * std::sin (2.0 * M_PI * 500.0 * t + 0.4) + 0.2 * std::sin (2.0 * M_PI * 900.0 * t));
    }
    for (std::size_t done = 0; done < frames; done += 9216)
    {
        // The same pointers serve as input and output, so each block is overwritten in place. For
        // 40000 frames that makes four blocks of 9216 and a last one of 3136.
        float* io[2] = {l.data() + done, r.data() + done};
        unit.processReplacing (io, io, static_cast<VstInt32> (std::min<std::size_t> (9216, frames - done)));
    }
    l.insert (l.end(), r.begin(), r.end());
    return l;
}

class SieveProgramApply : public ProgramFixture
{
};
} // namespace

TEST_F (SieveProgramApply, ProgramsPlayTheVersionTheirTypeStores)
{
    // Reduction, on, Beam, width 0.5, direction -0.4, gain 0.9, band 60..900, Strong.
    const char* params = R"( Param1="0" Param2="1" Param3="0" Param4="0.5" Param5="-0.4" Param6="0.9" Param7="60" Param8="900" Param9="0"/>)";
    // Indexed by the version number itself, so slot 0 stays empty.
    std::vector<float> outputOf[3];
    for (int version : {1, 2})
    {
        SCOPED_TRACE (version);
        auto* item = nodeFromXml (juce::String ("<Item Type=\"") + (version == 1 ? "Sieve" : "Sieve_200")
                                  + "\" ID=\"55555555555555555555555555555555\"" + params);
        ASSERT_NE (item, nullptr);
        engine->applySieveProgram (item, true);
        item->release();
        auto* unit = dynamic_cast<CDizezuZovevavo*> (engine->getEffect (CPKEffectTables::kindGuitarCanceller, -1, -1));
        ASSERT_NE (unit, nullptr) << "the engine creates the Sieve unit";
        char text[64] = {};
        unit->vendorSpecific (kSelectorValueText, CDizezuZovevavo::kVersion, text, 0.0f);
        EXPECT_STREQ (text, version == 1 ? "v1.0.0" : "v2.0.0");
        float width = 0.0f, bandMax = 0.0f;
        unit->vendorSpecific (kSelectorGetValue, CDizezuZovevavo::kBeamWidth, &width, 0.0f);
        unit->vendorSpecific (kSelectorGetValue, CDizezuZovevavo::kBandMax, &bandMax, 0.0f);
        EXPECT_EQ (width, 0.5f);
        EXPECT_EQ (bandMax, 900.0f);

        // What the engine's unit plays is what a unit set by hand to that version plays.
        unit->resume();
        CDizezuZovevavo byHand (nullptr);
        // Index i holds the XML attribute Param(i+1): values[3] is Param4, the width 0.5.
        const float values[9] = {0, 1, 0, 0.5f, -0.4f, 0.9f, 60, 900, 0};
        for (int i = 0; i < 9; ++i)
        {
            float v = values[i];
            byHand.vendorSpecific (kSelectorSetValue, i, &v, 0.0f);
        }
        float v = static_cast<float> (version);
        byHand.vendorSpecific (kSelectorSetValue, CDizezuZovevavo::kVersion, &v, 0.0f);
        // The engine's unit starts at the frame phase of a fresh unit (it has run no samples yet,
        // and the padding below brings it back round after each run).
        outputOf[version] = runUnit (*unit, 40000);
        const auto expected = runUnit (byHand, 40000);
        // Must stop the test on a mismatch, because memcmp below reads expected.size() floats from
        // both buffers.
        ASSERT_EQ (outputOf[version].size(), expected.size());
        EXPECT_EQ (0, std::memcmp (outputOf[version].data(), expected.data(), sizeof (float) * expected.size()));
        // Later runs must start from the same phase: bring the positions round to a full cycle.
        std::vector<float> pad (8192 - 40000 % 8192, 0.0f);
        // 40000 % 8192 is 7232, so the padding is 960 silent frames and the total becomes 40960,
        // five full cycles of 8192.
        float* io[2] = {pad.data(), pad.data()};
        std::vector<float> sink (pad.size());
        float* outs[2] = {sink.data(), sink.data()};
        unit->processReplacing (io, outs, static_cast<VstInt32> (pad.size()));
    }
    double difference = 0.0;
    for (std::size_t i = 0; i < outputOf[1].size(); ++i)
        difference = std::max (difference, static_cast<double> (std::fabs (outputOf[1][i] - outputOf[2][i])));
    // Without an audible gap between the versions, the matches above could not show that the
    // stored type chose one.
    EXPECT_GT (difference, 1e-3) << "the two versions measure position differently";
}

// NaN and infinity in a stored Sieve value are no number: the value plays, and is saved, as the
// parameter's default, not 0; the program counts as unchanged.
TEST_F (SieveProgramApply, ValuesThatAreNoNumberAreTheParametersDefaults)
{
    // 1e300 is finite as a double but beyond the float range, so it belongs with nan and inf.
    // Param8 is an ordinary value that has to survive beside them.
    auto* item = nodeFromXml (R"(<Item Type="Sieve_200" ID="66666666666666666666666666666666" Param1="0" Param2="1" Param3="0")"
                              R"( Param4="nan" Param5="inf" Param6="-inf" Param7="1e300" Param8="900" Param9="0"/>)");
    ASSERT_NE (item, nullptr);
    engine->applySieveProgram (item, true);
    item->release();
    auto* unit = engine->getEffect (CPKEffectTables::kindGuitarCanceller, -1, -1);
    ASSERT_NE (unit, nullptr);
    auto* sieve = engine->getCurrentSieveProgram();
    ASSERT_NE (sieve, nullptr);
    bool someDefaultIsNotZero = false;
    for (int i : { 3, 4, 5, 6 })
    {
        SCOPED_TRACE (i);
        float def = -1.0f, playing = -1.0f;
        unit->vendorSpecific (kSelectorParameterInfo, i, &def, static_cast<float> (kFieldDefault));
        unit->vendorSpecific (kSelectorGetValue, i, &playing, 0.0f);
        someDefaultIsNotZero = someDefaultIsNotZero || def != 0.0f;
        EXPECT_EQ (playing, def);
        EXPECT_EQ (sieve->params[static_cast<size_t> (i)], static_cast<double> (def));
    }
    EXPECT_TRUE (someDefaultIsNotZero) << "the case shows nothing when every default is 0";
    EXPECT_FALSE (sieve->hasChanges());

    auto* captured = engine->captureSieveProgram (false);
    ASSERT_NE (captured, nullptr);
    for (int i : { 3, 4, 5, 6 })
    {
        float def = -1.0f;
        unit->vendorSpecific (kSelectorParameterInfo, i, &def, static_cast<float> (kFieldDefault));
        // Index 3 is read back from Param4. The comparison allows a few float steps of rounding
        // from the trip through text.
        EXPECT_FLOAT_EQ (static_cast<float> (CPKXml::getDouble (*captured->getXml(), "Param" + juce::String (i + 1))), def) << i;
    }
    EXPECT_EQ (CPKXml::getDouble (*captured->getXml(), "Param8"), 900.0);
    captured->release();
}
