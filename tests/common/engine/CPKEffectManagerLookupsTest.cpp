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
    // Module -1 and model -1 follow the current program.
    engine.setSelectedModule (3, false);
    engine.getModelName (text, -1, -1, false);
    juce::String expected;
    engine.getModelName (expected, 3, engine.getCurrentModel (3), false);
    EXPECT_EQ (text, expected);
}
