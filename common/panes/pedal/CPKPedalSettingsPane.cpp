/*
 * Shows and edits what the two foot switches and the expression pedal control. Clicks, knob moves
 * and menu choices go to the effect manager; notices from it ask for a deferred update, and
 * refresh then sets the widgets from one snapshot of the engine. The LEDs are also driven between
 * refreshes by guiTick, from atomic counters and flags that the notices set. The pane's place on
 * the screen is kept with the GUI manager, and the calibration wizard is opened from here over the
 * main pane.
 */
#include "common/panes/pedal/CPKPedalSettingsPane.h"

#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKCommandManager.h"
#include "common/gui/CPKKeyPressAdapter.h"
#include "common/gui/CPKWindowHelpers.h"
#include "common/library/CPKFXData.h"
#include "common/panes/pedal/CPKExpPedalMeter.h"
#include "common/panes/pedal/CPKModalCoverGuard.h"
#include "common/panes/pedal/CPKPedalCalibrationPane.h"
#include "common/panes/side/CPKSideHelpers.h"
#include "common/widgets/CPKKnob.h"
#include "common/widgets/CPKLabel.h"
#include "common/widgets/CPKLookAndFeelVariants.h"
#include "common/widgets/CPKModalBasePane.h"
#include "common/widgets/CPKTextButton.h"
#include "marlow_juce/common/CMBXResource.h"

#include <algorithm>
#include <cmath>

namespace
{
using CPKCoveredPane::loadPicture;

// The row number is the target number held in the program, so rows must not be moved or inserted
// in the middle: refresh, guiTick and the menus compare against fixed numbers such as 11 or 13.
// The last column is the module whose bypass state lights the LED for targets 1 to 10.
constexpr CPKPedalSettingsPane::FootSwitchTarget targets[CPKPedalSettingsPane::numTargets] = {
    { "OFF", "OFF", -1 },
    { "TUNER", "TUNER", 0 },
    { "PEDAL FX 1", "PEDAL FX 1", 1 },
    { "PEDAL FX 2", "PEDAL FX 2", 2 },
    { "AMP", "AMP", 3 },
    { "AMP & CABINET", "AMP&CAB", 3 },
    { "CABINET", "CABINET", 4 },
    { "NOISE REDUCTION", "NOISE RED", 5 },
    { "MODULATION", "MOD", 6 },
    { "DELAY", "DELAY", 7 },
    { "REVERB", "REVERB", 8 },
    { "MODULATION TAP (SPEED)", "MOD TAP", 6 },
    { "DELAY TAP (TIME)", "DELAY TAP", 7 },
    { "FLANGER (LFO TRIGGER)", "FLNG TRIG", 6 },
    { "ROTARY (SPEED-SW)", "ROTARY SPD", 6 },
    { "HOLD DELAY (HOLD)", "HOLD DLY", 7 },
};
// Indexed by the factor held in the program; 0 is "1/6" and 6 is "1". The factor menu uses the
// index + 1 as item id.
const char* const factorNames[CPKPedalSettingsPane::numFactors] = { "1/6", "1/4", "1/3", "1/2", "2/3", "3/4",
                                                                   "1",   "4/3", "3/2", "2",   "3",   "4" };

constexpr int menuLabelCount = 5;
// These must match the names given to the labels in the constructor, since isMenuLabel and
// mouseDown tell the labels apart by name.
const char* const menuLabelNames[menuLabelCount] = { "MenuFootSW1Target", "MenuFootSW2Target", "MenuExpPedalTarget",
                                                     "MenuFootSW1Factor", "MenuFootSW2Factor" };

bool isMenuLabel (const juce::Component* c)
{
    if (c == nullptr)
        return false;
    for (auto* name : menuLabelNames)
        if (c->getName() == name)
            return true;
    return false;
}

int truncatedToInt (double v)
{
    // The cast is undefined for NaN, infinities and values beyond int, so the first two become 0
    // and the rest is limited before it. The fraction is dropped towards zero: 63.9 gives 63 and
    // -2.7 gives -2.
    return std::isfinite (v) ? (int) std::trunc (juce::jlimit (-1.0e9, 1.0e9, v)) : 0;
}
} // namespace

//==================================================================================================
// Tables

const CPKPedalSettingsPane::FootSwitchTarget* CPKPedalSettingsPane::footSwitchTarget (int target) noexcept
{
    // Target numbers come from program data and may lie outside the table; callers get a null row
    // for those and must test for it.
    return target >= 0 && target < numTargets ? &targets[target] : nullptr;
}

juce::String CPKPedalSettingsPane::tapFactorName (int factor)
{
    return factor >= 0 && factor < numFactors ? juce::String (factorNames[factor]) : juce::String();
}

//==================================================================================================
// Construction

CPKLabel* CPKPedalSettingsPane::makeLabel (std::unique_ptr<CPKLabel>& label, const char* name, const char* text)
{
    // The label is owned by the member passed in and the pane only shows it; the raw pointer
    // returned is valid as long as that member is not reset.
    label = std::make_unique<CPKLabel> (name, text);
    label->setJustificationType (juce::Justification::centredLeft);
    label->setEditable (false, false);
    label->setColour (juce::Label::textColourId, juce::Colour (0xFFFFFFFFu));
    label->setWantsKeyboardFocus (false);
    addAndMakeVisible (*label);
    return label.get();
}

