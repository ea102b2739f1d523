#include "common/gui/CPKSplashScreen.h"

CPKSplashScreen::CPKSplashScreen() { setOpaque (true); }

CPKSplashScreen::~CPKSplashScreen() = default;

void CPKSplashScreen::show (const juce::String& newTitle, const juce::Image& newPicture)
{
    title = newTitle;
    picture = newPicture;
    const int w = picture.isValid() ? picture.getWidth() : 480;
    const int h = picture.isValid() ? picture.getHeight() : 300;
    setSize (w, h);
    addToDesktop (juce::ComponentPeer::windowHasDropShadow);
    centreWithSize (w, h);
    setVisible (true);
    toFront (false);
}

void CPKSplashScreen::showMessage (const juce::String& text)
{
    message = text;
    repaint();
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
        mm->runDispatchLoopUntil (1);
}

void CPKSplashScreen::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff202226));
    if (picture.isValid())
        g.drawImageAt (picture, 0, 0);
    g.setColour (juce::Colours::white);
    g.setFont (18.0f);
    g.drawText (title, getLocalBounds().removeFromTop (40).reduced (12, 0), juce::Justification::centredLeft);
    g.setFont (14.0f);
    g.drawText (message, getLocalBounds().removeFromBottom (32).reduced (12, 0), juce::Justification::centredLeft);
}

void CPKSplashScreen::mouseDown (const juce::MouseEvent&) { setVisible (false); }
