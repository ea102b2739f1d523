// The parameter rows over the real engine: the metronome's and the loudness unit's tables, one
// engine write per slider move in single precision, and rows that stay through a model change.
#include "DebugFixture.h"

#include "common/debug/CPKDebugParameterPane.h"
#include "common/engine/CPKEffectManager.h"

namespace
{
// Every parameterChanged the engine sends.
struct Writes : CPKEffectListener
{
    // The listener call's last argument, left unnamed below, is not kept.
    struct Write
    {
        int kind, index, module;
        double value;
    };
    std::vector<Write> seen;
    void parameterChanged (CPKEffectManager*, int kind, int index, int module, double value, double) override
    {
        seen.push_back ({ kind, index, module, value });
    }
};

struct ParameterRows : DebugFixture
{
    // Borrowed from the singleton and not deleted here. A test that releases the singleton has to
    // point this at the new one before it ends, because TearDown calls through it.
    CPKEffectManager* engine = nullptr;
    Writes writes;
    void SetUp() override
    {
        DebugFixture::SetUp();
        engine = CPKEffectManager::instance();
        engine->addListener (&writes);
    }
    void TearDown() override
    {
        // The recorder is a member of the fixture and dies with it, so the engine must let go of
        // it before the rest is torn down.
        engine->removeListener (&writes);
        DebugFixture::TearDown();
    }
};
} // namespace

TEST_F (ParameterRows, TheMetronomeShowsItsFifteenRowsWithTheUnitsRangesAndTexts)
{
    struct Row
    {
        const char* name;
        double min, max, step;
    };
    const Row rows[] = { { "TEMPO", 20, 400, 0.1 },         { "BEAT", 0, 9, 1 },
                         { "RHYTHM", 0, 5, 1 },             { "OUTPUT LEVEL", 0, 10, 0.1 },
                         { "START SWITCH", 0, 1, 1 },       { "Accent Inst.", 0, 7, 1 },
                         { "Rhythm 1st Inst.", 0, 7, 1 },   { "Rhythm 2nd Inst.", 0, 7, 1 },
                         { "Rhythm 3rd Inst.", 0, 7, 1 },   { "Rhythm 4th Inst.", 0, 7, 1 },
                         { "Accent Level", 0, 10, 0.1 },    { "Rhythm 1st Level", 0, 10, 0.1 },
                         { "Rhythm 2nd Level", 0, 10, 0.1 }, { "Rhythm 3rd Level", 0, 10, 0.1 },
                         { "Rhythm 4th Level", 0, 10, 0.1 } };
    CPKDebugMetronomePane pane;
    EXPECT_EQ (pane.getName(), "DebugMetronomePane");
    EXPECT_EQ (pane.getWidth(), 600);
    EXPECT_EQ (pane.getHeight(), 400);
    ASSERT_EQ (pane.getNumRows(), 15);
    for (int i = 0; i < 15; ++i)
    {
        SCOPED_TRACE (rows[i].name);
        auto* s = pane.getSlider (i);
        EXPECT_EQ (s->getName(), rows[i].name);
        EXPECT_EQ (pane.getNameLabel (i)->getText(), rows[i].name);
        EXPECT_DOUBLE_EQ (s->getMinimum(), rows[i].min);
        EXPECT_DOUBLE_EQ (s->getMaximum(), rows[i].max);
        // The step reaches the slider through a float: 0.1 turns into about 0.10000000149, which
        // EXPECT_DOUBLE_EQ tells apart from the double 0.1. The table value therefore takes the
        // same cast.
        EXPECT_DOUBLE_EQ (s->getInterval(), (double) (float) rows[i].step);
        // Rows are 15 pixels apart, so row 14 starts at 15 + 15 * 14 = 225. Sliders are 16 high
        // and overlap the next row by one pixel; the value label starts where the slider ends, at
        // 125 + 230 = 355.
        EXPECT_EQ (s->getBounds(), juce::Rectangle<int> (125, 15 + 15 * i, 230, 16));
        EXPECT_EQ (pane.getNameLabel (i)->getBounds(), juce::Rectangle<int> (15, 15 + 15 * i, 120, 15));
        EXPECT_EQ (pane.getValueLabel (i)->getBounds(), juce::Rectangle<int> (355, 15 + 15 * i, 80, 15));
        EXPECT_EQ (s->getTextBoxPosition(), juce::Slider::TextBoxRight);
        EXPECT_NE (pane.getValueLabel (i)->getText(), rows[i].name) << "the unit's text replaces the name";
    }

    // The rhythm and the start switch show the unit's own words.
    pane.getSlider (2)->setValue (3.0, juce::sendNotificationSync);
    // The synchronous notification has run by the time setValue returns, so the label can be read
    // without a message loop.
    EXPECT_EQ (pane.getValueLabel (2)->getText(), "1/8T MidBeatOmitted");
    pane.getSlider (4)->setValue (1.0, juce::sendNotificationSync);
    EXPECT_EQ (pane.getValueLabel (4)->getText(), "ON");
    pane.getSlider (4)->setValue (0.0, juce::sendNotificationSync);
    EXPECT_EQ (pane.getValueLabel (4)->getText(), "OFF");
}

