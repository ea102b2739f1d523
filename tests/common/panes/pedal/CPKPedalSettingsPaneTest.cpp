/*
 * Drives the pedal settings window through its menu handlers, its buttons, the key handler and the
 * device entry points, then compares three places: the program's state in the engine, the pane's
 * child components and, in some tests, the drawn pixels. Inputs come from two sides: choices made
 * on the pane go to the engine, while pedal and switch readings go to the device manager, through
 * the message queue to the engine and on to the pane at a GUI tick. Tests therefore act, call
 * settle() or tick(), and only then read labels, LEDs and knobs. Values written through
 * liveState() change the program without any notice, so the pane shows them only after a refresh.
 */
#include "PedalPaneFixture.h"

#include "common/panes/pedal/CPKExpPedalMeter.h"
#include "common/panes/pedal/CPKPedalCalibrationPane.h"
#include "common/panes/pedal/CPKPedalSettingsPane.h"
#include "common/widgets/CPKKnob.h"
#include "common/widgets/CPKLabel.h"
#include "common/widgets/CPKModalBasePane.h"
#include "common/widgets/CPKTextButton.h"
#include "tests/support/TestSupport.h"
#include "tests/common/widgets/DrawnTextContrast.h"
#include "tests/common/widgets/TextContrastAudit.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace
{
// Adds the pane to the shell and engine of the base fixture. Each test gets a new pane in foot
// switch mode 1, where the switches follow the targets stored in the program; tests of program
// up/down set mode 0 themselves.
struct PedalSettings : PedalPaneFixture
{
    std::unique_ptr<CPKPedalSettingsPane> pane;

    void SetUp() override
    {
        PedalPaneFixture::SetUp();
        // The command manager must exist before a test reads its commandsEnabled flag through
        // instance().
        CPKCommandManager::getInstance();
        engine->setFootSwitchAssignment (1);
        pane = std::make_unique<CPKPedalSettingsPane>();
    }
    void TearDown() override
    {
        // The pane goes first: the base TearDown releases the device, font and image managers.
        pane.reset();
        PedalPaneFixture::TearDown();
    }

    // Finds a child by component name and checks its type as well, so a control that keeps its
    // name but changes its class fails here with the name in the message.
    template <typename T>
    T& child (const char* name)
    {
        auto* c = dynamic_cast<T*> (pane->findChild (name));
        EXPECT_NE (c, nullptr) << name;
        return *c;
    }
    juce::String labelText (const char* name) { return child<CPKLabel> (name).getText(); }
    CPKTextButton& button (const char* name) { return child<CPKTextButton> (name); }
    // A change of the program made behind the engine's back, then the refresh that follows a notice.
    void refreshNow()
    {
        pane->refresh();
    }

    // The parts of a popup menu entry the tests compare, copied out so that they outlive the menu,
    // which is often a temporary.
    struct Item
    {
        int id;
        juce::String text;
        bool enabled, ticked, header;
    };
    // Flattens a menu in display order. Separators are dropped so that positions match the tables
    // of the tests; section headers stay, marked by their flag, because callers check them
    // separately.
    static std::vector<Item> items (const juce::PopupMenu& menu)
    {
        std::vector<Item> out;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& i = it.getItem();
            if (i.isSeparator)
                continue;
            out.push_back ({ i.itemID, i.text, i.isEnabled, i.isTicked, i.isSectionHeader });
        }
        return out;
    }
};
} // namespace

