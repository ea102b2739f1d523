/*
 * Tests the metronome and pickup selector panes by calling their handlers and comparing the
 * controls with the engine's values. In the metronome, writes go to the engine at once, while
 * outside changes come back only after a notice and a tick. The pickup selector's picture follows
 * a bypass immediately, but its tooltip and slider wait for the next layout. The metronome is unit
 * 3 in value() and set(), with tempo at 0, volume at 3 and the switch at 4; the pickup tone is
 * parameter 1 of unit 2.
 */
#include "SidePaneFixture.h"

#include "common/panes/side/CPKMetronomePane.h"
#include "common/panes/side/CPKPickupSelectorPane.h"
#include "common/panes/side/CPKValueSelector.h"
#include "common/widgets/CPKKnob.h"
#include "common/widgets/CPKLabel.h"
#include "common/widgets/CPKSlider.h"
#include "common/widgets/CPKTextButton.h"

using MetronomePane = SidePaneFixture;

TEST_F (MetronomePane, TypedTempoIsClampedUnroundedAndNothingOutsideReachesTheEngine)
{
    CPKMetronomePane pane;
    // Text without a number ends at the lower limit, as does "nan", and numbers beyond a limit end
    // at that limit: "400.5" gives 400. Fractions inside the range are kept, so "20.5" stays 20.5.
    const struct
    {
        const char* text;
        double tempo;
    } rows[] = { { "", 20.0 },     { "abc", 20.0 },  { "-5", 20.0 },   { "1e9", 400.0 }, { "nan", 20.0 },
                 { "400.5", 400.0 }, { "20.5", 20.5 }, { "99.95", 99.95 }, { "1000", 400.0 }, { "90", 90.0 } };
    for (auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        // JUCE reads the text in single precision.
        EXPECT_NEAR (CPKMetronomePane::tempoFromText (row.text, 20.0, 400.0), row.tempo, 1e-4);
        // The qualified call uses juce::Label's own setText and notifies nobody; the listener
        // method is then called by hand, as at the end of an edit.
        pane.getTempoField().juce::Label::setText (row.text, juce::dontSendNotification);
        pane.labelTextChanged (&pane.getTempoField());
        EXPECT_NEAR (value (3, 0), row.tempo, 1e-3);
        // The field is rewritten from the engine's value, so a rejected text such as "abc" does
        // not stay on show.
        EXPECT_EQ (pane.getTempoField().getText(), valueText (3, 0));
    }
}

TEST_F (MetronomePane, TempoButtonsStepByOneWithinTheRange)
{
    CPKMetronomePane pane;
    // A step keeps the fraction, 120.5 to 121.5, but stops at the limits: 20.5 down would be 19.5
    // and becomes 20.
    const struct
    {
        double start;
        bool up;
        double expected;
    } rows[] = { { 120.5, true, 121.5 }, { 400, true, 400 }, { 20, false, 20 }, { 20.5, false, 20 }, { 100, false, 99 } };
    for (auto& row : rows)
    {
        SCOPED_TRACE (row.start);
        // Changes the engine without telling the pane, so the field still shows the row before.
        // The step has to start from the engine's value: in the second row the field reads 121.5,
        // yet the result is 400.
        set (3, 0, row.start);
        pane.buttonClicked (row.up ? &pane.getTempoUpButton() : &pane.getTempoDownButton());
        EXPECT_NEAR (value (3, 0), row.expected, 1e-3);
        EXPECT_EQ (pane.getTempoField().getText(), valueText (3, 0));
    }
}

