#include "common/panes/effect/CPKFXProgramLevelPane.h"

#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKGuiManager.h"
#include "common/gui/CPKPostedMessage.h"
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKImageManager.h"
#include "common/widgets/CPKTextButton.h"
#include "common/widgets/CPKWidgetClock.h"
#include "marlow_juce/common/CMBXResource.h"

namespace
{
juce::String localised (const char* key)
{
    auto* r = CMBXResource::instance();
    return r != nullptr ? r->getString (key) : juce::String();
}

// Whether a typed level starts with a number (a sign and a point alone are none).
bool startsWithNumber (const juce::String& text)
{
    const auto run = text.trimStart().initialSectionContainingOnly ("0123456789.-");
    return run.containsAnyOf ("0123456789");
}

// The level number: opens its editor on a single click (a drag changes the number instead), and
// hands a typed text to its listeners as typed, so that 5.25 reaches the engine as 52.5 and not
// snapped to the step. A text that is no number is dropped and the number shown again.
class LevelEditor : public CPKDragEditLabel
{
public:
    LevelEditor() : CPKDragEditLabel ("EditTextProgLevel", {}) {}

    void mouseDown (const juce::MouseEvent& e) override
    {
        dragged = false;
        CPKDragEditLabel::mouseDown (e);
    }
    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (e.mouseWasDraggedSinceMouseDown())
            dragged = true;
        CPKDragEditLabel::mouseDrag (e);
    }
    void mouseUp (const juce::MouseEvent&) override
    {
        if (! dragged && isEnabled())
            showEditor();
    }
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override
    {
        if (! startsWithNumber (editor.getText()))
        {
            hideEditor (true);
            CPKLabel::setText (getTextFromValue (getValue()), false);
            return;
        }
        hideEditor (false);
    }

private:
    bool dragged = false;
};
} // namespace

CPKFXProgramLevelPane::CPKFXProgramLevelPane()
    : juce::Component ("PKFXProgramLevelPane"), guiManager (CPKGuiManager::instance()), effectManager (CPKEffectManager::instance())
{
    levelEditor = std::make_unique<LevelEditor>();
    addAndMakeVisible (*levelEditor);
    levelEditor->setJustificationType (juce::Justification::centredLeft);
    levelEditor->setColour (juce::Label::textColourId, juce::Colour (0xFFE2E2E2));
    levelEditor->setColour (juce::Label::textWhenEditingColourId, juce::Colours::black);
    levelEditor->setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::white);
    levelEditor->addListener (this);

    auto makeButton = [this] (const char* name) {
        auto b = std::make_unique<CPKTextButton> (name, juce::String());
        addAndMakeVisible (*b);
        b->setButtonText ({});
        b->addListener (this);
        b->setColour (juce::TextButton::buttonColourId, juce::Colour (0xFFBBBBBB));
        b->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xFF444444));
        return b;
    };
    levelUpButton = makeButton ("ButtonProgLevelUp");
    levelDownButton = makeButton ("ButtonProgLevelDown");

    setupImagesAndHints();
    setSize (99, 21);
    // Made here, on the message thread, so that a post from another thread does not race to make it.
    juce::WeakReference<juce::MessageListener> warm (this);
    if (effectManager != nullptr)
        effectManager->addListener (this);
}

CPKFXProgramLevelPane::~CPKFXProgramLevelPane()
{
    if (effectManager != nullptr)
        effectManager->removeListener (this);
    levelEditor.reset();
    levelUpButton.reset();
    levelDownButton.reset();
}