TEST_F (PedalSettings, TargetAndFactorMenusAgainstTheirTables)
{
    const char* const names[] = { "OFF", "TUNER", "PEDAL FX 1", "PEDAL FX 2", "AMP", "AMP & CABINET", "CABINET", "NOISE REDUCTION",
                                  "MODULATION", "DELAY", "REVERB", "MODULATION TAP (SPEED)", "DELAY TAP (TIME)",
                                  "FLANGER (LFO TRIGGER)", "ROTARY (SPEED-SW)", "HOLD DELAY (HOLD)" };
    const char* const shortNames[] = { "OFF", "TUNER", "PEDAL FX 1", "PEDAL FX 2", "AMP", "AMP&CAB", "CABINET", "NOISE RED",
                                       "MOD", "DELAY", "REVERB", "MOD TAP", "DELAY TAP", "FLNG TRIG", "ROTARY SPD", "HOLD DLY" };
    // Name of the model now chosen in a module, read from the engine so that the expected texts
    // follow the program that happens to be loaded.
    auto model = [this] (int module) {
        juce::String s;
        engine->getModelName (s, module, engine->getCurrentModel (module), false);
        return s;
    };
    liveState().controlPedals[0].target = 4;
    const auto menu = items (pane->makeFootSwitchTargetMenu (0));
    std::vector<Item> entries;
    std::vector<juce::String> headers;
    // Headers are split off so that entries[t] is the entry of target t.
    for (auto& i : menu)
        (i.header ? headers.push_back (i.text) : entries.push_back (i));
    ASSERT_EQ (entries.size(), 16u);
    EXPECT_EQ (headers, (std::vector<juce::String> { "[BYPASS]", "[EFFECT PARAMETER]" }));
    for (int t = 0; t < 16; ++t)
    {
        SCOPED_TRACE (t);
        // Targets and modules are numbered differently. Targets 2 to 4 belong to modules 1 to 3 (t
        // - 1), target 5 names modules 3 and 4 together, target 6 is module 4, and targets 8 to 10
        // are modules 6 to 8 (t - 2). The remaining targets carry no model name.
        juce::String suffix;
        if (t >= 2 && t <= 4)
            suffix = "  (" + model (t - 1) + ")";
        else if (t == 5)
            suffix = "  (" + model (3) + " & " + model (4) + ")";
        else if (t == 6)
            suffix = "  (" + model (4) + ")";
        else if (t >= 8 && t <= 10)
            suffix = "  (" + model (t - 2) + ")";
        // Item IDs are the target plus one, because a popup menu reports 0 when it is dismissed:
        // "OFF", target 0, has ID 1.
        EXPECT_EQ (entries[(size_t) t].id, t + 1);
        EXPECT_EQ (entries[(size_t) t].text, juce::String (names[t]) + suffix);
        EXPECT_EQ (entries[(size_t) t].ticked, t == 4);
        EXPECT_EQ (entries[(size_t) t].enabled, engine->isFootSwitchTargetSelectable (t));
        EXPECT_EQ (pane->getFootSwitchTargetName (t, true), shortNames[t]);
    }
    // Numbers no table knows (an edited program file) name "OFF" and no factor.
    EXPECT_EQ (pane->getFootSwitchTargetName (16, true), "OFF");
    // One number past the end of the table and one before it, with the short and the long names.
    EXPECT_EQ (pane->getFootSwitchTargetName (-1, false), "OFF");

    const char* const factors[] = { "1/6", "1/4", "1/3", "1/2", "2/3", "3/4", "1", "4/3", "3/2", "2", "3", "4" };
    // Factor 6 is "1", so the item with ID 7 must be the ticked one.
    liveState().controlPedals[1].factor = 6;
    const auto factorMenu = items (pane->makeTapFactorMenu (1));
    ASSERT_EQ (factorMenu.size(), 12u);
    for (int f = 0; f < 12; ++f)
    {
        EXPECT_EQ (factorMenu[(size_t) f].id, f + 1);
        EXPECT_EQ (factorMenu[(size_t) f].text, factors[f]);
        EXPECT_EQ (factorMenu[(size_t) f].ticked, f == 6);
        EXPECT_EQ (CPKPedalSettingsPane::tapFactorName (f), factors[f]);
    }
    // Unlike an unknown target, an unknown factor gives an empty text.
    EXPECT_EQ (CPKPedalSettingsPane::tapFactorName (12), "");
    EXPECT_EQ (CPKPedalSettingsPane::tapFactorName (-1), "");
}

