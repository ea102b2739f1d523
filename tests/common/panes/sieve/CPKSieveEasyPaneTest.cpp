#include "SievePaneFixture.h"

#include "common/panes/sieve/CPKSieveEasyPane.h"
#include "platform/vst/AudioEffectX.h"
#include "common/widgets/CPKEncoderKnob.h"
#include "common/widgets/CPKTextButton.h"
#include "common/widgets/CPKFontManager.h"
#include "marlow_juce/common/CMBXResource.h"
#include "tests/common/widgets/ScopedInterfaceLanguage.h"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <optional>
#include <string>

TEST (CPKSieveEasyPane, KnobPositionOfAProgramThatIsNoPreset)
{
    struct Row
    {
        int area;
        float direction, expected;
    };
    // Shelves of width 0.1 reach 0.25 past the position they cut; dips sit on it.
    const Row rows[] = {
        { 2, -0.75f, 0 },  { 2, 0.25f, 4 },  { 3, -0.25f, 4 }, { 3, 0.75f, 8 },  { 2, -0.043f, 2 }, { 3, 0.0429f, 6 },
        { 0, 1.3f, 9 },    { 4, -1.0f, 9 },  { 1, -2.0f, 0 },  { 1, 0.0f, 4 },   { 5, 2.0f, 8 },    { 1, -1.0f, 0 },
        { 1, 0.29289322f, 6 },
    };
    for (const auto& r : rows)
        EXPECT_NEAR (CPKSieveEasyPane::knobPositionFor (r.area, r.direction, 0.1f, -2.0f, 2.0f), r.expected, 1e-4)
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
        std::string file = PLEKTRA_SOURCE_DIR "/resources/xml/SieveEasyEditPresets_";
        file.append (extract ? "Extract" : "Reduce").append (".xml");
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
    EXPECT_FLOAT_EQ (param (4), 2.0f); // 2.5 widths past the step: beyond the range, so its end

    setParam (2, 0); // beam
    pane->getKnob()->setValue (3, juce::sendNotificationSync); // "Left 1"
    EXPECT_NEAR (param (4), -(1.0 - std::cos (juce::MathConstants<double>::pi / 8.0)), 1e-5);
    EXPECT_EQ (param (2), 1.0f); // the beam became a dip
    pane->getKnob()->setValue (9, juce::sendNotificationSync); // "Left & Right"
    EXPECT_FLOAT_EQ (param (4), 0.0f);
    EXPECT_EQ (param (2), 0.0f);
}

TEST_F (SieveEasyPage, ADipAtPointThreeShowsPositionFiveNamedCentre)
{
    setParam (2, 1);
    setParam (3, 0.77);
    setParam (4, 0.03);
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

// The knob's steps divide the pan from hard left to hard right. A part panned (constant power) to a
// step is what the step is for: the Sieve, reducing with the knob's shelf or dip there, cuts it by
// more than 40 dB.
TEST_F (SieveEasyPage, EachKnobStepCutsAPartPannedToIt)
{
    auto* unit = engine->getEffect (4, -1, -1);
    ASSERT_NE (unit, nullptr);
    setParam (0, 0); // Reduction
    setParam (1, 1);
    setParam (3, 0.1);
    setParam (5, 1.0);
    setParam (6, 80);
    setParam (7, 1600);
    const int frames = 8192 * 8;
    for (const int area : { 2, 3, 1 })
        for (int step = 0; step <= 8; ++step)
        {
            SCOPED_TRACE ("area " + std::to_string (area) + " step " + std::to_string (step));
            setParam (2, area);
            pane->updateControls();
            for (int i = 0; i < CPKSieveEasyPane::numParts; ++i)
                ASSERT_EQ (pane->getPartButton (i)->getImageRow(), 0);
            // Away from the step first, so that the knob really moves onto it.
            pane->getKnob()->setValue (step == 0 ? 8 : 0, juce::sendNotificationSync);
            pane->getKnob()->setValue (step, juce::sendNotificationSync);
            ASSERT_EQ ((int) param (2), area);

            const double pan = -1.0 + 0.25 * step;
            const double theta = (pan + 1.0) * juce::MathConstants<double>::pi / 4.0;
            const double gl = std::cos (theta) * std::sqrt (2.0), gr = std::sin (theta) * std::sqrt (2.0);
            std::vector<float> l (frames), r (frames), ol (frames), orr (frames);
            for (int n = 0; n < frames; ++n)
            {
                double v = 0.0;
                for (const int bin : { 150, 333, 700, 1201 })
                    v += 0.1 * std::sin (2.0 * juce::MathConstants<double>::pi * bin * n / 8192.0 + bin);
                l[(size_t) n] = (float) (gl * v);
                r[(size_t) n] = (float) (gr * v);
            }
            unit->vendorSpecific (10, 0, nullptr, 0.0f); // a fresh start for each case
            for (int done = 0; done < frames; done += 512)
            {
                float* in[2] = { l.data() + done, r.data() + done };
                float* out[2] = { ol.data() + done, orr.data() + done };
                unit->processReplacing (in, out, 512);
            }
            // After the latency and the first frames: the steady cut.
            double inEnergy = 0.0, outEnergy = 0.0;
            for (int n = 8192 * 4; n < frames; ++n)
            {
                const auto k = (size_t) (n - 8192);
                inEnergy += (double) l[k] * l[k] + (double) r[k] * r[k];
                outEnergy += (double) ol[(size_t) n] * ol[(size_t) n] + (double) orr[(size_t) n] * orr[(size_t) n];
            }
            const double cutDb = 10.0 * std::log10 (inEnergy / std::max (outEnergy, 1e-30));
            EXPECT_GT (cutDb, 40.0) << "direction " << param (4);
        }
}

// The panel's captions come from the interface language's table: German in German.
TEST_F (SieveEasyPage, CaptionsAreInTheInterfaceLanguage)
{
    std::optional<ScopedInterfaceLanguage> interfaceLanguage;
    EXPECT_EQ (pane->getReduceButton()->getButtonText(), "Reduce");
    EXPECT_EQ (pane->getSaveAsButton()->getButtonText(), "Save As");
    pane.reset();
    interfaceLanguage.emplace ("de");
    pane = std::make_unique<CPKSieveEasyPane>();
    const auto* table = CMBXResource::instance();
    EXPECT_EQ (pane->getReduceButton()->getButtonText(), table->getString ("Common_Action_Reduce"));
    EXPECT_EQ (pane->getExtractButton()->getButtonText(), table->getString ("Common_Action_Extract"));
    EXPECT_EQ (pane->getModeButton()->getButtonText(), table->getString ("Common_Action_Expert"));
    EXPECT_EQ (pane->getSaveAsButton()->getButtonText(), table->getString ("Common_Action_SaveAs"));
    EXPECT_NE (pane->getReduceButton()->getButtonText(), "Reduce");
    pane.reset();
    interfaceLanguage.reset();
    pane = std::make_unique<CPKSieveEasyPane>();
}