TEST_F (ParameterRows, TheLoudnessUnitShowsSevenRowsAndTheirTextsAtTheDefaults)
{
    struct Row
    {
        const char* name;
        double min, max, step, value;
        const char* text;
    };
    // The gain rows count in tenths of a dB: 86 reads "8.6dB". MaxTrim also turns the sign, so 9
    // reads "-0.9dB", while the frequency rows show their number as it is.
    const Row rows[] = { { "Mix", 0, 100, 1, 0, "0.0" },
                         { "LowEqFc", 1, 10000, 1, 304, "304Hz" },
                         { "LowEqMaxGain", 0, 240, 1, 86, "8.6dB" },
                         { "HighEqFc", 100, 16000, 1, 3232, "3232Hz" },
                         { "HighEqMaxGain", 0, 240, 1, 93, "9.3dB" },
                         { "MaxTrim", 0, 240, 1, 9, "-0.9dB" },
                         { "Saturation", 0, 1, 1, 0, "OFF" } };
    // The values go into the engine before the pane exists, so the sliders and texts checked below
    // must come from what the pane reads while it is being built.
    for (int i = 0; i < 7; ++i)
        engine->setParameterValue (6, i, rows[i].value, -1, false);
    CPKDebugLoudnessPane pane;
    EXPECT_EQ (pane.getName(), "DebugLoudnessPane");
    ASSERT_EQ (pane.getNumRows(), 7);
    for (int i = 0; i < 7; ++i)
    {
        SCOPED_TRACE (rows[i].name);
        EXPECT_EQ (pane.getSlider (i)->getName(), rows[i].name);
        EXPECT_DOUBLE_EQ (pane.getSlider (i)->getMinimum(), rows[i].min);
        EXPECT_DOUBLE_EQ (pane.getSlider (i)->getMaximum(), rows[i].max);
        // No float cast is needed here as in the metronome's table: the steps are all 1, which a
        // float holds exactly.
        EXPECT_DOUBLE_EQ (pane.getSlider (i)->getInterval(), rows[i].step);
        EXPECT_DOUBLE_EQ (pane.getSlider (i)->getValue(), rows[i].value);
        EXPECT_EQ (pane.getValueLabel (i)->getText(), rows[i].text);
        EXPECT_EQ (pane.getSlider (i)->getY(), 15 + 15 * i);
    }
}