TEST_F (PedalSettings, ExpressionMenuListsEveryAssignableParameterAs100mPlusP)
{
    // ID 1 stands for "OFF". It can't collide with a parameter, whose IDs start at 100 for module
    // 1, parameter 0.
    std::vector<int> expected { 1 };
    std::vector<juce::String> headers;
    for (int m = 1; m <= 8; ++m)
    {
        bool first = true;
        for (int p = 0; p < engine->getNumParameters (0, m, -1); ++p)
            if (engine->isParameterPedalAssignable (0, p, m))
            {
                expected.push_back (100 * m + p);
                // A module gets its header with its first assignable parameter, so a module
                // without one must leave no header behind.
                if (first)
                {
                    juce::String name;
                    engine->getModelName (name, m, engine->getCurrentModel (m), false);
                    headers.push_back ("[" + name + "]");
                }
                first = false;
            }
    }
    ASSERT_GT (expected.size(), 1u) << "the engine has pedal-assignable parameters";
    // Module and parameter -1 mean that the pedal has no target.
    liveState().expPedal.targetModule = -1;
    liveState().expPedal.targetParam = -1;
    std::vector<int> ids;
    std::vector<juce::String> seenHeaders;
    for (auto& i : items (pane->makeExpPedalTargetMenu()))
    {
        if (i.header)
        {
            seenHeaders.push_back (i.text);
            continue;
        }
        ids.push_back (i.id);
        EXPECT_EQ (i.ticked, i.id == 1) << "\"OFF\" is ticked without a target";
    }
    EXPECT_EQ (ids, expected);
    EXPECT_EQ (seenHeaders, headers);
    EXPECT_EQ (pane->getExpPedalItemIds(), expected);

    // A choice becomes the engine's target; "OFF" removes it; an ID that maps to nothing removes it too.
    const int id = expected[1];
    // The ID is split by division: 203 would be module 2, parameter 3.
    pane->expPedalTargetChosen (id);
    EXPECT_EQ (programState().expPedal.targetModule, id / 100);
    EXPECT_EQ (programState().expPedal.targetParam, id % 100);
    pane->expPedalTargetChosen (1);
    EXPECT_EQ (programState().expPedal.targetModule, -1);
    // A target is set again first, so that the unknown ID has something to remove. 999 would be
    // module 9, beyond the modules 1 to 8 that the menu covers.
    pane->expPedalTargetChosen (id);
    pane->expPedalTargetChosen (999);
    EXPECT_EQ (programState().expPedal.targetParam, -1);
    pane->expPedalTargetChosen (0); // dismissed
    EXPECT_EQ (programState().expPedal.targetModule, -1);
}

TEST_F (PedalSettings, ChoicesReachTheEngineAndTheLabels)
{
    // Switch 1 starts with the target that switch 2 is about to take, because a target may belong
    // to one switch at a time.
    liveState().controlPedals[0].target = 2;
    liveState().controlPedals[1].target = 0;
    pane->footSwitchTargetChosen (1, 2 + 1); // switch 2 takes switch 1's target
    EXPECT_EQ (programState().controlPedals[1].target, 2);
    EXPECT_EQ (programState().controlPedals[0].target, 0) << "the other switch gives it up";
    // Item ID 0 is a dismissed menu. Taken as a choice it would give target -1, so the target must
    // still read 0.
    pane->footSwitchTargetChosen (0, 0);
    EXPECT_EQ (programState().controlPedals[0].target, 0);
    // The state changes at once, the labels only at the next tick.
    settle (1);
    EXPECT_EQ (labelText ("TextFootSW1Target"), "OFF");
    EXPECT_EQ (labelText ("TextFootSW2Target"), "PEDAL FX 1");

    // A factor is kept only for the tap and function targets.
    pane->tapFactorChosen (1, 3 + 1);
    // Switch 2 has target 2, which is no tap, so the chosen factor 3 is ignored and the factor
    // stays at 6.
    EXPECT_EQ (programState().controlPedals[1].factor, 6);
    pane->footSwitchTargetChosen (1, 12 + 1);
    // The same choice again, now with the delay tap as target: ID 4 becomes factor 3, shown as
    // "1/2".
    pane->tapFactorChosen (1, 3 + 1);
    EXPECT_EQ (programState().controlPedals[1].factor, 3);
    settle (1);
    EXPECT_EQ (labelText ("TextFootSW2Factor"), "1/2");

    // The assignment labels and buttons switch the mode.
    button ("ButtonAssignProgUpDown").triggerClick();
    // triggerClick() only posts the click; the message loop has to run before the engine sees the
    // new mode.
    pump();
    EXPECT_EQ (engine->getFootSwitchAssignment(), 0);
    settle (1);
    // Row 1 of the button's picture is the lit one, and just one of the two mode buttons may show
    // it.
    EXPECT_EQ (button ("ButtonAssignProgUpDown").pictureRow, 1);
    EXPECT_EQ (button ("ButtonAssignParameter").pictureRow, 0);
}

