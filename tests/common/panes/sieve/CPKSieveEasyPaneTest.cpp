#include "SievePaneFixture.h"

#include "common/panes/sieve/CPKSieveEasyPane.h"
#include "common/widgets/CPKEncoderKnob.h"
#include "common/widgets/CPKTextButton.h"

#include <sstream>

TEST (CPKSieveEasyPane, KnobPositionOfAProgramThatIsNoPreset)
{
    struct Row
    {
        int area;
        float direction, expected;
    };
    const Row rows[] = {
        { 2, -0.2187f, 0 }, { 3, -0.2187f, 1 }, { 3, -0.22f, 0 }, { 2, -0.1f, 2 },     { 2, 0.0f, 4 },   { 2, 0.0312f, 5 },
        { 3, 0.2187f, 8 },  { 2, 0.2186f, 7 },  { 0, 1.3f, 9 },   { 4, -1.0f, 9 },     { 1, -2.0f, 0 },  { 1, 0.0f, 4 },
        { 5, 2.0f, 8 },     { 1, 0.3f, 4.6f },
    };
    for (const auto& r : rows)
        EXPECT_NEAR (CPKSieveEasyPane::knobPositionFor (r.area, r.direction, -2.0f, 2.0f), r.expected, 1e-5)
            << "area " << r.area << " direction " << r.direction;
    EXPECT_EQ (CPKSieveEasyPane::panText (4), "Center");
    EXPECT_EQ (CPKSieveEasyPane::panText (9), "Left & Right");
    EXPECT_EQ (CPKSieveEasyPane::partName (7), "Bass");
    EXPECT_EQ (CPKSieveEasyPane::partName (-1), "Unselected");
}

struct SieveEasyPage : SievePaneOf<CPKSieveEasyPane>
{

    // Param2 ... Param9 of the easy preset (part, pan) of a mode's set, as Python reads the file.
    std::vector<double> presetFromFile (bool extract, int part, int pan)
    {
        const std::string file = std::string (PLEKTRA_SOURCE_DIR) + "/resources/xml/SieveEasyEditPresets_"
                                 + (extract ? "Extract" : "Reduce") + ".xml";
        std::ostringstream script;
        script << "import xml.etree.ElementTree as ET\n"
               << "for i in ET.parse('" << file << "').getroot():\n"
               << "    if int(i.get('InstPart')) == " << part << " and int(i.get('Pan')) == " << pan << ":\n"
               << "        print(' '.join(i.get('Param%d' % k) for k in range(1, 10)))\n";
        std::istringstream values (python (script.str()));
        std::vector<double> v;
        double d;
        while (values >> d)
            v.push_back (d);
        return v;
    }

    void expectEngineHolds (const std::vector<double>& preset)
    {
        ASSERT_EQ (preset.size(), 9u);
        for (int k = 0; k < 9; ++k)
            EXPECT_NEAR (param (k), preset[(size_t) k], 1e-5) << "parameter " << k;
    }
};

TEST_F (SieveEasyPage, BassAtCentreAppliesThatPresetOfTheCurrentModeAndLightsItAlone)
{
    setParam (0, 0);
    pane->getKnob()->setValue (4, juce::dontSendNotification);
    pane->buttonClicked (pane->getPartButton (7));
    expectEngineHolds (presetFromFile (false, 7, 4));
    for (int i = 0; i < CPKSieveEasyPane::numParts; ++i)
    {
        EXPECT_EQ (pane->getPartButton (i)->getImageRow(), i == 7 ? 1 : 0) << i;
        EXPECT_TRUE (pane->getPartButton (i)->getTooltip().endsWith ("Bass")) << i;
    }
    // Reduce/Extract on the unchanged preset loads the Extract set's row before the mode flips.
    pane->reduceButtonClicked (pane->getReduceButton());
    auto extract = presetFromFile (true, 7, 4);
    expectEngineHolds (extract);
    EXPECT_EQ (param (0), 1.0f);

    // The knob with a lit part applies that part at the new pan.
    pane->getKnob()->setValue (9, juce::sendNotificationSync);
    expectEngineHolds (presetFromFile (true, 7, 9));
}

TEST_F (SieveEasyPage, WithNothingLitTheKnobEditsTheAreaDirectly)
{
    setParam (2, 2);
    setParam (4, 0.0);
    setParam (3, 0.77); // no preset has this width
    pane->updateControls();
    for (int i = 0; i < CPKSieveEasyPane::numParts; ++i)
        ASSERT_EQ (pane->getPartButton (i)->getImageRow(), 0);
    pane->getKnob()->setValue (6, juce::sendNotificationSync); // "Right 2"
    EXPECT_EQ (param (2), 2.0f);
    EXPECT_FLOAT_EQ (param (4), 0.125f);

    setParam (2, 0); // beam
    pane->getKnob()->setValue (3, juce::sendNotificationSync); // "Left 1"
    EXPECT_FLOAT_EQ (param (4), -0.5f);
    EXPECT_EQ (param (2), 1.0f); // the beam became a dip
    pane->getKnob()->setValue (9, juce::sendNotificationSync); // "Left & Right"
    EXPECT_FLOAT_EQ (param (4), 0.0f);
    EXPECT_EQ (param (2), 0.0f);
}

TEST_F (SieveEasyPage, ADipAtPointThreeShowsPositionFiveNamedCentre)
{
    setParam (2, 1);
    setParam (3, 0.77);
    setParam (4, 0.3);
    pane->updateControls();
    EXPECT_EQ (pane->getKnob()->getValue(), 5.0);
    EXPECT_TRUE (pane->getKnob()->getTooltip().endsWith ("Center"));

    setParam (2, 4); // an elastic beam that is no preset
    pane->updateControls();
    EXPECT_EQ (pane->getKnob()->getValue(), 9.0);
    EXPECT_TRUE (pane->getKnob()->getTooltip().endsWith ("Left & Right"));
}

TEST_F (SieveEasyPage, AProgramChangeClearsThePartsThenLightsAMatchingPreset)
{
    pane->getKnob()->setValue (4, juce::dontSendNotification);
    pane->buttonClicked (pane->getPartButton (2));
    auto* item = firstSieveItem();
    ASSERT_NE (item, nullptr);
    engine->applySieveProgram (item, true);
    pump();
    int lit = 0;
    for (int i = 0; i < CPKSieveEasyPane::numParts; ++i)
        lit += pane->getPartButton (i)->getImageRow();
    auto* presets = CPKSieveEasyEditPresetManager::instance();
    EXPECT_EQ (lit, presets->findPresetInstPart() >= 0 ? 1 : 0);
    EXPECT_EQ (pane->getModeButton()->getButtonText(), "Expert");
}
