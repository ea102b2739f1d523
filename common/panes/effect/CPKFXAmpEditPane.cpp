/*
 * Keeps a fixed pool of knobs and dresses them from the engine's description of the current amp
 * model. Values travel two ways: updateKnobs pulls everything from the engine without notifying,
 * and sliderValueChanged pushes a single turned knob back. Engine and knob-mode notices only post
 * a refresh message, which handleMessage turns into updateKnobs. A knob's index in the pool is
 * also its parameter number in the engine, so the order of the pool must not change.
 */
#include "common/panes/effect/CPKFXAmpEditPane.h"

#include "common/engine/CPKEffectManager.h"
#include "common/widgets/CPKKnob.h"

CPKFXAmpEditPane::CPKFXAmpEditPane()
    : juce::Component ("PKFXAmpEditPane"),
      guiManager (CPKGuiManager::instance()),
      engine (CPKEffectManager::instance()),
      messenger ([this] (const juce::Message& m) { handleMessage (m); })
{
    // The pool has to be filled before setSize below, which runs resized and through it the first
    // updateKnobs.
    createKnobs();
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    setSize (600, 80);
    if (engine != nullptr)
        engine->addListener (this);
    if (guiManager != nullptr)
        guiManager->addListener (this);
}

CPKFXAmpEditPane::~CPKFXAmpEditPane()
{
    // Both registrations end before the knobs go. A refresh that still arrived afterwards would
    // find an empty pool and return at the size check in updateKnobs.
    if (guiManager != nullptr)
        guiManager->removeListener (this);
    if (engine != nullptr)
        engine->removeListener (this);
    deleteKnobs();
}

void CPKFXAmpEditPane::createKnobs()
{
    // A second call would otherwise append seven more knobs, and updateKnobs would then refuse to
    // run because the pool size no longer matched.
    if (! knobs.empty())
        return;
    const auto focus = CPKFXPaneSupport::guiFocusColour (false);
    for (int i = 0; i < numKnobs; ++i)
    {
        auto knob = std::make_unique<CPKKnob> ("General Knob", nullptr, 0);
        addAndMakeVisible (*knob);
        // The knobs have no text box; the value text is given as the tooltip instead.
        knob->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        knob->setTextBoxIsEditable (false);
        knob->focusColour = focus;
        knob->addListener (this);
        knobs.push_back (std::move (knob));
    }
}

void CPKFXAmpEditPane::deleteKnobs()
{
    while (! knobs.empty())
        knobs.pop_back();
}

void CPKFXAmpEditPane::updateKnobs()
{
    if (engine == nullptr || knobs.size() != (size_t) numKnobs)
        return;
    int n = engine->getNumProgramParameters (0, ampModule, -1);
    // The engine may list more parameters than there are knobs. With 9, the excess is reported and
    // n drops to 7, since knobs[7] would lie past the end of the pool.
    if (n > numKnobs)
    {
        CPKFXPaneSupport::reportRowsPastPool ("PKFXAmpEditPane", n, numKnobs);
        n = numKnobs;
    }
    // The drag style is read on each update, so the refresh posted by knobModeChanged is enough to
    // apply a new mode to the dressed knobs.
    const int style = guiManager != nullptr ? guiManager->getKnobMode (true) : (int) juce::Slider::RotaryVerticalDrag;
    const auto focus = CPKFXPaneSupport::guiFocusColour (false);
    for (int i = 0; i < n; ++i)
    {
        const double min = engine->getParameterMin (0, i, ampModule, -1);
        const double max = engine->getParameterMax (0, i, ampModule, -1);
        const double step = engine->getParameterStepSize (0, i, ampModule);
        CPKControlPoint position, offset;
        engine->getControlPosition (position, i, ampModule, -1);
        engine->getControlTooltipOffset (offset, i, ampModule, -1);
        juce::StringArray keys;
        engine->getControlImageKeys (keys, i, ampModule, -1);
        auto& knob = *knobs[(size_t) i];
        knob.setKnobImage (CPKFXPaneSupport::getImage (27, keys[0]), 101);
        knob.setTopLeftPosition (CPKFXPaneSupport::toPoint (position));
        knob.setSliderStyle ((juce::Slider::SliderStyle) style);
        // The range goes in before the value because a slider limits its value to its current
        // range. Moving from a range of 0 to 10 to one of 0 to 100 with a value of 60, the
        // opposite order would leave the knob at 10.
        knob.setRange (min, max, step);
        // No notification is sent, so loading a value does not call sliderValueChanged and write
        // it back to the engine as an edit.
        knob.setValue (engine->getParameterValue (0, i, ampModule), juce::dontSendNotification);
        juce::String hint, valueText;
        engine->getControlHint (hint, i, ampModule, -1);
        engine->getParameterValueText (valueText, 0, i, ampModule);
        knob.setHintText (hint);
        knob.setTooltip (valueText);
        const auto tip = CPKFXPaneSupport::toPoint (offset);
        knob.setTooltipOffset (tip.x, tip.y);
        knob.setMouseDragSensitivity (150);
        knob.setDoubleClickReturnValue (true, engine->getParameterDefault (0, i, ampModule));
        knob.focusColour = focus;
        juce::String name;
        engine->getParameterName (name, 0, i, ampModule);
        CPKFXPaneSupport::setKnobCaption (knob, name);
    }
    // Clears captions left by a model with more parameters. With n = 5, knobs 5 and 6 get an empty
    // caption.
    for (int i = n; i < numKnobs; ++i)
        CPKFXPaneSupport::setKnobCaption (*knobs[(size_t) i], {});
}

void CPKFXAmpEditPane::paint (juce::Graphics& g) { CPKFXPaneSupport::paintKnobCaptions (g, *this); }

void CPKFXAmpEditPane::handleMessage (const juce::Message& m)
{
    if (CPKFXPaneSupport::resolve (m, *this) == CPKFXMessages::refresh)
        updateKnobs();
}

void CPKFXAmpEditPane::sliderValueChanged (juce::Slider* slider)
{
    if (engine == nullptr)
        return;
    for (size_t i = 0; i < knobs.size() && i < 10; ++i)
        if (knobs[i].get() == slider)
        {
            // The engine takes the value first, so the text read back for the tooltip describes
            // the new setting and not the one before the turn.
            engine->setParameterValue (0, (int) i, slider->getValue(), ampModule, true);
            juce::String text;
            engine->getParameterValueText (text, 0, (int) i, ampModule);
            knobs[i]->setTooltip (text);
            return;
        }
}

void CPKFXAmpEditPane::modelChanged (CPKEffectManager*, int module, int)
{
    // Changes of other modules' models are ignored, as every knob here belongs to the amp.
    if (module == ampModule)
        CPKFXPaneSupport::postUnlessCatalogShown (messenger, *this, CPKFXMessages::refresh);
}