TEST_F (PedalSettings, TheSavedProgramHoldsTheChosenAssignments)
{
    // Both switches start at "OFF", so the numbers found in the file can only come from the
    // choices below.
    liveState().controlPedals[0].target = 0;
    liveState().controlPedals[1].target = 0;
    pane->footSwitchTargetChosen (0, 12 + 1);
    // The factor has to follow the target: it is kept here because target 12 is already in place.
    pane->tapFactorChosen (0, 9 + 1);
    pane->footSwitchTargetChosen (1, 9 + 1);
    // No menu is opened in this test, so the list of item IDs is built directly before its last
    // entry is read.
    pane->buildExpPedalItems();
    const int expId = pane->getExpPedalItemIds().back();
    pane->expPedalTargetChosen (expId);

    // The captured program is handed back with release(), not delete. The deleter does so even
    // when an ASSERT leaves the test early.
    std::unique_ptr<CPKFXData, void (*) (CPKFXData*)> saved (engine->captureGuitarProgram (false), [] (CPKFXData* d) { d->release(); });
    ASSERT_NE (saved, nullptr);
    // Puts the state into the XML tree; this must come before getXml() is written to the file.
    saved->writeProgramToXml();
    const auto file = juce::File (juce::String (plektra::test::freshDir ("pedal-program").string())).getChildFile ("program.xml");
    ASSERT_TRUE (saved->getXml()->writeTo (file));
    // Reads the file with xmllint, a parser independent of the program's own. string() of a
    // missing attribute is empty, so a lost attribute shows up as a wrong value; trim() takes off
    // the line end that the tool prints.
    auto xpath = [&file] (const char* expression) {
        std::string out;
        EXPECT_EQ (plektra::test::runProgram ({ "xmllint", "--xpath", expression, file.getFullPathName().toStdString() }, &out), 0);
        return juce::String (out).trim();
    };
    // The file counts pedals from 1: ControlPedal1 is controlPedals[0].
    EXPECT_EQ (xpath ("string(//ControlPedal1/@Target)"), "12");
    EXPECT_EQ (xpath ("string(//ControlPedal1/@Factor)"), "9");
    EXPECT_EQ (xpath ("string(//ControlPedal2/@Target)"), "9");
    EXPECT_EQ (xpath ("string(//ExpPedal/@TargetModule)"), juce::String (expId / 100));
    EXPECT_EQ (xpath ("string(//ExpPedal/@TargetParam)"), juce::String (expId % 100));
}

TEST_F (PedalSettings, RefreshEdgeCases)
{
    // One state of the program and what the pane must show for it. Fields ending in 0 or 1 belong
    // to the first or second switch, and a modulationModel of -1 leaves the model as it is.
    struct Row
    {
        const char* name;
        int mode, target0, target1, factor0;
        bool online, noExpTarget;
        int modulationModel;
        const char* text0;
        const char* factorText0;
        bool switch0Enabled, switch1Enabled, targetMenusEnabled;
    };
    // In mode 1 a switch is enabled when its own target can act, so switch 2 with "OFF" is
    // disabled. In mode 0 both switches depend on the program alone, local or online, and the
    // target menus are disabled. Target 13 needs modulation model 3; with model 2 its name still
    // shows but the switch is disabled.
    const Row rows[] = {
        { "per program, bypass and off", 1, 2, 0, 6, false, false, -1, "PEDAL FX 1", "1", true, false, true },
        { "no expression target", 1, 2, 0, 6, false, true, -1, "PEDAL FX 1", "1", true, false, true },
        { "program up/down, local program", 0, 2, 0, 6, false, false, -1, "PEDAL FX 1", "1", true, true, false },
        { "program up/down, online program", 0, 2, 0, 6, true, false, -1, "PEDAL FX 1", "1", false, false, false },
        { "target 13 with another modulation model", 1, 13, 0, 6, false, false, 2, "FLNG TRIG", "1", false, false, true },
        { "target 13 with the flanger", 1, 13, 0, 6, false, false, 3, "FLNG TRIG", "1", true, false, true },
        { "out-of-range target and factor", 1, 99, 0, 40, false, false, -1, "OFF", "", false, false, true },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        engine->setFootSwitchAssignment (row.mode);
        auto& s = liveState();
        s.controlPedals[0].target = row.target0;
        s.controlPedals[1].target = row.target1;
        s.controlPedals[0].factor = row.factor0;
        if (row.modulationModel >= 0)
            s.modules[6].model = row.modulationModel;
        // The pane is told where a program comes from by the Place attribute of its XML, so
        // changing that is enough to make it an online one.
        engine->getCurrentGuitarProgram()->getXml()->setAttribute ("Place", row.online ? "Online" : "Local");
        if (row.noExpTarget)
        {
            s.expPedal.targetModule = -1;
            s.expPedal.targetParam = -1;
        }
        else
            engine->setExpPedalTarget (2, 0, -1, true);
        // Direct writes to the state send no notice, so the refresh is called by hand.
        refreshNow();
        EXPECT_EQ (labelText ("TextFootSW1Target"), row.text0);
        EXPECT_EQ (labelText ("TextFootSW1Factor"), row.factorText0);
        EXPECT_EQ (button ("ButtonFootSW1").isEnabled(), row.switch0Enabled);
        EXPECT_EQ (button ("LedFootSW1").isEnabled(), row.switch0Enabled);
        EXPECT_EQ (button ("ButtonFootSW2").isEnabled(), row.switch1Enabled);
        EXPECT_EQ (child<CPKLabel> ("MenuFootSW1Target").isEnabled(), row.targetMenusEnabled);
        // This holds for target 13 too: it enables its switch but takes no factor.
        EXPECT_FALSE (child<CPKLabel> ("MenuFootSW1Factor").isEnabled()) << "no tap target";
        auto& minKnob = child<CPKKnob> ("KnobExpPedalMin");
        EXPECT_EQ (minKnob.isEnabled(), ! row.noExpTarget);
        EXPECT_EQ (child<CPKExpPedalMeter> ("ExpPedalMeter").isEnabled(), ! row.noExpTarget);
        EXPECT_EQ (child<CPKKnob> ("ExpressionPedal").isEnabled(), ! row.noExpTarget);
        if (row.noExpTarget)
        {
            EXPECT_EQ (labelText ("TextExpPedalTarget"), "OFF");
            // Without a target the knob has no parameter range to follow and falls back to 0 to
            // 100 in steps of 1.
            EXPECT_EQ (minKnob.getMinimum(), 0.0);
            EXPECT_EQ (minKnob.getMaximum(), 100.0);
            EXPECT_EQ (minKnob.getInterval(), 1.0);
        }
        // Nothing of the program is written back by showing it.
        EXPECT_EQ (programState().controlPedals[0].target, row.target0);
        // The last row is the hard case: target 99 and factor 40 show as "OFF" and an empty text,
        // yet both numbers must stay in the program.
        EXPECT_EQ (programState().controlPedals[0].factor, row.factor0);
    }
}

