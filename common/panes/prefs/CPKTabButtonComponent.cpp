/*
 * Draws one tab and turns mouse and keyboard input into tabButtonClicked() calls on its listener.
 * Mouse events change mouseState, which picks the picture frame; the selected flag is set from
 * outside and adds a highlight behind the picture.
 */
#include "common/panes/prefs/CPKTabButtonComponent.h"

#include "common/panes/prefs/CPKPrefsHelpers.h"
#include "common/widgets/CPKLabel.h"

CPKTabButtonComponent::CPKTabButtonComponent() : juce::Component ("PKTabButtonComponent")
{
    // The caption must exist before setSize(), because resized() positions it.
    label = std::make_unique<CPKLabel> ("Label");
    addAndMakeVisible (*label);
    CPKPrefs::styleLabel (*label, 27, juce::Justification::centred, juce::Colours::white);
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    setWantsKeyboardFocus (true);
    setSize (60, 70);
    // Presses on the caption strip count as presses on the tab.
    label->addMouseListener (this, false);
}

// The label still exists here, as members are destroyed after this body.
CPKTabButtonComponent::~CPKTabButtonComponent() { label->removeMouseListener (this); }

void CPKTabButtonComponent::setMouseState (int state)
{
    mouseState = state;
    repaint();
}

void CPKTabButtonComponent::mouseEnter (const juce::MouseEvent&) { setMouseState (1); }
void CPKTabButtonComponent::mouseExit (const juce::MouseEvent&) { setMouseState (0); }
void CPKTabButtonComponent::mouseDown (const juce::MouseEvent&) { setMouseState (2); }

void CPKTabButtonComponent::mouseUp (const juce::MouseEvent&)
{
    setMouseState (0);
    if (listener != nullptr)
        listener->tabButtonClicked (this);
}

void CPKTabButtonComponent::focusGained (FocusChangeType cause)
{
    // Moving with the Tab key selects at once. Focus from a mouse press is left out, since
    // mouseUp() reports that click.
    if (cause == focusChangedByTabKey && listener != nullptr)
        listener->tabButtonClicked (this);
}

// In a 69 pixel tab the caption starts at y 39.
void CPKTabButtonComponent::resized() { label->setBounds (0, getHeight() - 30, getWidth(), 30); }

void CPKTabButtonComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    auto layer = [&] (juce::uint32 fill, juce::uint32 edges) {
        g.fillAll (juce::Colour (fill));
        g.setColour (juce::Colour (edges));
        g.fillRect (0, 0, 1, h);
        g.fillRect (w - 1, 0, 1, h);
    };
    // The layers are translucent and add up when a selected tab is pressed.
    if (selected)
        layer (0x1FFFFFFFu, 0x5FFFFFFFu);
    if (mouseState == 2)
        layer (0x0FFFFFFFu, 0x1FFFFFFFu);
    if (image != nullptr && image->isValid())
    {
        // A 96 pixel wide picture has frames of 32; pressed state 2 reads from x 64, and an 80
        // pixel tab draws it at 40 - 16 = 24.
        const int fw = image->getWidth() / 3;
        // Images are drawn with the current colour's opacity, which layer() may have left very
        // low.
        g.setOpacity (1.0f);
        g.drawImage (*image, w / 2 - fw / 2, 6, fw, image->getHeight(), mouseState * fw, 0, fw, image->getHeight());
    }
}