void CPKFXProgramLevelPane::setupImagesAndHints()
{
    setOpaque (false);
    auto* images = CPKImageManager::instance();
    if (images != nullptr)
    {
        backgroundImage = images->getImage (0, "PaneBack_ProgramLevel");
        if (auto* up = images->getImage (29, "Button_ProgramLevelUp"))
            levelUpButton->setButtonImage (up, 1);
        if (auto* down = images->getImage (29, "Button_ProgramLevelDown"))
            levelDownButton->setButtonImage (down, 1);
    }
    if (auto* fonts = CPKFontManager::instance())
        levelEditor->setFont (fonts->getFont (22));
    levelEditor->setHintText (localised ("Hint_ProgramLevelEditor"));
    levelUpButton->setHintText (localised ("Hint_ProgramLevelUpButton"));
    levelDownButton->setHintText (localised ("Hint_ProgramLevelDownButton"));
    levelEditor->setTooltipOffset (0, 10);
    levelUpButton->setTooltipOffset (10, 12);
    levelDownButton->setTooltipOffset (10, 13);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);

    const auto base = CPKWidgetClock::get().dragHoverColour;
    levelEditor->setColour (juce::TextEditor::focusedOutlineColourId, base);
    levelUpButton->setFocusOutlineColour (base.withAlpha ((juce::uint8) 0));
    levelDownButton->setFocusOutlineColour (base.withAlpha ((juce::uint8) 0));
    levelUpButton->setHeldRepeat (500, 50, 20);
    levelDownButton->setHeldRepeat (500, 50, 20);
    levelEditor->setEditable (true, false, false);

    double step = 1.0;
    if (effectManager != nullptr)
    {
        step = effectManager->getParameterStepSize (levelKind, 0, -1);
        levelMin = effectManager->getParameterMin (levelKind, 0, -1, -1);
        levelMax = effectManager->getParameterMax (levelKind, 0, -1, -1);
    }
    // Setting the range rewrites the field's text with a notice while the field still holds its
    // first value, 0: heard as typed, it would set every program's level to 0 at start.
    levelEditor->removeListener (this);
    levelEditor->setRange (0.0, levelMax * 0.1, step * 0.1);
    levelEditor->addListener (this);
    refreshLevel();
}

void CPKFXProgramLevelPane::resized()
{
    const int h = getHeight();
    levelEditor->setBounds (51, h / 2 - 6, 26, 14);
    levelUpButton->setBounds (85, 6, 10, 10);
    levelDownButton->setBounds (77, h / 2 - 5, 10, 10);
    refreshLevel();
}

void CPKFXProgramLevelPane::paint (juce::Graphics& g)
{
    if (backgroundImage == nullptr)
        return;
    const int w = juce::jmin (getWidth(), backgroundImage->getWidth());
    const int h = juce::jmin (getHeight(), backgroundImage->getHeight());
    g.drawImage (*backgroundImage, 0, 0, w, h, 0, 0, w, h);
}

void CPKFXProgramLevelPane::refreshLevel()
{
    juce::String text;
    if (effectManager != nullptr)
        effectManager->getParameterValueText (text, levelKind, 0, -1);
    levelEditor->setText (text, false);
    levelEditor->setValue (CPKDragEditLabel::getValueFromText (levelEditor->getText()), false);
    levelEditor->juce::Label::setTooltip (text);
    levelUpButton->juce::TextButton::setTooltip (text);
    levelDownButton->juce::TextButton::setTooltip (text);
}

void CPKFXProgramLevelPane::setLevel (double engineValue)
{
    if (engineValue < levelMin)
        engineValue = levelMin;
    if (engineValue > levelMax)
        engineValue = levelMax;
    if (effectManager != nullptr)
        effectManager->setParameterValue (levelKind, 0, engineValue, -1, true);
    postRefresh();
}

void CPKFXProgramLevelPane::buttonClicked (juce::Button* button)
{
    if (effectManager == nullptr || (button != levelUpButton.get() && button != levelDownButton.get()))
        return;
    // A held button steps as often as the time held gives, however few repeats a busy program ran.
    const int steps = static_cast<CPKTextButton*> (button)->takeHeldSteps();
    if (steps == 0)
        return;
    const double now = effectManager->getParameterValue (levelKind, 0, -1);
    setLevel (button == levelUpButton.get() ? now + steps : now - steps);
}

void CPKFXProgramLevelPane::labelTextChanged (juce::Label* label)
{
    if (label != levelEditor.get())
        return;
    const auto text = label->getText();
    if (! startsWithNumber (text))
    {
        // Nothing typed that reads as a level: the engine's value is shown again, nothing is set.
        postRefresh();
        return;
    }
    setLevel (CPKDragEditLabel::getValueFromText (text) * 10.0);
}

void CPKFXProgramLevelPane::postRefresh()
{
    if (refreshPending.exchange (true, std::memory_order_acq_rel))
        return;
    postMessage (new CPKPostedMessage (refreshMessage));
}

void CPKFXProgramLevelPane::handleMessage (const juce::Message& m)
{
    if (CPKPostedMessage::idOf (m) != refreshMessage)
        return;
    // Cleared before the engine is read: a notice from now on posts again and is shown.
    refreshPending.store (false, std::memory_order_release);
    ++refreshCount;
    refreshLevel();
}
