/*
 * Maps one unit's parameters onto three parallel lists of controls, where the list index is the
 * engine's parameter number. The constructor fills the lists and then sets the size, which leads
 * through resized() to updateParameterRows() for the places and first values. A slider move goes
 * through sliderValueChanged() to the engine and comes back through the same update. Without an
 * engine these steps do nothing and the pane stays blank.
 */
#include "common/debug/CPKDebugParameterPane.h"

#include "common/engine/CPKEffectManager.h"

namespace
{
// The name doubles as the label's text, so a value label shows its parameter's name until
// updateParameterRows() puts the value there.
std::unique_ptr<juce::Label> makeRowLabel (juce::Component& parent, const juce::String& name)
{
    auto label = std::make_unique<juce::Label> (name, name);
    parent.addAndMakeVisible (*label);
    label->setFont (juce::Font (14.0f, juce::Font::plain));
    label->setJustificationType (juce::Justification::centredLeft);
    label->setEditable (false, false, false);
    label->setColour (juce::TextEditor::textColourId, juce::Colour (0xFF000000));
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    return label;
}
} // namespace

CPKDebugParameterPane::CPKDebugParameterPane (int k, int m, const juce::String& componentName) : kind (k), module (m)
{
    setName (componentName);
    // The rows must exist before setSize(), whose resized() call gives them bounds and values.
    createParameterRows();
    setSize (600, 400);
}

CPKDebugParameterPane::~CPKDebugParameterPane() { deleteParameterRows(); }

void CPKDebugParameterPane::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xFFFFFFFF)); }

void CPKDebugParameterPane::resized() { updateParameterRows(); }

int CPKDebugParameterPane::currentCount() const
{
    auto* engine = CPKEffectManager::instance();
    return engine != nullptr ? engine->getNumParameters (kind, module, -1) : 0;
}

void CPKDebugParameterPane::createParameterRows()
{
    auto* engine = CPKEffectManager::instance();
    // A second call with rows in place adds nothing, which keeps one control per parameter in each
    // list.
    if (engine == nullptr || ! sliders.empty() || ! nameLabels.empty() || ! valueLabels.empty())
        return;
    const int n = engine->getNumParameters (kind, module, -1);
    for (int i = 0; i < n; ++i)
    {
        juce::String name;
        engine->getParameterName (name, kind, i, module);
        auto slider = std::make_unique<juce::Slider> (name);
        addAndMakeVisible (*slider);
        slider->setRange (engine->getParameterMin (kind, i, module, -1), engine->getParameterMax (kind, i, module, -1),
                          engine->getParameterStepSize (kind, i, module));
        slider->setSliderStyle (juce::Slider::LinearHorizontal);
        slider->setTextBoxStyle (juce::Slider::TextBoxRight, false, 80, 30);
        slider->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        slider->setColour (juce::Slider::thumbColourId, juce::Colour (0xFFBBBBBB));
        slider->addListener (this);
        sliders.push_back (std::move (slider));
        nameLabels.push_back (makeRowLabel (*this, name));
        valueLabels.push_back (makeRowLabel (*this, name));
    }
}

void CPKDebugParameterPane::updateParameterRows()
{
    auto* engine = CPKEffectManager::instance();
    if (engine == nullptr)
        return;
    const int n = currentCount();
    // Runs over the rows made, not the current count: with 12 rows and a count of 9, rows 9 to 11
    // keep their old values but are still placed. Row 3 sits at y 15 + 15 * 3 = 60.
    for (size_t i = 0; i < sliders.size(); ++i)
        if (auto* s = sliders[i].get())
        {
            const int row = (int) i;
            // No notification is sent, or a value just read from the engine would be written back
            // to it through sliderValueChanged().
            if (row < n)
                s->setValue (engine->getParameterValue (kind, row, module), juce::dontSendNotification);
            s->setBounds (125, 15 + 15 * row, 230, 16);
        }
    for (size_t i = 0; i < nameLabels.size(); ++i)
        if (auto* l = nameLabels[i].get())
            l->setBounds (15, 15 + 15 * (int) i, 120, 15);
    for (size_t i = 0; i < valueLabels.size(); ++i)
        if (auto* l = valueLabels[i].get())
        {
            const int row = (int) i;
            if (row < n)
            {
                juce::String text;
                engine->getParameterValueText (text, kind, row, module);
                l->setText (text, juce::sendNotification);
            }
            l->setBounds (355, 15 + 15 * row, 80, 15);
        }
}

void CPKDebugParameterPane::sliderValueChanged (juce::Slider* slider)
{
    auto* engine = CPKEffectManager::instance();
    if (engine == nullptr)
        return;
    // Rounds the slider's double to float precision before it reaches the engine: 0.1 goes out as
    // about 0.1000000015.
    const double value = (double) (float) slider->getValue();
    const int n = currentCount();
    for (size_t i = 0; i < sliders.size(); ++i)
        if (sliders[i].get() == slider && i < valueLabels.size() && valueLabels[i] != nullptr && (int) i < n)
        {
            engine->setParameterValue (kind, (int) i, value, module, true);
            // Reading all rows again shows what the engine holds after the write, for this slider
            // and for parameters that changed along with it.
            updateParameterRows();
        }
}

void CPKDebugParameterPane::deleteParameterRows()
{
    // Last row first; each control leaves its list before it is deleted.
    auto empty = [] (auto& list) {
        while (! list.empty())
        {
            auto last = std::move (list.back());
            list.pop_back();
        }
    };
    empty (sliders);
    empty (nameLabels);
    empty (valueLabels);
}