CPKPedalSettingsPane::CPKPedalSettingsPane()
    : juce::Component ("PKPedalSettingsPane"),
      guiManager (CPKGuiManager::instance()),
      effectManager (CPKEffectManager::instance()),
      pedalLookAndFeel (std::make_unique<CPKLookAndFeelPedal>())
{
    // A menu label is created after the text label it covers, which puts it in front, so it
    // receives the clicks while the text shows through from behind.
    makeLabel (textFootSW1Target, "TextFootSW1Target", "INSERT On/Off");
    makeLabel (menuFootSW1Target, "MenuFootSW1Target", "");
    makeLabel (textFootSW2Target, "TextFootSW2Target", "INSERT On/Off");
    makeLabel (menuFootSW2Target, "MenuFootSW2Target", "");
    makeLabel (textExpPedalTarget, "TextExpPedalTarget", "-- OFF --");
    makeLabel (menuExpPedalTarget, "MenuExpPedalTarget", "");
    makeLabel (textFootSW2Factor, "TextFootSW2Factor", "1/6");
    makeLabel (textFootSW1Factor, "TextFootSW1Factor", "1/6");
    makeLabel (menuFootSW2Factor, "MenuFootSW2Factor", "");
    makeLabel (menuFootSW1Factor, "MenuFootSW1Factor", "");

    expressionPedal = std::make_unique<CPKKnob> ("ExpressionPedal");
    // Whole steps from 0 to 127, the numbers sliderValueChanged hands on as the pedal position.
    expressionPedal->setRange (0.0, 127.0, 1.0);
    expressionPedal->setSliderStyle (juce::Slider::RotaryVerticalDrag);
    expressionPedal->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    expressionPedal->addListener (this);
    addAndMakeVisible (*expressionPedal);
    for (auto* knob : { &knobExpPedalMin, &knobExpPedalMax })
    {
        *knob = std::make_unique<CPKKnob> (knob == &knobExpPedalMin ? "KnobExpPedalMin" : "KnobExpPedalMax");
        (*knob)->setRange (0.0, 10.0, 0.0);
        (*knob)->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        (*knob)->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        (*knob)->addListener (this);
        (*knob)->setTooltipOffset (5, 5);
        addAndMakeVisible (**knob);
    }

    auto makeButton = [this] (std::unique_ptr<CPKTextButton>& button, const char* name, const char* text) {
        button = std::make_unique<CPKTextButton> (name, juce::String());
        button->setButtonText (text);
        button->addListener (this);
        addAndMakeVisible (*button);
    };
    // The LEDs are buttons only for their pictures: buttonClicked has no branch for them, so a
    // click on one does nothing.
    makeButton (ledFootSW1, "LedFootSW1", "");
    makeButton (ledFootSW2, "LedFootSW2", "");
    makeButton (buttonClose, "ButtonClose", "");
    makeButton (buttonFootSW1, "ButtonFootSW1", "");
    makeButton (buttonFootSW2, "ButtonFootSW2", "");
    meter = std::make_unique<CPKExpPedalMeter>();
    addAndMakeVisible (*meter);
    makeButton (buttonCalib, "ButtonCalib", "Calibration");
    makeButton (buttonAssignProgUpDown, "ButtonAssignProgUpDown", "");
    makeButton (buttonAssignParameter, "ButtonAssignParameter", "");
    makeLabel (labelAssignProgUpDown, "LabelAssignProgUpDown", "");
    makeLabel (labelAssignParameter, "LabelAssignParameter", "");
    for (auto* l : { labelAssignProgUpDown.get(), labelAssignParameter.get() })
        l->setColour (juce::Label::textColourId, juce::Colour (0xFF1E1E1Eu));

    for (auto* b : { buttonClose.get(), buttonCalib.get(), buttonAssignProgUpDown.get(), buttonAssignParameter.get() })
        b->setConnectedEdges (15);
    buttonCalib->setColour (juce::TextButton::buttonColourId, juce::Colour (0xFFBBBBBBu));
    buttonCalib->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xFF444444u));
    buttonCalib->setTextColour (0xFFFFFFFFu);
    buttonCalib->setTooltipOffset (5, 5);
    for (auto* b : { buttonClose.get(), ledFootSW1.get(), ledFootSW2.get(), buttonCalib.get(), buttonAssignProgUpDown.get(),
                     buttonAssignParameter.get() })
    {
        // The two foot-switch buttons are not in this list and may hold the keyboard focus, which
        // is why setFootSwitchEnabled has to move it away before it disables one.
        b->setWantsKeyboardFocus (false);
        b->setMouseClickGrabsKeyboardFocus (false);
    }

    // Skins come before the size, and both after the children: setSize calls resized, which places
    // the children and runs refresh over them. The listeners follow last, so notices find a
    // complete pane.
    setupSkinAndHints();
    setWantsKeyboardFocus (true);
    setSize (paneWidth, paneHeight);
    if (guiManager != nullptr)
        guiManager->addListener (this);
    if (effectManager != nullptr)
        effectManager->addListener (this);
}

CPKPedalSettingsPane::~CPKPedalSettingsPane()
{
    // The pointer from construction is used only if the singleton still exists and is the same
    // object; at shutdown it may be gone before the pane.
    if (effectManager != nullptr && CPKEffectManager::instance() == effectManager)
        effectManager->removeListener (this);
    if (auto* gui = CPKGuiManager::instance())
        gui->removeListener (this);
    if (auto* commands = CPKCommandManager::instance())
        removeKeyListener (commands->getApplicationCommandManager().getKeyMappings());
    // The children are destroyed here, ahead of the image members whose addresses the LEDs and
    // assignment buttons were given, and ahead of the look-and-feel that the popup menus use.
    for (auto* l : { &textFootSW1Target, &menuFootSW1Target, &textFootSW2Target, &menuFootSW2Target, &textExpPedalTarget,
                     &menuExpPedalTarget, &textFootSW2Factor, &textFootSW1Factor, &menuFootSW2Factor, &menuFootSW1Factor })
        l->reset();
    expressionPedal.reset();
    knobExpPedalMin.reset();
    knobExpPedalMax.reset();
    ledFootSW1.reset();
    ledFootSW2.reset();
    buttonClose.reset();
    buttonFootSW1.reset();
    buttonFootSW2.reset();
    meter.reset();
    buttonCalib.reset();
    buttonAssignProgUpDown.reset();
    buttonAssignParameter.reset();
    labelAssignProgUpDown.reset();
    labelAssignParameter.reset();
    pedalLookAndFeel.reset();
}

