/*
 * Shows the start-up window and keeps its message current while start-up work holds the message
 * thread. The show method sizes the window from the picture and puts it on the desktop;
 * showMessage then swaps the text, marks the window for repainting and runs the message loop
 * briefly, so that paint gets its turn.
 */
#include "common/gui/CPKSplashScreen.h"

#include "common/library/CPKVersion.h"
#include "common/widgets/CPKFontManager.h"
#include "marlow_juce/common/CMBXResource.h"

namespace
{
juce::Font managedFont (int kind, float height)
{
    // The font manager decides the size from `kind`; `height` counts only in the fallback.
    if (auto* fonts = CPKFontManager::instance())
        return fonts->getFont (kind);
    return juce::Font ("Arial", height, juce::Font::bold);
}
} // namespace

CPKSplashScreen::CPKSplashScreen() : versionFont (managedFont (10, 17.0f)), messageFont (managedFont (11, 14.0f))
{
    if (auto* resources = CMBXResource::instance())
        message = resources->getString ("StartUpMessage_StartingPlektra");
    // Holds because paint begins by filling the whole area with a colour of full alpha.
    setOpaque (true);
}

CPKSplashScreen::~CPKSplashScreen() = default;

void CPKSplashScreen::show (const juce::String& newTitle, const juce::Image& newPicture)
{
    title = newTitle;
    picture = newPicture;
    const int w = picture.isValid() ? picture.getWidth() : 600;
    const int h = picture.isValid() ? picture.getHeight() : 400;
    setSize (w, h);
    addToDesktop (juce::ComponentPeer::windowHasDropShadow);
    centreWithSize (w, h);
    setVisible (true);
    toFront (false);
}

void CPKSplashScreen::showMessage (const juce::String& text)
{
    message = text;
    // This only marks the window as needing a repaint. The short loop below delivers it, and other
    // waiting messages with it, a click that hides the window included.
    repaint();
    // Start-up goes on on this thread: let the repaint reach the screen first.
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
        mm->runDispatchLoopUntil (1);
}

void CPKSplashScreen::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff202226));
    if (picture.isValid())
        g.drawImageAt (picture, 0, 0);
    else
    {
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (40.0f, juce::Font::bold));
        g.drawText ("Plektra", 0, 120, getWidth(), 60,
                    juce::Justification::centred);
    }
    g.setColour (juce::Colours::white.withAlpha (0.75f));
    g.setFont (versionFont);
    // Both text boxes are centred whatever the width: at 600 wide they run from x = 90 to 510.
    // Their heights on the window are fixed, so a picture less than 270 high cuts into the second.
    g.drawText (getVersionText (false), getWidth() / 2 - 210, 224, 420, 24, juce::Justification::centredRight, true);
    g.drawText (getBuildText(), getWidth() / 2 - 210, 246, 420, 24, juce::Justification::centredRight, true);
    g.setColour (juce::Colours::white.withAlpha (0.7f));
    g.setFont (messageFont);
    g.drawText (message, 25, getHeight() - 40, 420, 24, juce::Justification::centredLeft, true);
}

void CPKSplashScreen::mouseDown (const juce::MouseEvent&) { setVisible (false); }
