/*
 * Fits a fixed pool of controls to the parameters of the engine's selected module and writes the
 * user's changes back. Slot i stands for parameter i both ways: refreshControls dresses slot i
 * from the engine, and the two change callbacks find i again by comparing pointers. Notices do no
 * layout themselves but lead to a refresh message, which handleMessage turns into a
 * refreshControls call; a resize calls it directly. A forward Tab off the rightmost control hands
 * the focus to the amp and cabinet pane.
 */
#include "common/panes/effect/CPKFXEffectEditPane.h"

#include "common/engine/CPKEffectManager.h"
#include "common/panes/shell/CPKMainWindow.h"
#include "common/panes/effect/CPKFXAmpCabiBodyPane.h"
#include "common/panes/effect/CPKFXBodyPane.h"
#include "common/widgets/CPKImageManager.h"
#include "common/widgets/CPKKnob.h"
#include "common/widgets/CPKSlider.h"
#include "common/widgets/CPKTextButton.h"

namespace
{
constexpr int knobGroup = 27, sliderGroup = 28, buttonGroup = 29;
constexpr int dragPixels = 150;

bool isOwnRackModule (int module) noexcept { return module == 0 || module == 3 || module == 4; }

// What a pooled knob or slider takes from its parameter: range, value without a change message,
// double-click default and drag distance.
template <typename SliderKind>
void dressValue (SliderKind& s, CPKEffectManager& engine, int index, int module, double min, double max, double step)
{
    // The range goes first because JUCE clips a value to the range in force: a pooled knob left at
    // 0 to 1 by the last model would cut a new value of 5 down to 1.
    s.setRange (min, max, step);
    // A notification here would run sliderValueChanged and write the engine's own value back to it
    // as if the user had moved the control.
    s.setValue (engine.getParameterValue (0, index, module), juce::dontSendNotification);
    s.setDoubleClickReturnValue (true, engine.getParameterDefault (0, index, module));
    s.setMouseDragSensitivity (dragPixels);
}
} // namespace

CPKFXEffectEditPane::CPKFXEffectEditPane()
    : juce::Component ("PKFXEffectEditPane"),
      guiManager (CPKGuiManager::instance()),
      engine (CPKEffectManager::instance()),
      imageManager (CPKImageManager::instance()),
      messenger ([this] (const juce::Message& m) { handleMessage (m); })
{
    // setSize calls resized and so refreshControls, which gives up unless the pool is full; the
    // controls therefore come first, and listening starts once both are done.
    createControls();
    setSize (600, 80);
    if (guiManager != nullptr)
        guiManager->addListener (this);
    if (engine != nullptr)
        engine->addListener (this);
}

CPKFXEffectEditPane::~CPKFXEffectEditPane()
{
    // Listening ends before the pool goes, so that notices stop queuing refreshes for a pane that
    // is being taken apart.
    if (guiManager != nullptr)
        guiManager->removeListener (this);
    if (engine != nullptr)
        engine->removeListener (this);
    deleteControls();
}