void CPKPedalSettingsPane::setupSkinAndHints()
{
    // With the application's key mappings as a key listener, the menu shortcuts work while this
    // pane has the focus. The destructor takes the listener off again.
    if (auto* commands = CPKCommandManager::instance())
        addKeyListener (commands->getApplicationCommandManager().getKeyMappings());

    backgroundImage = loadPicture ("PaneBack_PedalSettings");
    assignButtonImage = loadPicture ("Button_FootSWAssignment");
    ledRedImage = loadPicture ("LED_FootSWRed");
    ledGreenImage = loadPicture ("LED_FootSWGreen");

    expressionPedal->setKnobImage (CPKSide::image (36, "ExpressionPedal"), 10);
    for (auto* knob : { knobExpPedalMin.get(), knobExpPedalMax.get() })
        knob->setKnobImage (CPKSide::image (27, "Knob_MainPane"), 101);
    // A missing picture is passed on as a null pointer, not as the address of an invalid image. In
    // the LED pictures row 0 is used for off and row 1 for on.
    auto* green = ledGreenImage.isValid() ? &ledGreenImage : nullptr;
    ledFootSW1->setButtonImage (green, 2);
    ledFootSW2->setButtonImage (green, 2);
    buttonClose->setButtonImage (CPKSide::image (29, "Button_ClosePane"), 1);
    buttonFootSW1->setButtonImage (CPKSide::image (29, "Button_ControlPedal"), 1);
    buttonFootSW2->setButtonImage (CPKSide::image (29, "Button_ControlPedal"), 1);
    buttonCalib->setButtonImage (CPKSide::image (29, "Button_Calibration"), 1);
    buttonCalib->setFont (CPKSide::font (3));
    auto* assign = assignButtonImage.isValid() ? &assignButtonImage : nullptr;
    buttonAssignProgUpDown->setButtonImage (assign, 2);
    buttonAssignParameter->setButtonImage (assign, 2);

    for (auto* l : { textFootSW1Target.get(), textFootSW2Target.get(), textExpPedalTarget.get(), textFootSW2Factor.get(),
                     textFootSW1Factor.get() })
        l->setFont (CPKSide::font (6));
    for (auto* l : { menuFootSW1Target.get(), menuFootSW2Target.get(), menuExpPedalTarget.get(), menuFootSW2Factor.get(),
                     menuFootSW1Factor.get(), labelAssignProgUpDown.get(), labelAssignParameter.get() })
    {
        l->setFont (juce::Font (15.0f));
        // Mouse events go to the label under the pointer, not to its parent. Listening to the
        // labels brings them to the pane's own mouse methods, with the label as eventComponent.
        l->addMouseListener (this, false);
    }

    menuFootSW1Target->setHintText (CPKSide::text ("Hint_FootSW_TargetMenu"));
    menuFootSW2Target->setHintText (CPKSide::text ("Hint_FootSW_TargetMenu"));
    menuFootSW1Factor->setHintText (CPKSide::text ("Hint_FootSW_FactorMenu"));
    menuFootSW2Factor->setHintText (CPKSide::text ("Hint_FootSW_FactorMenu"));
    menuExpPedalTarget->setHintText (CPKSide::text ("Hint_ExpPedal_TargetMenu"));
    knobExpPedalMin->setHintText (CPKSide::text ("Hint_ExpPedal_MinKnob"));
    knobExpPedalMax->setHintText (CPKSide::text ("Hint_ExpPedal_MaxKnob"));
    buttonClose->setHintText (CPKSide::text ("Hint_FXUtility_PedalButton_Close"));
    buttonCalib->setHintText (CPKSide::text ("Hint_ExpPedal_CalibrationButton"));
    buttonAssignProgUpDown->setHintText (CPKSide::text ("Hint_FootSW_AssignProgramUpDownButton"));
    buttonAssignParameter->setHintText (CPKSide::text ("Hint_FootSW_AssignBypassOrEffectParameterButton"));
    expressionPedal->setTooltipEnabled (false);

    const auto focus = CPKSide::focusColour();
    for (auto* knob : { expressionPedal.get(), knobExpPedalMin.get(), knobExpPedalMax.get() })
        knob->focusColour = focus;
    knobExpPedalMin->focusArea = { -5, -5, 10, 10 };
    expressionPedal->focusArea = { 0, 3, -25, -13 };
    buttonFootSW1->focusColour = focus.withAlpha (0.5f);
    buttonFootSW2->focusColour = focus.withAlpha (0.5f);
}

// The pointer clears itself when the wizard is deleted, so the result is null once the wizard has
// gone.
CPKPedalCalibrationPane* CPKPedalSettingsPane::getCalibrationPane() const noexcept { return calibrationPane.getComponent(); }

juce::Component* CPKPedalSettingsPane::findChild (const juce::String& name) const
{
    // Looks at direct children only and returns the first with that name, or null.
    for (auto* c : getChildren())
        if (c->getName() == name)
            return c;
    return nullptr;
}

//==================================================================================================
// Reading the engine

CPKPedalSettingsPane::Snapshot CPKPedalSettingsPane::readEngine() const
{
    Snapshot s;
    // Without an engine the snapshot keeps its defaults and hasProgram stays as constructed, so
    // callers get a usable state to read but must check before trusting its targets.
    if (effectManager == nullptr)
        return s;
    s.mode = effectManager->getFootSwitchAssignment();
    if (auto program = effectManager->holdCurrentGuitarProgram())
    {
        // A switch on the device thread may write the program: copy it whole under the engine lock.
        CMBXScopedLock guard (effectManager->getEngineLock());
        // The copy lets callers work without the lock afterwards, and keeps the targets, factors
        // and module states of one refresh consistent with each other.
        s.state = program->currentState;
        s.selectedModule = s.state.selectedModule;
        s.hasProgram = true;
    }
    return s;
}