TEST_F (PedalSettings, RealPedalMovesTheMeterThePictureAndTheParameter)
{
    engine->setExpPedalTarget (2, 0, -1, true);
    // A range narrower than 0 to 100 makes the test fail if the pedal position reaches the
    // parameter without being scaled.
    engine->setExpPedalMin (20.0);
    engine->setExpPedalMax (80.0);
    settle (1);
    auto& meter = child<CPKExpPedalMeter> ("ExpPedalMeter");
    auto& picture = child<CPKKnob> ("ExpressionPedal");
    // Polarity and calibration are fixed so that the raw range 0 to 255 covers the whole travel;
    // they match the arguments of pedalPositionFor() below.
    devices->setPedalPolarity (true);
    devices->setPedalCalibrationMin (0);
    devices->setPedalCalibrationMax (255);
    // Middle values, both ends, and the jump from 255 to 3, which is nearly the whole travel in
    // one reading.
    for (int raw : { 40, 128, 200, 255, 3, 0 })
    {
        SCOPED_TRACE (raw);
        devices->pedalValueChanged (nullptr, 0, raw); // as the device's polling thread does
        settle (2);                                   // pedal to meter within two ticks
        const int position = CPKAudioDeviceManager::pedalPositionFor (raw, 0, 255, true);
        // The unit keeps its parameter on its own steps.
        const double step = std::max (1.0e-4, (double) engine->getParameterStepSize (0, 0, 2));
        // The tolerance is one step of the parameter, with a floor of 0.0001 for a parameter whose
        // step is reported as zero.
        EXPECT_NEAR (engine->getParameterValue (0, 0, 2), CPKEffectManager::expPedalPositionToValue (position, 20.0, 80.0), step);
        // The position read back from the engine may be one off the pedal's. The meter and the
        // picture are compared with this value, not with the pedal's, so that this difference
        // doesn't fail them.
        const int shown = engine->getExpPedalTargetPosition();
        EXPECT_LE (std::abs (shown - position), 1);
        // The meter has 45 bars for positions 0 to 127, rounded down: position 64 gives 22.67, so
        // 22 bars.
        EXPECT_EQ (meter.getBarCount(), (int) std::trunc (shown / 127.0 * 45.0));
        EXPECT_EQ ((int) picture.getValue(), shown);
    }
}