void CPKFXEffectEditPane::createControls()
{
    const auto focus = CPKFXPaneSupport::guiFocusColour (false);
    // Generic: a knob's listeners join through the knob, which tells them of every change itself.
    auto setUpSlider = [&] (auto& s) {
        s.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        s.setTextBoxIsEditable (false);
        s.addListener (this);
    };
    if (knobs.empty())
        for (int i = 0; i < poolSize; ++i)
        {
            auto knob = std::make_unique<CPKKnob> (juce::String(), nullptr, 0);
            addAndMakeVisible (*knob);
            knob->focusColour = focus;
            setUpSlider (*knob);
            knobs.push_back (std::move (knob));
        }
    if (sliders.empty())
        for (int i = 0; i < poolSize; ++i)
        {
            auto slider = std::make_unique<CPKSlider> (juce::String(), nullptr, nullptr, nullptr);
            addAndMakeVisible (*slider);
            slider->focusColour = focus;
            setUpSlider (*slider);
            sliders.push_back (std::move (slider));
        }
    if (buttons.empty())
        for (int i = 0; i < poolSize; ++i)
        {
            auto button = std::make_unique<CPKTextButton> (juce::String(), juce::String());
            addAndMakeVisible (*button);
            button->focusColour = focus;
            button->addListener (this);
            buttons.push_back (std::move (button));
        }
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

void CPKFXEffectEditPane::deleteControls()
{
    while (! buttons.empty())
        buttons.pop_back();
    while (! sliders.empty())
        sliders.pop_back();
    while (! knobs.empty())
        knobs.pop_back();
}

void CPKFXEffectEditPane::refreshControls()
{
    if (engine == nullptr || knobs.size() != (size_t) poolSize)
        return;
    const int m = engine->getSelectedModule();
    const int model = engine->getCurrentModel (m);
    int n = engine->getNumParameterControls (m, model);
    const int knobStyle = guiManager != nullptr ? guiManager->getKnobMode (true) : (int) juce::Slider::RotaryVerticalDrag;
    // For module 0 the return comes before the hiding loop, so the controls stay as the last
    // refresh left them.
    if (m == 0)
        return;
    // The slots end at index 9: a model with 12 controls is reported and shows its first 10.
    if (n > poolSize)
    {
        CPKFXPaneSupport::reportRowsPastPool ("PKFXEffectEditPane", n, poolSize);
        n = poolSize;
    }

    // Hiding a component makes it lose the keyboard focus, so the holder is noted before the loop
    // below hides everything.
    juce::Component* focused = nullptr;
    for (int i = 0; i < poolSize && focused == nullptr; ++i)
        for (juce::Component* c : { (juce::Component*) knobs[(size_t) i].get(), (juce::Component*) sliders[(size_t) i].get(),
                                    (juce::Component*) buttons[(size_t) i].get() })
            if (c->hasKeyboardFocus (false))
            {
                focused = c;
                break;
            }
    for (int i = 0; i < poolSize; ++i)
        for (juce::Component* c : { (juce::Component*) knobs[(size_t) i].get(), (juce::Component*) sliders[(size_t) i].get(),
                                    (juce::Component*) buttons[(size_t) i].get() })
        {
            c->setVisible (false);
            c->setExplicitFocusOrder (0);
        }

    // JUCE reads an explicit order of 0 as none, so counting starts at 1. It advances only for
    // controls that are shown: types 0, 7 and 1 in slots 0 to 2 give orders 1, none and 2.
    int order = 1;
    for (int i = 0; i < n; ++i)
    {
        const int type = engine->getControlType (i, m, model);
        const double min = engine->getParameterMin (0, i, m, -1);
        const double max = engine->getParameterMax (0, i, m, -1);
        const double step = engine->getParameterStepSize (0, i, m);
        CPKControlPoint position, offset;
        engine->getControlPosition (position, i, m, -1);
        engine->getControlTooltipOffset (offset, i, m, -1);
        const bool hasState = engine->getControlHasState (i, m, -1);
        juce::StringArray keys;
        engine->getControlImageKeys (keys, i, m, model);
        juce::String hint, valueText;
        engine->getControlHint (hint, i, -1, -1);
        engine->getParameterValueText (valueText, 0, i, m);
        const auto topLeft = CPKFXPaneSupport::toPoint (position);
        const auto tip = CPKFXPaneSupport::toPoint (offset);

        juce::Component* shown = nullptr;
        if (type == 0)
        {
            auto& knob = *knobs[(size_t) i];
            knob.setVisible (true);
            knob.setKnobImage (CPKFXPaneSupport::getImage (knobGroup, keys[0]), 101);
            knob.setTopLeftPosition (topLeft);
            knob.setHintText (hint);
            knob.setTooltip (valueText);
            knob.setTooltipOffset (tip.x, tip.y);
            knob.setSliderStyle ((juce::Slider::SliderStyle) knobStyle);
            dressValue (knob, *engine, i, m, min, max, step);
            juce::String name;
            engine->getParameterName (name, 0, i, m);
            CPKFXPaneSupport::setKnobCaption (knob, name);
            shown = &knob;
        }
        else if (type == 2 || type == 3)
        {
            auto& slider = *sliders[(size_t) i];
            slider.setVisible (true);
            slider.setSliderImages (CPKFXPaneSupport::getImage (sliderGroup, keys[1]),
                                    CPKFXPaneSupport::getImage (sliderGroup, keys[0]), nullptr);
            slider.setTopLeftPosition (topLeft);
            slider.setHintText (hint);
            slider.setTooltip (valueText);
            slider.setTooltipOffset (tip.x, tip.y);
            slider.setSliderStyle (type == 2 ? juce::Slider::LinearHorizontal : juce::Slider::LinearVertical);
            dressValue (slider, *engine, i, m, min, max, step);
            shown = &slider;
        }
        else if (type == 1)
        {
            auto& button = *buttons[(size_t) i];
            button.setVisible (true);
            button.setButtonImage (CPKFXPaneSupport::getImage (buttonGroup, keys[0]), hasState ? 2 : 1);
            button.setTopLeftPosition (topLeft);
            button.setHintText (hint);
            button.setTooltip (valueText);
            button.setTooltipOffset (tip.x, tip.y);
            // A button with a state shows the parameter as its row, cut to a whole number, so 1.0
            // gives row 1; one without stays at row 0, which buttonClicked builds on.
            button.pictureRow = hasState ? (int) engine->getParameterValue (0, i, m) : 0;
            button.repaint();
            shown = &button;
        }
        if (shown != nullptr)
        {
            shown->setExplicitFocusOrder (order++);
            // The focus returns only to the same control, not to a slider that replaces a knob in
            // its slot. The grab follows setVisible because JUCE focuses only a showing component;
            // its cause is not the Tab key, so focusOfChildComponentChanged returns at once.
            if (shown == focused)
                shown->grabKeyboardFocus();
        }
    }
}

juce::Component* CPKFXEffectEditPane::getRightmostControl() const
{
    juce::Component* best = nullptr;
    // One index serves all three pools, which createControls fills to the same length. With
    // controls at x 40, 200 and 200 the third wins, because an equal x replaces the earlier
    // choice.
    for (size_t i = 0; i < knobs.size(); ++i)
        for (juce::Component* c : { (juce::Component*) knobs[i].get(), (juce::Component*) sliders[i].get(),
                                    (juce::Component*) buttons[i].get() })
            if (c->isVisible() && (best == nullptr || c->getX() >= best->getX()))
                best = c;
    return best;
}

void CPKFXEffectEditPane::paint (juce::Graphics& g) { CPKFXPaneSupport::paintKnobCaptions (g, *this); }

void CPKFXEffectEditPane::handleMessage (const juce::Message& m)
{
    if (CPKFXPaneSupport::resolve (m, *this) == CPKFXMessages::refresh)
        refreshControls();
}

void CPKFXEffectEditPane::sliderValueChanged (juce::Slider* slider)
{
    if (engine == nullptr)
        return;
    const int m = engine->getSelectedModule();
    for (int i = 0; i < poolSize; ++i)
    {
        if (slider != knobs[(size_t) i].get() && slider != sliders[(size_t) i].get())
            continue;
        // The slot number is the parameter index. The text is read after the write, so the tooltip
        // shows the value the engine now holds.
        engine->setParameterValue (0, i, slider->getValue(), m, true);
        juce::String text;
        engine->getParameterValueText (text, 0, i, m);
        slider->setTooltip (text);
        return;
    }
}

void CPKFXEffectEditPane::buttonClicked (juce::Button* clicked)
{
    if (engine == nullptr)
        return;
    const int m = engine->getSelectedModule();
    for (int i = 0; i < poolSize; ++i)
    {
        auto& button = *buttons[(size_t) i];
        if (&button != clicked)
            continue;
        // Row 0 writes 1.0 and any other row writes 0.0, so a button with a state toggles, while a
        // stateless one sends 1.0 on every click. The row is not changed here: the posted refresh
        // reads the new value back and sets it.
        engine->setParameterValue (0, i, button.pictureRow == 0 ? 1.0 : 0.0, m, true);
        juce::String text;
        engine->getParameterValueText (text, 0, i, m);
        button.setTooltip (text);
        post();
        return;
    }
}

void CPKFXEffectEditPane::selectedModuleChanged (CPKEffectManager*, int newModule, int)
{
    if (! isOwnRackModule (newModule))
        post();
}

void CPKFXEffectEditPane::modelChanged (CPKEffectManager*, int module, int)
{
    if (! isOwnRackModule (module))
        CPKFXPaneSupport::postUnlessCatalogShown (messenger, *this, CPKFXMessages::refresh);
}

void CPKFXEffectEditPane::focusOfChildComponentChanged (FocusChangeType cause)
{
    // JUCE calls this when a child gains the focus as well as when it loses it; only a Tab move
    // that left the pane goes on.
    if (cause != focusChangedByTabKey || hasKeyboardFocus (true))
        return;
    auto* window = CPKMainWindow::getCurrent();
    // The null test on the origin matters when no control shows: getRightmostControl then returns
    // null too, and the two would compare equal. A backward move keeps the target JUCE chose.
    if (window == nullptr || window->wasFocusMovedBackwards() || window->getFocusMoveOrigin() == nullptr
        || window->getFocusMoveOrigin() != getRightmostControl())
        return;
    // The pane must sit two levels below a CPKFXBodyPane; under any other parent the focus stays
    // where JUCE put it.
    auto* rack = getParentComponent();
    auto* body = rack != nullptr ? dynamic_cast<CPKFXBodyPane*> (rack->getParentComponent()) : nullptr;
    if (body == nullptr || body->getAmpCabiBodyPane() == nullptr)
        return;
    if (auto* first = body->getAmpCabiBodyPane()->getFirstFocusControl())
        first->grabKeyboardFocus();
}