int CPKPedalSettingsPane::expPedalTextIndex (int module, int param) const
{
    // The target's place among the assignable parameters, counted over every module in order;
    // the "OFF" item sits in front, so the place is also the item index.
    if (effectManager == nullptr || module < 0 || module >= CPKProgramState::numModules || param < 0)
        return -1;
    int place = 0;
    for (int m = 0; m < CPKProgramState::numModules; ++m)
    {
        const int count = effectManager->getNumParameters (0, m, -1);
        for (int p = 0; p < count; ++p)
        {
            if (! effectManager->isParameterPedalAssignable (0, p, m))
                continue;
            // Counted before the comparison, so the first assignable parameter has place 1. If
            // module 1 has two of them, the first one of module 2 has place 3. Parameters that
            // cannot be assigned take no place, just as they get no item in buildExpPedalItems.
            ++place;
            if (m == module && p == param)
                return place;
        }
    }
    return -1;
}

//==================================================================================================
// Refresh

void CPKPedalSettingsPane::setLedRow (int footSwitch, int row)
{
    auto* led = footSwitch == 0 ? ledFootSW1.get() : ledFootSW2.get();
    // guiTick calls this for both switches over and over; leaving early when nothing changed
    // avoids a repaint on each tick.
    if (led->pictureRow == row)
        return;
    led->pictureRow = row;
    led->repaint();
}

void CPKPedalSettingsPane::setLedColour (int footSwitch, bool red)
{
    auto& shown = ledShowsRed[(size_t) footSwitch];
    if (shown == red)
        return;
    shown = red;
    auto* led = footSwitch == 0 ? ledFootSW1.get() : ledFootSW2.get();
    auto& image = red ? ledRedImage : ledGreenImage;
    // The bounds are saved and put back around the picture change, so the LED keeps its place and
    // size whatever setting the picture does to them.
    const auto bounds = led->getBounds();
    led->setButtonImage (image.isValid() ? &image : nullptr, 2);
    led->setBounds (bounds);
    led->repaint();
}

void CPKPedalSettingsPane::setFootSwitchEnabled (int footSwitch, bool enabled)
{
    auto* button = footSwitch == 0 ? buttonFootSW1.get() : buttonFootSW2.get();
    auto* led = footSwitch == 0 ? ledFootSW1.get() : ledFootSW2.get();
    // The focus has to move while the button is still enabled, and only when it is about to lose
    // that state. Switch 1 passes it to the next component and switch 2 to the previous one.
    if (! enabled && button->isEnabled() && button->hasKeyboardFocus (false))
        button->moveKeyboardFocusToSibling (footSwitch == 0);
    button->setEnabled (enabled);
    led->setEnabled (enabled);
}

void CPKPedalSettingsPane::updatePedalPosition()
{
    // Knob and meter are fed from the same number, so they cannot show different positions;
    // without an engine both go to 0.
    const int p = effectManager != nullptr ? effectManager->getExpPedalTargetPosition() : 0;
    expressionPedal->setValue (p, false, false);
    meter->setPosition (p);
}

void CPKPedalSettingsPane::deferredUpdate (int)
{
    // Whoever asked, and with whatever value: the whole pane is brought up to date, so that no
    // assignment changed behind a notice that only moved the pedal is left showing.
    updateControls();
}

