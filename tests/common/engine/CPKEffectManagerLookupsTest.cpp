#include "EngineTestSupport.h"


#include <gtest/gtest.h>

using namespace enginetest;

namespace
{
class EngineLookups : public ::testing::Test
{
protected:
    Resources resources;
    TestEngine engine;
};
} // namespace

TEST_F (EngineLookups, EveryModelsLayoutHasItsRowCountAndShape)
{
    for (int module = 1; module < 9; ++module)
        for (int model = 0; model < CPKEffectTables::numModels (module); ++model)
        {
            SCOPED_TRACE (std::to_string (module) + "/" + std::to_string (model));
            const auto* rows = CPKEffectTables::controlRows (module, model);
            ASSERT_NE (rows, nullptr);
            EXPECT_EQ (static_cast<int> (rows->size()), engine.getNumControls (model, module));
            // Parameter rows, then bypass rows, then exactly one model up and one model down.
            int section = 0;
            for (const auto& r : *rows)
            {
                EXPECT_GE (r.ControlRole, section);
                section = r.ControlRole;
                if (r.ControlRole != ControlAttribute::Param)
                    EXPECT_TRUE (r.LocalizedKey.isEmpty());
                else
                    EXPECT_TRUE (r.LocalizedKey.startsWith ("Hint_"));
            }
            const int n = static_cast<int> (rows->size());
            EXPECT_EQ (engine.getControlRole (n - 1, module, model), ControlAttribute::ModelDown);
            EXPECT_EQ (engine.getControlRole (n - 2, module, model), ControlAttribute::ModelUp);
        }
}

TEST_F (EngineLookups, WorkedRowsOfTheLayouts)
{
    juce::String key;
    CPKControlPoint point;
    // The Comp pedal.
    EXPECT_EQ (engine.getNumParameterControls (1, 0), 2);
    EXPECT_EQ (engine.getNumBypassControls (1, 0), 3);
    engine.getModelUpImageKey (key, 1, 0);
    EXPECT_EQ (key, "Button_ModelUpWhite");
    engine.getModelDownPosition (point, 1, 0);
    EXPECT_EQ (point.x, 216.0f);
    EXPECT_EQ (point.y, 49.0f);
    // Amps: two bypass controls, the toggle at (37, 15); gold buttons for the first four.
    EXPECT_EQ (engine.getNumBypassControls (3, 7), 2);
    engine.getBypassControlPosition (point, 0, 3, 7);
    EXPECT_EQ (point.x, 37.0f);
    EXPECT_EQ (point.y, 15.0f);
    engine.getModelUpImageKey (key, 3, 2);
    EXPECT_EQ (key, "Button_ModelUpGold");
    // Presence stands left of Output though it follows it.
    engine.getControlPosition (point, 6, 3, 0);
    EXPECT_EQ (point.x, 411.0f);
    // Every amp and HD reverb parameter count; cabinets none.
    EXPECT_EQ (engine.getNumParameterControls (3, 11), 7);
    EXPECT_EQ (engine.getNumParameterControls (8, 13), 6);
    EXPECT_EQ (engine.getNumParameterControls (4, 3), 0);
    // Special rows: the Aldor Wah's manual slider and type button, the flanger's trigger.
    EXPECT_EQ (engine.getControlType (2, 1, 3), ControlAttribute::PedalSlider);
    engine.getControlTooltipOffset (point, 3, 1, 3);
    EXPECT_EQ (point.x, 8.0f);
    EXPECT_FALSE (engine.getControlHasState (6, 6, 3));
    juce::StringArray images;
    engine.getControlImageKeys (images, 0, 2, 2);
    EXPECT_EQ (images[0], "Slider_VolumePedalBack");
    EXPECT_EQ (images[1], "Slider_VolumePedalTop");
    // The Tuner has no panel; a row past the end gives nothing.
    EXPECT_EQ (engine.getControlRole (0, 0, 0), 0);
    engine.getControlPosition (point, 40, 1, 0);
    EXPECT_EQ (point.x, 0.0f);
    EXPECT_EQ (engine.getNumControls (5, 5), 6);
}

