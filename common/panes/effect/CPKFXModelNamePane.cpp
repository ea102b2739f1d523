/*
 * Keeps a text label equal to the engine's model name for one module and turns a press into a
 * request for a catalog. Engine notices only post a message; handleMessage resolves it on the
 * message thread, and updateModelLabel then asks the engine for the current name. A derived class
 * joins and leaves through startListening and stopListening, and leaving clears the engine
 * pointer, so that later updates do nothing.
 */
#include "common/panes/effect/CPKFXModelNamePane.h"

#include "common/engine/CPKEffectManager.h"
#include "common/panes/shell/CPKMainPane.h"
#include "common/widgets/CPKLabel.h"

CPKFXModelNamePane::CPKFXModelNamePane (const Setup& s)
    : juce::Component (s.componentName),
      engine (CPKEffectManager::instance()),
      messenger ([this] (const juce::Message& m) { handleMessage (m); }),
      setup (s)
{
    label = std::make_unique<CPKLabel> ("LabelModel", juce::String (s.placeholder));
    addAndMakeVisible (*label);
    label->setFont (CPKFXPaneSupport::arialFont (13.6f, true));
    label->setJustificationType (juce::Justification::centredLeft);
    label->setEditable (false, false, false);
    label->setColour (juce::Label::textColourId, juce::Colour (textColour));
    // A press on the text lands on the label, not on the strip; without this it would not reach
    // mouseDown below.
    label->addMouseListener (this, false);
    if (s.noKeyboardFocus)
    {
        setWantsKeyboardFocus (false);
        setMouseClickGrabsKeyboardFocus (false);
        label->setWantsKeyboardFocus (false);
        label->setMouseClickGrabsKeyboardFocus (false);
    }
    // Runs resized(), which uses the label, so the label must exist by now.
    setSize (136, 24);
}

void CPKFXModelNamePane::startListening()
{
    if (engine != nullptr)
        engine->addListener (this);
}

CPKFXModelNamePane::~CPKFXModelNamePane()
{
    stopListening();
    label.reset();
}

void CPKFXModelNamePane::stopListening()
{
    if (engine != nullptr)
        engine->removeListener (this);
    // The destructor calls this method again; the null pointer makes the second call do nothing.
    engine = nullptr;
}

juce::Label& CPKFXModelNamePane::getLabel() const noexcept { return *label; }

void CPKFXModelNamePane::updateModelLabel()
{
    if (engine == nullptr || label == nullptr)
        return;
    juce::String name;
    engine->getModelName (name, setup.module, -1, false);
    label->setText (name.toUpperCase(), false);
}

void CPKFXModelNamePane::resized()
{
    label->setBounds (8, 0, juce::roundToInt ((float) getWidth() * setup.labelWidthFactor), getHeight());
    if (setup.textOnResize)
        updateModelLabel();
}

void CPKFXModelNamePane::paint (juce::Graphics&)
{
    if (setup.textOnPaint)
        updateModelLabel();
}

void CPKFXModelNamePane::mouseDown (const juce::MouseEvent&)
{
    if (auto* main = CPKFXPaneSupport::findMainPane (*this))
        main->showCatalogPane (getCatalogIndex());
}

void CPKFXModelNamePane::handleMessage (const juce::Message& m)
{
    if (CPKFXPaneSupport::resolve (m, *this) == CPKFXMessages::refresh)
        updateModelLabel();
}

void CPKFXModelNamePane::modelChanged (CPKEffectManager*, int module, int)
{
    if (followsModelOf (module))
        CPKFXPaneSupport::postUnlessCatalogShown (messenger, *this, CPKFXMessages::refresh);
}