void CPKPedalSettingsPane::refresh()
{
    if (effectManager == nullptr)
        return;
    // One snapshot serves the whole refresh. Reading the program again further down could mix two
    // states if a switch is pressed meanwhile.
    const auto s = readEngine();
    const auto& state = s.state;
    const int mode = s.mode;
    std::array<int, 2> target { state.controlPedals[0].target, state.controlPedals[1].target };
    std::array<int, 2> factor { state.controlPedals[0].factor, state.controlPedals[1].factor };
    // Published for guiTick and flangerTriggerChanged, which run between refreshes and use these
    // atomics instead of taking the engine lock for a snapshot.
    for (int i = 0; i < 2; ++i)
        shownTargets[(size_t) i].store (target[(size_t) i]);
    shownMode.store (mode);

    // Read again on each refresh, so a change of the knob style takes effect without reopening the
    // pane.
    const auto style = CPKSide::knobStyle();
    knobExpPedalMin->setSliderStyle (style);
    knobExpPedalMax->setSliderStyle (style);

    const auto& exp = state.expPedal;
    // Only -1 for both module and parameter counts as OFF. Without a program there is no target
    // either, whatever the default state holds.
    const bool hasTarget = s.hasProgram && ! (exp.targetModule == -1 && exp.targetParam == -1);
    double lo = 0.0, hi = 100.0, step = 1.0;
    if (hasTarget && exp.targetModule != -1)
    {
        lo = effectManager->getParameterMin (0, exp.targetParam, exp.targetModule, -1);
        hi = effectManager->getParameterMax (0, exp.targetParam, exp.targetModule, -1);
        step = effectManager->getParameterStepSize (0, exp.targetParam, exp.targetModule);
        // A slider step of 0 means continuous movement, which is the fallback for a step that is
        // negative or not a number.
        if (! std::isfinite (step) || step < 0.0)
            step = 0.0;
        // Written as not greater, so an empty range such as 5 to 5 is caught as well as a reversed
        // one. The knobs then run from 0 to 100 in steps of 1.
        if (! std::isfinite (lo) || ! std::isfinite (hi) || ! (hi > lo))
        {
            lo = 0.0;
            hi = 100.0;
            step = 1.0;
        }
    }
    for (auto* knob : { knobExpPedalMin.get(), knobExpPedalMax.get() })
        knob->setRange (lo, hi, step);
    // A double click sends each knob to its own end of the range, which gives the pedal the
    // parameter's full travel again.
    knobExpPedalMin->setDoubleClickReturnValue (true, lo);
    knobExpPedalMax->setDoubleClickReturnValue (true, hi);

    // Rebuilt before the lookup below, because parameter names and assignability can change with
    // the program and the index is only good for a list made from the same engine state.
    buildExpPedalItems();
    juce::String expText;
    if (! hasTarget)
        expText = expPedalItemTexts.empty() ? juce::String ("OFF") : expPedalItemTexts.front();
    else
    {
        // A target that is not assignable gives -1, and the text is left empty. The size check
        // covers an index that does not fit the list.
        const int index = expPedalTextIndex (exp.targetModule, exp.targetParam);
        if (index >= 0 && index < (int) expPedalItemTexts.size())
            expText = expPedalItemTexts[(size_t) index];
    }
    textExpPedalTarget->setText (expText, false);

    // Set after setRange, since a slider holds its value within the current range: with the old
    // range still in place, a value valid for the new target could be cut off.
    knobExpPedalMin->setValue (exp.min, false, false);
    knobExpPedalMax->setValue (exp.max, false, false);
    for (auto* knob : { knobExpPedalMin.get(), knobExpPedalMax.get() })
    {
        juce::String text;
        if (hasTarget)
            effectManager->getParameterValueTextFor (text, 0, exp.targetParam, knob == knobExpPedalMin.get() ? exp.min : exp.max,
                                                     exp.targetModule);
        knob->setTooltip (text);
    }
    updatePedalPosition();

    // The two rows are opposites, so the pair behaves like radio buttons: mode 1 marks the
    // parameter assignment, any other mode the program up/down assignment.
    buttonAssignParameter->pictureRow = mode == 1 ? 1 : 0;
    buttonAssignProgUpDown->pictureRow = mode == 1 ? 0 : 1;
    buttonAssignParameter->repaint();
    buttonAssignProgUpDown->repaint();

    textFootSW1Target->setText (getFootSwitchTargetName (target[0], true), false);
    textFootSW2Target->setText (getFootSwitchTargetName (target[1], true), false);
    textFootSW1Factor->setText (tapFactorName (factor[0]), false);
    textFootSW2Factor->setText (tapFactorName (factor[1]), false);

    for (int i = 0; i < 2; ++i)
    {
        const auto n = (size_t) i;
        // In mode 0 the switches step through programs and have no on state to show; the LED is
        // lit only while a flash is still counting down.
        if (mode == 0)
        {
            setLedRow (i, ledFlashTicks[n].load() >= 1 ? 1 : 0);
            continue;
        }
        // Targets 11 and 12 have no branch in the chain below, because guiTick sets their LEDs
        // from the meters. Their red flag is left alone too, so that a refresh does not end a
        // latch.
        const int t = target[n];
        const int onOff = state.controlPedals[n].state == 1 ? 1 : 0;
        if (t == 0)
        {
            setLedRow (i, onOff);
            ledRed[n].store (false);
        }
        else if (t >= 1 && t <= 10)
        {
            int module = targets[t].module;
            if (module < 0)
                module = s.selectedModule;
            // For the bypass targets a lit LED means that the effect is on. Target 9 looks at
            // module 7; for target 5, amp and cabinet together, module 3 decides.
            const bool bypassed = module >= 0 && module < CPKProgramState::numModules && state.modules[(size_t) module].isBypassed;
            setLedRow (i, bypassed ? 0 : 1);
        }
        else if (t >= 13 && t <= 15)
            setLedRow (i, onOff);
        else if (t < 0 || t >= numTargets)
        {
            // A number no table knows (an edited program file): an unlit LED, nothing indexed.
            setLedRow (i, 0);
            ledRed[n].store (false);
        }
    }
    // Colours are applied after the loop, once the flags are settled. In mode 0 the loop does not
    // touch the flags, so the last colour stays.
    setLedColour (0, ledRed[0].load());
    setLedColour (1, ledRed[1].load());

    // Without a target these controls have nothing to act on. The target menu label is not in the
    // list, so a target can still be chosen.
    for (juce::Component* c : { (juce::Component*) knobExpPedalMin.get(), (juce::Component*) knobExpPedalMax.get(),
                                (juce::Component*) expressionPedal.get(), (juce::Component*) meter.get() })
        c->setEnabled (hasTarget);
    knobExpPedalMin->setTooltipEnabled (hasTarget);
    knobExpPedalMax->setTooltipEnabled (hasTarget);
    expressionPedal->setTooltipEnabled (false);

    auto setEnabled = [] (std::initializer_list<juce::Component*> cs, bool enabled) {
        for (auto* c : cs)
            c->setEnabled (enabled);
    };
    if (mode == 0)
    {
        // In mode 0 the foot-switch buttons work only while the current program is not an online
        // one, and the target and factor controls are off because they belong to the other mode.
        const bool local = ! effectManager->isCurrentGuitarProgramOnline();
        setFootSwitchEnabled (0, local);
        setFootSwitchEnabled (1, local);
        setEnabled ({ menuFootSW1Target.get(), menuFootSW2Target.get(), menuFootSW1Factor.get(), menuFootSW2Factor.get(),
                      textFootSW1Target.get(), textFootSW2Target.get(), textFootSW1Factor.get(), textFootSW2Factor.get() },
                    false);
    }
    else if (mode == 1)
    {
        auto usable = [&] (int t) {
            // OFF and numbers outside the table leave the button disabled, and the test comes
            // first so that nothing below sees an unknown target.
            if (t < 1 || t >= numTargets)
                return false;
            const auto& modules = state.modules;
            switch (t)
            {
                // Tap targets need their module both connected and not bypassed. Targets 13 to 15
                // belong to one particular model each, so changing the model of module 6 or 7
                // enables or disables the button. The bypass targets 1 to 10 fall through to the
                // default and are always usable.
                case 11: return modules[6].isConnected && ! modules[6].isBypassed;
                case 12: return modules[7].isConnected && ! modules[7].isBypassed;
                case 13: return modules[6].model == 3;
                case 14: return modules[6].model == 7;
                case 15: return modules[7].model == 9;
                default: return true;
            }
        };
        setFootSwitchEnabled (0, usable (target[0]));
        setFootSwitchEnabled (1, usable (target[1]));
        setEnabled ({ menuFootSW1Target.get(), menuFootSW2Target.get(), textFootSW1Target.get(), textFootSW2Target.get() }, true);
        // The factor matters only for tap targets, so its menu and text follow the engine's answer
        // for each switch separately.
        const bool tap1 = effectManager->isTapTargetAvailable (target[0]);
        const bool tap2 = effectManager->isTapTargetAvailable (target[1]);
        setEnabled ({ menuFootSW1Factor.get(), textFootSW1Factor.get() }, tap1);
        setEnabled ({ menuFootSW2Factor.get(), textFootSW2Factor.get() }, tap2);
    }
}