// Slider 4 of each pane: one engine write, with the value in single precision, then every row
// shows what the engine reports, without a second write.
TEST_F (ParameterRows, MovingSliderFourWritesParameterFourOnceInSinglePrecision)
{
    struct Case
    {
        // A factory, not a ready pane, so that a pane is built inside the loop with the fixture's
        // engine in place and is gone before the next case starts.
        std::function<std::unique_ptr<CPKDebugParameterPane>()> make;
        int kind, module;
        double value;
    };
    // A value of 0.0 means that the case names no target: a stepped slider then goes to its
    // maximum, an unstepped one to its minimum plus 0.1. The other two values are used as written
    // if their slider has a step.
    const Case cases[] = {
        { [] { return std::make_unique<CPKDebugMetronomePane>(); }, 3, -1, 1.0 },
        { [] { return std::make_unique<CPKDebugLoudnessPane>(); }, 6, -1, 117.0 },
        { [] { return std::make_unique<CPKDebugAmpPane>(); }, 0, 3, 0.0 },
    };
    for (const auto& c : cases)
    {
        auto pane = c.make();
        SCOPED_TRACE (pane->getName());
        ASSERT_GT (pane->getNumRows(), 4);
        auto* slider = pane->getSlider (4);
        // A value between two steps of an unstepped slider shows the single-precision rounding.
        const double target = slider->getInterval() > 0.0 ? (c.value > 0.0 ? c.value : slider->getMaximum())
                                                          : slider->getMinimum() + 0.1;
        // Cleared after the pane is built, so that the count below covers the slider move alone.
        writes.seen.clear();
        // JUCE sends no change for a value the slider already has, so the target must differ from
        // the present value or no write would be seen.
        slider->setValue (target, juce::sendNotificationSync);
        ASSERT_EQ (writes.seen.size(), 1u);
        EXPECT_EQ (writes.seen[0].kind, c.kind);
        EXPECT_EQ (writes.seen[0].index, 4);
        // Compared exactly on purpose: a slider at 0.1 must arrive as the float's 0.10000000149,
        // and a tolerance could hide a write in double precision.
        EXPECT_EQ (writes.seen[0].value, (double) (float) slider->getValue());
        EXPECT_DOUBLE_EQ (slider->getValue(), engine->getParameterValue (c.kind, 4, c.module));
        juce::String text;
        engine->getParameterValueText (text, c.kind, 4, c.module);
        EXPECT_EQ (pane->getValueLabel (4)->getText(), text);
        // The resize is what triggers the refresh; JUCE calls resized only when the size really
        // changes.
        pane->setSize (620, 420);
        EXPECT_EQ (writes.seen.size(), 1u) << "a refresh writes nothing";
    }
}

TEST_F (ParameterRows, TheAmpRowsStayThroughAModelChangeAndShowTheNewValues)
{
    CPKDebugAmpPane pane;
    const int rows = pane.getNumRows();
    ASSERT_GT (rows, 0);
    std::vector<juce::String> names;
    for (int i = 0; i < rows; ++i)
        names.push_back (pane.getNameLabel (i)->getText());
    const int model = engine->getCurrentModel (3);
    // Has to differ from the current model, since selecting the same one again changes nothing.
    const int other = model == 0 ? 1 : 0;
    engine->selectModel (other, 3, true, false, false, true, false);
    ASSERT_EQ (engine->getCurrentModel (3), other);
    // A new width makes the pane refresh, so the texts below are those of the new model.
    pane.setSize (610, 400);
    ASSERT_EQ (pane.getNumRows(), rows) << "the rows are the ones made with the pane";
    const int count = engine->getNumParameters (0, 3, -1);
    for (int i = 0; i < rows; ++i)
    {
        EXPECT_EQ (pane.getNameLabel (i)->getText(), names[(size_t) i]);
        // The new model may have fewer parameters than the pane has rows. Rows past its count are
        // checked for their name only, as there is no engine text to compare with.
        if (i < count)
        {
            juce::String text;
            engine->getParameterValueText (text, 0, i, 3);
            EXPECT_EQ (pane.getValueLabel (i)->getText(), text) << "row " << i;
        }
    }
}

TEST_F (ParameterRows, WithoutAnEngineThePaneStaysEmpty)
{
    // Taken off while the old engine is still there; after the release the pointer must not be
    // used until it is fetched again.
    engine->removeListener (&writes);
    CPKEffectManager::releaseInstance();
    {
        CPKDebugTarnPane pane;
        EXPECT_EQ (pane.getNumRows(), 0);
        EXPECT_EQ (pane.getNumChildComponents(), 0);
        // An engine now exists while the pane is still open, so the resize below refreshes a pane
        // that could find one, and it must still make no rows.
        CPKEffectManager::getInstance();
        pane.setSize (500, 300);
        EXPECT_EQ (pane.getNumRows(), 0) << "rows are made only when the pane is built";
    }
    // TearDown removes the recorder through this pointer, so both the pointer and the registration
    // have to belong to the new engine.
    engine = CPKEffectManager::instance();
    engine->addListener (&writes);
}