TEST_F (MetronomePane, SwitchAndKnobWriteTheUnitAndOutsideChangesArriveAtTheNextTick)
{
    CPKMetronomePane pane;
    EXPECT_EQ (pane.getName(), "PKMetronomePane");
    EXPECT_EQ (pane.getSoundSelector().getBounds(), juce::Rectangle<int> (2, 120, 122, 18));
    // Starts from a known off state, because the button toggles.
    set (3, 4, 0);
    guiManager->tick();
    pane.buttonClicked (&pane.getOnOffButton());
    EXPECT_EQ (value (3, 4), 1.0f);
    EXPECT_EQ (pane.getOnOffButton().pictureRow, 1);
    EXPECT_TRUE (pane.getOnOffButton().getTooltip().endsWith ("ON"));

    // The synchronous notification runs the pane's handler before setValue returns, so the engine
    // can be read on the next line.
    pane.getVolumeKnob().setValue (5.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (value (3, 3), 5.0f);

    // Switched off elsewhere, settings loaded, a new knob mode: one read-back at the next tick.
    guiManager->tick();
    set (3, 4, 0);
    set (3, 0, 133);
    pane.metronomeSettingsChanged (engine);
    pane.knobModeChanged (guiManager);
    // Two notices are waiting, yet the switch still shows its old picture; nothing is read back
    // before the tick.
    EXPECT_EQ (pane.getOnOffButton().pictureRow, 1);
    guiManager->tick();
    EXPECT_EQ (pane.getOnOffButton().pictureRow, 0);
    EXPECT_EQ (pane.getTempoField().getText(), valueText (3, 0));
    EXPECT_EQ (pane.pendingRequests(), 0);

    // A tempo change alone is not followed; the labels never show inside the pane.
    set (3, 0, 140);
    // No notice was given for this tempo, so the tick has nothing to do and the field keeps the
    // old text.
    guiManager->tick();
    EXPECT_NE (pane.getTempoField().getText(), valueText (3, 0));
    for (auto* child : pane.getChildren())
        if (child->getName().startsWith ("Label"))
        {
            EXPECT_FALSE (pane.getLocalBounds().intersects (child->getBounds())) << child->getName();
        }
}

// A read-back that comes while a tempo is being typed (the preferences store the knob mode as they
// open, a program brings metronome settings) leaves the typing alone; the typed tempo is the unit's
// once the edit ends.
TEST_F (MetronomePane, ATempoBeingTypedOutlastsAReadBackAndIsTakenWhenTheEditEnds)
{
    CPKMetronomePane pane;
    set (3, 0, 120);
    guiManager->tick();
    auto& field = pane.getTempoField();
    field.showEditor();
    auto* editor = field.getCurrentTextEditor();
    // The editor exists only while the field is being edited, and the pointer is null otherwise.
    ASSERT_NE (editor, nullptr);
    editor->setText ("95", true);
    pane.knobModeChanged (guiManager);
    pane.metronomeSettingsChanged (engine);
    guiManager->tick();
    ASSERT_TRUE (field.isBeingEdited()) << "the read-back closed the editor";
    EXPECT_EQ (field.getCurrentTextEditor()->getText(), "95");
    EXPECT_NEAR (value (3, 0), 120.0, 1e-3);
    // The argument false keeps the typed text instead of discarding it, so the edit ends as if
    // confirmed and 95 goes to the engine.
    field.hideEditor (false);
    EXPECT_NEAR (value (3, 0), 95.0, 1e-3);
    EXPECT_EQ (field.getText(), valueText (3, 0));
    // Not being typed in, the field follows the read-back again.
    set (3, 0, 133);
    pane.metronomeSettingsChanged (engine);
    guiManager->tick();
    EXPECT_EQ (field.getText(), valueText (3, 0));
}

using PickupSelectorPane = SidePaneFixture;

TEST_F (PickupSelectorPane, TheSwitchBypassesTheSimulatorAndTheSliderSetsTheTone)
{
    // Enabled before the pane is built, so that its first picture and tooltip already show the
    // switch as on.
    engine->enablePickupSelector (true);
    CPKPickupSelectorPane pane;
    EXPECT_EQ (pane.getName(), "PKPickupSelectorPane");
    EXPECT_EQ (pane.getTypeSelector().getX(), 4);
    EXPECT_EQ (pane.getOnOffButton().pictureRow, 1);
    EXPECT_TRUE (pane.getOnOffButton().getTooltip().endsWith ("ON"));
    EXPECT_EQ (pane.getToneSlider().getValue(), value (2, 1));

    pane.buttonClicked (&pane.getOnOffButton());
    EXPECT_TRUE (engine->isPickupSelectorBypassed());
    EXPECT_EQ (pane.getOnOffButton().pictureRow, 0);
    pane.buttonClicked (&pane.getOnOffButton());
    EXPECT_FALSE (engine->isPickupSelectorBypassed());

    // From elsewhere: the picture follows at once, the tooltip line at the next layout.
    engine->bypassPickupSelector (false);
    EXPECT_EQ (pane.getOnOffButton().pictureRow, 0);
    EXPECT_TRUE (pane.getOnOffButton().getTooltip().endsWith ("ON"));
    pane.resized();
    EXPECT_TRUE (pane.getOnOffButton().getTooltip().endsWith ("OFF"));

    EXPECT_EQ (pane.getToneSlider().getMinimum(), 0.0);
    EXPECT_EQ (pane.getToneSlider().getMaximum(), 100.0);
    pane.getToneSlider().setValue (80.0, juce::sendNotificationSync);
    EXPECT_EQ (value (2, 1), 80.0f);
    // The slider stays at 80 while the engine already holds 30, until resized() reads the value
    // again.
    set (2, 1, 30);
    EXPECT_EQ (pane.getToneSlider().getValue(), 80.0);
    pane.resized();
    EXPECT_EQ (pane.getToneSlider().getValue(), 30.0);
}