//==================================================================================================
// GUI tick and notices

void CPKPedalSettingsPane::guiTick (CPKGuiManager*)
{
    // Mode and targets come from the last refresh. After a change the tick may use the old ones
    // until the deferred update has run, and refresh then sets the LEDs again.
    const int mode = shownMode.load();
    for (int i = 0; i < 2; ++i)
    {
        const auto n = (size_t) i;
        auto& flash = ledFlashTicks[n];
        auto countDown = [&flash] {
            int v = flash.load();
            // A notice can store a new flash while the tick counts down. The exchange succeeds
            // only if the counter is unchanged and otherwise reloads it, so a fresh flash is not
            // overwritten. A counter of 3 returns 2, 1 and then 0, after which it stays at 0.
            while (v > 0 && ! flash.compare_exchange_weak (v, v - 1))
            {
            }
            return std::max (0, v - 1);
        };
        if (mode == 0)
        {
            setLedRow (i, countDown() >= 1 ? 1 : 0);
            continue;
        }
        const int t = shownTargets[n].load();
        if (t == 11 || t == 12)
        {
            // Tap LEDs follow the meter of module 6 or 7, so a flash left over from another target
            // or mode is dropped. A disabled LED stays dark even when the meter is not 0.
            flash.store (0);
            const int module = t == 11 ? 6 : 7;
            auto* led = i == 0 ? ledFootSW1.get() : ledFootSW2.get();
            const bool lit = effectManager != nullptr && led->isEnabled()
                             && (int) effectManager->getMeterValue (0, 1, module) != 0;
            setLedRow (i, lit ? 1 : 0);
            // A latched switch shows red. Once the other meter of the module reads 0 the engine is
            // asked to let go; the flag itself is cleared by a notice or a refresh, so the request
            // can repeat on the next tick.
            if (ledRed[n].load() && effectManager != nullptr && effectManager->getMeterValue (0, 0, module) == 0.0f)
                effectManager->releaseControlPedalLatch (i);
        }
        else if (t == 13)
            setLedRow (i, countDown() >= 1 ? 1 : 0);
        else
            flash.store (0);
    }
}

void CPKPedalSettingsPane::flangerTriggerChanged (CPKEffectManager*)
{
    for (size_t n = 0; n < 2; ++n)
        if (shownTargets[n].load() == 13)
        {
            // The counter alone is set and guiTick does the drawing. The return gives the flash to
            // the first switch with this target and leaves the second one as it is.
            ledFlashTicks[n].store (flashTicks);
            return;
        }
}

void CPKPedalSettingsPane::footSwitchProgramStepped (CPKEffectManager*, int pedal)
{
    // The number is used as an array index, so anything but 0 and 1 is ignored.
    if (pedal == 0 || pedal == 1)
        ledFlashTicks[(size_t) pedal].store (flashTicks);
}

void CPKPedalSettingsPane::controlPedalLatched (CPKEffectManager*, int pedal)
{
    // Only the flag changes here, and no component is touched. The picture is swapped when the
    // deferred update reaches setLedColour.
    if (pedal == 0 || pedal == 1)
        ledRed[(size_t) pedal].store (true);
    requestDeferredUpdate (0);
}

void CPKPedalSettingsPane::controlPedalTapCompleted (CPKEffectManager*, int pedal)
{
    // A finished tap ends the red state by the same route as the latch: flag first, then the
    // update that reads it.
    if (pedal == 0 || pedal == 1)
        ledRed[(size_t) pedal].store (false);
    requestDeferredUpdate (0);
}

void CPKPedalSettingsPane::controlPedalLatchReleased (CPKEffectManager*, int pedal)
{
    if (pedal == 0 || pedal == 1)
        ledRed[(size_t) pedal].store (false);
    requestDeferredUpdate (0);
}

void CPKPedalSettingsPane::footSwitchAssignmentChanged (CPKEffectManager*)
{
    // Both modes share the counters, so a flash started under the old assignment is ended before
    // the pane is redrawn for the new one.
    ledFlashTicks[0].store (0);
    ledFlashTicks[1].store (0);
    requestDeferredUpdate (0);
}

//==================================================================================================
// Layout, painting, keys

