/*
 * Carries a rack's refresh from notice to screen. A program notice is posted through the
 * messenger, handleMessage() marks the picture stale and asks for a repaint, and paint() then
 * fetches the new one from the subclass. The buttons don't wait for paint(): the message updates
 * them directly. The constructor makes no buttons, so createButtons() must run before getButton()
 * is used.
 */
#include "common/panes/effect/CPKFXRackPane.h"

#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKGuiManager.h"
#include "common/widgets/CPKImageManager.h"
#include "common/widgets/CPKTextButton.h"

CPKFXRackPane::CPKFXRackPane (const char* componentName)
    : juce::Component (componentName),
      guiManager (CPKGuiManager::instance()),
      engine (CPKEffectManager::instance()),
      imageManager (CPKImageManager::instance()),
      messenger ([this] (const juce::Message& m) { handleMessage (m); })
{
}

CPKFXRackPane::~CPKFXRackPane() { deleteButtons(); }

void CPKFXRackPane::createButtons (const FocusRow* rows, int count)
{
    setOpaque (true);
    // A second call keeps the existing row, so button i stays the one made from rows[i].
    if (buttons.empty())
        for (int i = 0; i < count; ++i)
            buttons.push_back (CPKFXPaneSupport::makeRackButton (*this, *this, rows[i].order, rows[i].repeats));
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

void CPKFXRackPane::deleteButtons()
{
    while (! buttons.empty())
        buttons.pop_back();
}

void CPKFXRackPane::paint (juce::Graphics& g)
{
    // Without an engine the flag stays set and lookUpBackground() is not called.
    if (backgroundStale && engine != nullptr)
    {
        backgroundStale = false;
        background = lookUpBackground();
    }
    if (background != nullptr)
        g.drawImage (*background, 0, 0, background->getWidth(), background->getHeight(), 0, 0, background->getWidth(),
                     background->getHeight());
    else
        g.fillAll (juce::Colours::black); // opaque: something must cover the pane
}

void CPKFXRackPane::handleMessage (const juce::Message& m)
{
    switch (CPKFXPaneSupport::resolve (m, *this))
    {
        case CPKFXMessages::fullRefresh:
            backgroundStale = true;
            repaint();
            updateButtons();
            break;
        case CPKFXMessages::refresh:
            updateButtons();
            break;
        default:
            break;
    }
}