TEST_F (EngineLookups, ModelColumnsResolveAndBound)
{
    juce::String text;
    engine.getModelName (text, 3, 25, false);
    EXPECT_EQ (text, "Modded OD");
    engine.getModelName (text, 1, 0, true);
    EXPECT_EQ (text, "Tube OD");
    engine.getModelShortName (text, 7, 7, false);
    EXPECT_EQ (text, "2 Tap Dly");
    engine.getModelCatalogRackKey (text, 7, 7, false);
    EXPECT_EQ (text, "CatalogRack_Delay2TapDelay");
    engine.getModelName (text, 9, 0, false);
    EXPECT_EQ (text, "");
    // The Tuner and the noise reduction have one model, whatever catalog position is asked.
    juce::String only;
    for (int module : {0, 5})
    {
        engine.getModelName (only, module, 0, false);
        for (int position : {0, 1, 3, 20})
        {
            engine.getModelName (text, module, position, true);
            EXPECT_EQ (text, only) << module << " at " << position;
        }
    }
    engine.getModelName (text, 0, 2, true);
    EXPECT_EQ (text, "Tuner");
    // Module -1 and model -1 follow the current program.
    engine.setSelectedModule (3, false);
    engine.getModelName (text, -1, -1, false);
    juce::String expected;
    engine.getModelName (expected, 3, engine.getCurrentModel (3), false);
    EXPECT_EQ (text, expected);
}

// Every field of every parameter of every unit the engine holds, read through the engine's own
// getters. The mixers answer the flag fields with a 4-byte float; run under the address sanitizer
// this shows any getter whose buffer is smaller than what a unit writes.
TEST_F (EngineLookups, EveryFieldOfEveryUnitIsReadIntoRoomEnough)
{
    auto askAll = [this] (int kind, int module)
    {
        SCOPED_TRACE ("kind " + std::to_string (kind));
        const int count = engine.getNumParameters (kind, module, -1);
        juce::String text;
        for (int p = -1; p <= count; ++p)
        {
            engine.getParameterName (text, kind, p, module);
            EXPECT_LE (text.getNumBytesAsUTF8(), 32u);
            engine.getParameterUnit (text, kind, p, module);
            EXPECT_LE (text.getNumBytesAsUTF8(), 8u);
            (void) engine.getParameterStepCount (kind, p, module);
            (void) engine.getParameterStepSize (kind, p, module);
            (void) engine.getParameterMin (kind, p, module, -1);
            (void) engine.getParameterMax (kind, p, module, -1);
            (void) engine.getParameterDefault (kind, p, module);
            const bool pedal = engine.isParameterPedalAssignable (kind, p, module);
            const bool footSwitch = engine.isParameterFootSwitchFunction (kind, p, module);
            const bool tap = engine.isParameterTapTarget (kind, p, module);
            // A number outside the unit gives the defaults; the mixers have no flags, though they
            // answer the flag fields with a float.
            const bool mixer = kind == CPKEffectTables::kindMixer2 || kind == CPKEffectTables::kindMixer5;
            if (p < 0 || p == count || mixer)
            {
                EXPECT_FALSE (pedal || footSwitch || tap) << "parameter " << p;
            }
        }
        return count;
    };

    for (int module = 1; module < 9; ++module)
        for (int model = 0; model < CPKEffectTables::numModels (module); ++model)
        {
            SCOPED_TRACE ("module " + std::to_string (module) + " model " + std::to_string (model));
            engine.selectModel (model, module, false, false, false, false, false);
            ASSERT_EQ (engine.getCurrentModel (module), model);
            askAll (0, module);
        }

    for (int kind = CPKEffectTables::kindHighPass; kind <= CPKEffectTables::kindCountIn; ++kind)
    {
        SCOPED_TRACE ("kind " + std::to_string (kind));
        askAll (kind, -1);
    }
    // The flags of the units that have them still come through.
    engine.selectModel (11, 3, false, false, false, false, false);
    int pedalTargets = 0;
    for (int p = 0; p < engine.getNumParameters (0, 3, -1); ++p)
        pedalTargets += engine.isParameterPedalAssignable (0, p, 3) ? 1 : 0;
    EXPECT_GT (pedalTargets, 0);
    // The two mixers are among the units asked.
    EXPECT_GT (engine.getNumParameters (CPKEffectTables::kindMixer2, -1, -1), 8);
    EXPECT_GT (engine.getNumParameters (CPKEffectTables::kindMixer5, -1, -1), 20);
}