void CPKPedalSettingsPane::resized()
{
    // Shifts the text rows by the GUI manager's font correction, starting from -1. Without a
    // manager the shift is just -1, so nominal 109 becomes 108. The menu labels over the texts
    // keep fixed places.
    auto row = [this] (int nominal) { return guiManager != nullptr ? guiManager->adjustTextOffset (-1) + nominal : nominal - 1; };
    textFootSW1Target->setBounds (51, row (109), 65, 16);
    menuFootSW1Target->setBounds (46, 103, 85, 22);
    textFootSW2Target->setBounds (139, row (109), 65, 16);
    menuFootSW2Target->setBounds (134, 103, 85, 22);
    textExpPedalTarget->setBounds (247, row (72), 92, 16);
    menuExpPedalTarget->setBounds (241, 66, 111, 22);
    textFootSW2Factor->setBounds (139, row (148), 52, 16);
    textFootSW1Factor->setBounds (51, row (148), 52, 16);
    menuFootSW2Factor->setBounds (134, 142, 85, 22);
    menuFootSW1Factor->setBounds (46, 142, 85, 22);
    expressionPedal->setBounds (261, 147, 98, 124);
    knobExpPedalMin->setBounds (256, 112, 33, 33);
    knobExpPedalMax->setBounds (310, 112, 33, 33);
    ledFootSW1->setBounds (86, 197, 10, 10);
    ledFootSW2->setBounds (167, 197, 10, 10);
    buttonClose->setBounds (346, 21, 13, 13);
    buttonFootSW1->setBounds (77, 228, 29, 29);
    buttonFootSW2->setBounds (157, 228, 29, 29);
    meter->setBounds (250, 157, CPKExpPedalMeter::meterWidth, CPKExpPedalMeter::meterHeight);
    buttonCalib->setBounds (260, 267, 75, 17);
    buttonAssignProgUpDown->setBounds (47, 56, 14, 14);
    buttonAssignParameter->setBounds (47, 71, 14, 14);
    labelAssignProgUpDown->setBounds (68, 56, 144, 14);
    labelAssignParameter->setBounds (68, 71, 144, 14);
    // Runs during construction too, through setSize, and gives the pane its first contents.
    refresh();
}

void CPKPedalSettingsPane::paint (juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.drawImageAt (backgroundImage, 0, 0);
}

void CPKPedalSettingsPane::closeWindow()
{
    // The pane does not hide or delete itself; the GUI manager is told and decides. Without a
    // manager the request has no effect.
    if (guiManager != nullptr)
        guiManager->setPedalSettingsShown (false);
}

bool CPKPedalSettingsPane::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::escapeKey || ((code == 'w' || code == 'W') && key.getModifiers().isCommandDown()))
        closeWindow();
    else
        passKeyToShortcuts (key, nullptr);
    return false;
}

void CPKPedalSettingsPane::visibilityChanged()
{
    // The check runs when the pane is shown, because the displays may have changed since its
    // position was stored. Hiding needs none.
    if (! isVisible())
        return;
    juce::Array<juce::Rectangle<int>> areas;
    for (auto& d : juce::Desktop::getInstance().getDisplays().displays)
        areas.add (d.userArea);
    const auto placed = placeOnScreen (getPosition(), getWidth(), getHeight(), areas);
    if (placed == getPosition())
        return;
    // The corrected place is stored as well, since a later drag starts from the manager's position
    // and would otherwise jump back to the old one.
    if (guiManager != nullptr)
        guiManager->setPedalSettingsPosition (placed.x, placed.y);
    setTopLeftPosition (placed);
}

juce::Point<int> CPKPedalSettingsPane::placeOnScreen (juce::Point<int> stored, int width, int height,
                                                      const juce::Array<juce::Rectangle<int>>& displays) noexcept
{
    if (displays.isEmpty())
        return stored;
    const juce::Rectangle<int> bounds (stored.x, stored.y, width, height);
    // Any overlap with a display is enough to keep the stored place, even if most of the pane lies
    // outside.
    for (auto& area : displays)
        if (area.intersects (bounds))
            return stored;
    // Centred on the first display: for an area of 1920 by 1040 at the origin and a pane of 400 by
    // 300 the result is 760, 370.
    const auto main = displays.getFirst();
    return { main.getCentreX() - width / 2, main.getCentreY() - height / 2 };
}

juce::Point<int> CPKPedalSettingsPane::clampedDragPosition (int startX, int startY, int dx, int dy, int width, int height,
                                                            int totalWidth, int totalHeight) noexcept
{
    int x = startX + dx;
    int y = startY + dy;
    // The pane may hang over the left and right edges by 32 pixels and over the bottom by 36, but
    // stays at least 7 below the top. With a total width of 1920 and a pane 400 wide, a drag from
    // 1500 by 100 stops at 1552.
    x = x < -32 ? -32 : std::min (x, totalWidth - width + 32);
    y = y < 7 ? 7 : std::min (y, totalHeight - height + 36);
    return { x, y };
}

//==================================================================================================
// Mouse

void CPKPedalSettingsPane::mouseDown (const juce::MouseEvent& e)
{
    auto* c = e.eventComponent;
    const auto name = c != nullptr ? c->getName() : juce::String();
    // Handled before the enabled check, so the pedal target menu opens in either foot-switch mode.
    // The labels below react only while refresh has left them enabled.
    if (name == "MenuExpPedalTarget")
        showExpPedalTargetMenu();
    else if (c != nullptr && c->isEnabled())
    {
        if (name == "MenuFootSW1Target" || name == "MenuFootSW2Target")
            showFootSwitchTargetMenu (c, name == "MenuFootSW1Target" ? 0 : 1);
        else if (name == "MenuFootSW1Factor" || name == "MenuFootSW2Factor")
            showTapFactorMenu (c, name == "MenuFootSW1Factor" ? 0 : 1);
        else if (name == "LabelAssignProgUpDown" && effectManager != nullptr)
            effectManager->setFootSwitchAssignment (0);
        else if (name == "LabelAssignParameter" && effectManager != nullptr)
            effectManager->setFootSwitchAssignment (1);
    }
    // Brings the pane to the front without asking for the keyboard focus. The menus are
    // asynchronous, so this runs right after one has been opened, not after it has closed.
    toFront (false);
}