TEST_F (PedalSettings, SwitchPressesBypassModulesFlashAndShowPendingTapsInRed)
{
    liveState().controlPedals[0].target = 2; // PEDAL FX 1: module 1
    liveState().controlPedals[0].state = 1;
    // The module starts active and the LED lit, so that the first press has a visible effect.
    engine->setModuleActive (1, true);
    settle (1);
    auto& led = button ("LedFootSW1");
    EXPECT_EQ (led.pictureRow, 1);
    devices->switchStatesChanged (nullptr, 0x00); // the interface's first reading: both switches rest up
    settle (1);
    EXPECT_FALSE (programState().modules[1].isBypassed) << "where the switches rest is no press";
    // Bit 0 is switch 1 and bit 1 is switch 2.
    devices->switchStatesChanged (nullptr, 0x01); // the real switch goes down
    settle (1);
    EXPECT_TRUE (programState().modules[1].isBypassed);
    EXPECT_EQ (led.pictureRow, 0);
    button ("ButtonFootSW1").triggerClick(); // the picture acts as the switch
    settle (1);
    EXPECT_FALSE (programState().modules[1].isBypassed);
    EXPECT_EQ (led.pictureRow, 1);

    // A tap target: the first press leaves a pending tap, shown in red; the second completes it.
    liveState().controlPedals[1].target = 12;
    settle (1);
    // Bit 0 was already set by the last reading, so going from 0x01 to 0x03 presses switch 2
    // alone.
    devices->switchStatesChanged (nullptr, 0x03);
    settle (1);
    EXPECT_TRUE (pane->isLedRed (1));
    devices->switchStatesChanged (nullptr, 0x01); // every change of the switch's bit is a press
    settle (1);
    EXPECT_FALSE (pane->isLedRed (1));

    // Program up/down: a step flashes the LED for nine ticks.
    engine->setFootSwitchAssignment (0);
    settle (1);
    // Index 1 is the second switch. The pane is called directly, so the flash is tested without a
    // program change.
    pane->footSwitchProgramStepped (engine, 1);
    guiManager->tick();
    EXPECT_EQ (button ("LedFootSW2").pictureRow, 1);
    // With the tick above this makes nine lit ticks; the tenth must turn the LED off.
    for (int i = 0; i < 8; ++i)
        guiManager->tick();
    EXPECT_EQ (button ("LedFootSW2").pictureRow, 1);
    guiManager->tick();
    EXPECT_EQ (button ("LedFootSW2").pictureRow, 0);
}

TEST_F (PedalSettings, ManyNoticesBeforeATickGiveOneRefresh)
{
    // Clears any request left from building the pane, so that the flag seen below comes from the
    // four notices.
    guiManager->tick();
    EXPECT_FALSE (pane->deferredUpdateRequested.load());
    pane->moduleConnected (engine, 1);
    pane->moduleDisconnected (engine, 2);
    pane->moduleActivated (engine, 3);
    pane->moduleBypassed (engine, 4);
    EXPECT_TRUE (pane->deferredUpdateRequested.load());
    // The target changes after the notices. The label must still show it, because the refresh
    // reads the program at the tick and not when the notice arrives.
    liveState().controlPedals[0].target = 9;
    guiManager->tick();
    // One tick consumes the flag, however many notices had set it.
    EXPECT_FALSE (pane->deferredUpdateRequested.load());
    EXPECT_EQ (labelText ("TextFootSW1Target"), "DELAY");
}