void CPKPedalSettingsPane::mouseDrag (const juce::MouseEvent& e)
{
    // A press on a menu label opens its menu, so moving the mouse from there must not drag the
    // pane along.
    if (isMenuLabel (e.eventComponent))
        return;
    // The callback supplies the position the drag starts from. The manager's stored position takes
    // precedence, with the pane's own as the fallback.
    const auto step = windowDrag.dragged (e, [this] {
        int x = getX(), y = getY();
        if (guiManager != nullptr)
            guiManager->getPedalSettingsPosition (x, y);
        return juce::Point<int> (x, y);
    });
    if (step)
        dragTo (*step);
}

void CPKPedalSettingsPane::mouseUp (const juce::MouseEvent& e)
{
    // The release can carry a last movement, which is applied in the same way as a drag step.
    if (const auto step = windowDrag.released (e))
        dragTo (*step);
}

void CPKPedalSettingsPane::dragTo (const CPKWindowDrag::Step& step)
{
    // Start and total movement are added up and clamped anew for each step, so after running into
    // an edge the pane follows the mouse again without an offset building up.
    const auto p = clampedDragPosition (step.start.x, step.start.y, step.moved.x, step.moved.y, getWidth(), getHeight(),
                                        getTotalDisplayWidth(), getTotalDisplayHeight());
    if (guiManager != nullptr)
        guiManager->setPedalSettingsPosition (p.x, p.y);
    setTopLeftPosition (p);
}

//==================================================================================================
// Buttons and knobs

void CPKPedalSettingsPane::openCalibration()
{
    // Done before the wizard is built. The matching resume lies in the wizard, in close or in its
    // destructor, so the early return below needs none of its own.
    if (guiManager != nullptr)
        guiManager->suspendFloatingWindows();
    auto* pane = new CPKPedalCalibrationPane();
    calibrationPane = pane;
    auto* cover = CPKModalBasePane::showOverMainPane (pane);
    if (cover->getParentComponent() == nullptr)
    {
        // No main pane to cover: the pane goes at once and gives back what it took.
        delete cover;
        return;
    }
    calibrationCover = cover;
    // Given only after the cover has a parent, since the guard watches that parent to delete the
    // cover along with it. Without this call the wizard's close would find no cover to delete.
    pane->setCover (cover);
    // Focus can be taken only by a component that is showing on the screen; with it, Escape and
    // the other closing keys reach the wizard at once.
    if (pane->isShowing())
        pane->grabKeyboardFocus();
}

void CPKPedalSettingsPane::buttonClicked (juce::Button* button)
{
    if (button == buttonClose.get())
        closeWindow();
    else if (button == buttonFootSW1.get() || button == buttonFootSW2.get())
    {
        // Only the engine is told. The LED follows from the engine's state in a later refresh or
        // tick, so a click here and a press on the real pedal end up looking the same.
        if (effectManager != nullptr)
            effectManager->toggleControlPedal (button == buttonFootSW1.get() ? 0 : 1);
    }
    else if (button == buttonCalib.get())
        openCalibration();
    else if (button == buttonAssignProgUpDown.get() || button == buttonAssignParameter.get())
    {
        // Does the same as a click on the label beside the button, which mouseDown handles.
        if (effectManager != nullptr)
            effectManager->setFootSwitchAssignment (button == buttonAssignParameter.get() ? 1 : 0);
    }
}

void CPKPedalSettingsPane::sliderValueChanged (juce::Slider* slider)
{
    if (effectManager == nullptr)
        return;
    if (slider == expressionPedal.get())
    {
        // The knob runs in whole steps from 0 to 127, so the conversion loses nothing here.
        effectManager->setExpPedalPosition (truncatedToInt (slider->getValue()));
        return;
    }
    // Past this point the slider is one of the two limit knobs, which the else branch and the cast
    // to CPKKnob below rely on.
    if (slider != knobExpPedalMin.get() && slider != knobExpPedalMax.get())
        return;
    const double v = slider->getValue();
    if (slider == knobExpPedalMin.get())
        effectManager->setExpPedalMin (truncatedToInt (v));
    else
        effectManager->setExpPedalMax (truncatedToInt (v));
    // Read after the limit has been set, to find the target whose units the tooltip should use.
    // With no target the tooltip is left as it was.
    const auto s = readEngine();
    const auto& exp = s.state.expPedal;
    if (exp.targetModule != -1 && exp.targetParam != -1)
    {
        juce::String text;
        effectManager->getParameterValueTextFor (text, 0, exp.targetParam, v, exp.targetModule);
        static_cast<CPKKnob*> (slider)->setTooltip (text);
    }
}

//==================================================================================================
// Command target

void CPKPedalSettingsPane::getAllCommands (juce::Array<juce::CommandID>& ids)
{
    // The pane keeps no commands of its own: the ids, their details and their execution come from
    // the command manager's menu. Without a manager the list is left unchanged.
    if (auto* commands = CPKCommandManager::instance())
        commands->collectCommandIds (commands->getMenu(), ids);
}

void CPKPedalSettingsPane::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    if (auto* commands = CPKCommandManager::instance())
        commands->getCommandInfo (commands->getMenu(), id, info);
}

bool CPKPedalSettingsPane::perform (const InvocationInfo& info)
{
    auto* commands = CPKCommandManager::instance();
    // False without a manager, which tells the caller that the command was not carried out;
    // otherwise the manager's own answer is passed on.
    return commands != nullptr && commands->performCommand (info.commandID, info.isKeyDown);
}