// A deferred update brings the whole pane up to date whatever its value and whoever asked for it:
// a switch target changed behind the pane's back reads and draws as the program holds it after the
// next one, also when the pedal's own move asked for it.
TEST_F (PedalSettings, EveryDeferredUpdateShowsTheAssignmentsAsTheProgramHoldsThem)
{
    liveState().controlPedals[0].target = 9;
    refreshNow();
    ASSERT_EQ (labelText ("TextFootSW1Target"), "DELAY");
    auto& label = child<CPKLabel> ("TextFootSW1Target");
    const auto area = label.getBounds();
    // Reference picture of the label reading "DELAY", against which each case below is compared.
    const auto drawnDelay = drawntext::render (*pane).getClippedImage (area);

    // A way of causing an update, with the target set just before it and the text expected after
    // it.
    struct Case
    {
        const char* name;
        int target;
        const char* text;
        std::function<void()> update;
    };
    // The third case goes back to target 9, so it must restore the reference picture exactly,
    // while the others must differ from it.
    const Case cases[] = {
        { "value 0", 0, "OFF", [this] { pane->deferredUpdate (0); } },
        { "another value", 2, "PEDAL FX 1", [this] { pane->deferredUpdate (7); } },
        { "a negative value", 9, "DELAY", [this] { pane->deferredUpdate (-3); } },
        { "the pedal's move, at the next tick", 0, "OFF", [this] {
             pane->expPedalMoved (engine);
             guiManager->tick();
         } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        liveState().controlPedals[0].target = c.target;
        c.update();
        EXPECT_EQ (labelText ("TextFootSW1Target"), c.text);
        // The text alone would not show that the label was painted again, so the same area is
        // drawn and compared too.
        const auto drawn = drawntext::render (*pane).getClippedImage (area);
        const int changed = drawntext::differingPixels (drawn, drawnDelay, 40);
        if (c.target == 9)
            EXPECT_EQ (changed, 0) << "the label is drawn as it was for the same target";
        else
            EXPECT_GT (changed, 20) << "the label still draws DELAY";
    }
}

TEST_F (PedalSettings, KeysCloseTheWindowAndTheCalibrationOpensOnACover)
{
    guiManager->setPedalSettingsShown (true);
    // keyPressed() returns false even for the keys that close the window, so they are passed on as
    // unhandled; only the window's state tells them apart.
    EXPECT_FALSE (pane->keyPressed (juce::KeyPress ('x')));
    EXPECT_TRUE (guiManager->isPedalSettingsShown());
    EXPECT_FALSE (pane->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (guiManager->isPedalSettingsShown());
    guiManager->setPedalSettingsShown (true);
    EXPECT_FALSE (pane->keyPressed (juce::KeyPress ('w', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (guiManager->isPedalSettingsShown());

    // Stands in for the main window: the calibration pane looks up its parent through the static
    // mainPane function.
    juce::Component mainPane;
    mainPane.setSize (970, 681);
    CPKModalBasePane::mainPane = [&mainPane] { return &mainPane; };
    guiManager->setPedalSettingsShown (true);
    button ("ButtonCalib").triggerClick();
    pump();
    auto* calibration = pane->getCalibrationPane();
    ASSERT_NE (calibration, nullptr);
    // Two levels up, because a cover lies between the calibration pane and the main pane.
    EXPECT_EQ (calibration->getParentComponent()->getParentComponent(), &mainPane);
    EXPECT_FALSE (guiManager->isPedalSettingsShown()) << "floating windows hidden";
    // Commands are switched off while the calibration is open and must come back when it closes.
    EXPECT_FALSE (CPKCommandManager::instance()->commandsEnabled);
    calibration->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    pump();
    pump();
    EXPECT_EQ (pane->getCalibrationPane(), nullptr);
    EXPECT_TRUE (guiManager->isPedalSettingsShown());
    EXPECT_TRUE (CPKCommandManager::instance()->commandsEnabled);
    // The cover has to go with the pane, or it would stay on top of the main pane.
    EXPECT_EQ (mainPane.getNumChildComponents(), 0);
    // The function holds a reference to the local mainPane and must not outlive this test.
    CPKModalBasePane::mainPane = nullptr;
}

// Both functions are static and work on plain numbers, so neither a pane nor the fixture is
// needed.
TEST (CPKPedalSettingsPane, DragsStayOnTheDisplaysAndAStoredPlaceOffThemMovesOn)
{
    const int w = 396, h = 334, totalW = 1280, totalH = 1024;
    struct Row
    {
        int dx, dy, x, y;
    };
    // From (100, 100) the window may hang out by 32 pixels at the left and right and 36 at the
    // bottom, but stops at y = 7 at the top. On this display the furthest right is 1280 - 396 + 32
    // = 916 and the lowest 1024 - 334 + 36 = 726.
    const Row rows[] = { { 10, 10, 110, 110 },   { 5000, 0, totalW - w + 32, 100 }, { -5000, 0, -32, 100 },
                         { 0, -5000, 100, 7 },    { 0, 5000, 100, totalH - h + 36 } };
    for (const auto& r : rows)
    {
        const auto p = CPKPedalSettingsPane::clampedDragPosition (100, 100, r.dx, r.dy, w, h, totalW, totalH);
        EXPECT_EQ (p, juce::Point<int> (r.x, r.y)) << r.dx << "," << r.dy;
    }
    juce::Array<juce::Rectangle<int>> displays;
    displays.add (juce::Rectangle<int> (0, 0, 1280, 1024));
    EXPECT_EQ (CPKPedalSettingsPane::placeOnScreen ({ 100, 200 }, w, h, displays), juce::Point<int> (100, 200));
    // A corner that a drag can reach must be accepted as a stored place, or the window would jump
    // when it is shown again.
    EXPECT_EQ (CPKPedalSettingsPane::placeOnScreen ({ -32, 7 }, w, h, displays), juce::Point<int> (-32, 7));
    // A place off the display gives way to its centre: 640 - 198 = 442 and 512 - 167 = 345.
    EXPECT_EQ (CPKPedalSettingsPane::placeOnScreen ({ 5000, -3000 }, w, h, displays), juce::Point<int> (640 - w / 2, 512 - h / 2));
}

TEST_F (PedalSettings, DeviceThreadPedalAndSwitchesWhileTicksRunAndProgramsChange)
{
    // The device's polling thread: the pedal at 1 kHz, a switch press every 50 ms. The pane's
    // notices then come through the engine while the message thread ticks and applies programs.
    engine->setExpPedalTarget (2, 0, -1, true);
    liveState().controlPedals[0].target = 12;
    liveState().controlPedals[1].target = 2;
    std::atomic<bool> stop { false };
    std::thread device ([this, &stop] {
        int raw = 0, n = 0;
        while (! stop.load())
        {
            // Steps of 7 modulo 256 pass through all 256 raw values before repeating, since 7 and
            // 256 share no factor.
            devices->pedalValueChanged (nullptr, 0, raw = (raw + 7) % 256);
            // The two bits count 1, 2, 3, 0, so some readings change one switch and others both at
            // once.
            if (++n % 50 == 0)
                devices->switchStatesChanged (nullptr, (n / 50) & 3);
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });
    auto* list = engine->getGuitarProgramList();
    const auto end = juce::Time::getMillisecondCounter() + 3000;
    int ticks = 0;
    while (juce::Time::getMillisecondCounter() < end)
    {
        guiManager->tick();
        pump (10);
        // Every 25 rounds the mode changes, to 1 at round 25 and 0 at round 50, and the next
        // program is applied while the device thread goes on sending.
        if (++ticks % 25 == 0)
        {
            engine->setFootSwitchAssignment (ticks % 50 == 0 ? 0 : 1);
            if (list != nullptr)
                engine->selectNextGuitarProgram();
        }
    }
    // The thread must be joined before the final settle, so that no later reading moves the pedal
    // between meter and engine, and before stop, which it reads by reference, goes out of scope.
    stop = true;
    device.join();
    settle (2);
    // After all the changes the meter must agree with the engine's last position.
    EXPECT_EQ (child<CPKExpPedalMeter> ("ExpPedalMeter").getBarCount(),
               CPKExpPedalMeter::barCountFor (engine->getExpPedalTargetPosition()));
}

// The expression pedal is drawn whole in every position: its housing shows its jack and side plate
// (no empty box under the treadle), and the treadle rises over it by the pedal's position.
TEST_F (PedalSettings, TheExpressionPedalIsDrawnWholeInEveryPosition)
{
    auto& pedal = child<CPKKnob> ("ExpressionPedal");
    const auto bounds = pedal.getBounds();
    // inside the housing, above the feet
    const juce::Rectangle<int> housing (bounds.getX() + 10, bounds.getBottom() - 21, 40, 7);
    std::vector<juce::Image> shots;
    // The two ends of the pedal's travel.
    for (double value : { 0.0, 127.0 })
    {
        // Without a notification only the picture moves, and the engine's parameter is left alone.
        pedal.setValue (value, juce::dontSendNotification);
        const auto image = drawntext::render (*pane);
        drawntext::saveArtefact (image, "panes/pedal", "expression_pedal_" + juce::String ((int) value) + ".png");
        SCOPED_TRACE (value);
        // A box filled with a single colour has almost no spread of luminance; the jack and side
        // plate give it one.
        EXPECT_GT (drawntext::luminanceSpread (image, housing), 0.03) << "the housing is an empty box";
        shots.push_back (image);
    }
    // the treadle moves between the two ends
    int moved = 0;
    // Counts the pixels that differ between the two ends over the whole control. The limit of 300
    // asks for a treadle that really moves, not a few changed edge pixels.
    for (int y = bounds.getY(); y < bounds.getBottom(); ++y)
        for (int x = bounds.getX(); x < bounds.getRight(); ++x)
            moved += drawntext::differs (shots[0].getPixelAt (x, y), shots[1].getPixelAt (x, y)) ? 1 : 0;
    EXPECT_GT (moved, 300);
}

// Every text of the pedal settings window (captions, menus' boxes, values, buttons) reads at 4.5 : 1
// or more on what lies under it.
TEST_F (PedalSettings, EveryTextReadsOnItsGround)
{
    refreshNow();
    const auto audit = drawntext::auditTexts (*pane);
    drawntext::saveArtefact (audit.with, "panes/pedal", "texts_pedal_settings.png");
    // Guards the next check: an audit that found no texts would have none below the limit and
    // would pass.
    EXPECT_GT (audit.all.size(), 2u) << audit.everything();
    EXPECT_TRUE (audit.below.empty()) << audit.report();
}
