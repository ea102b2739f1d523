#include "common/gui/CPKMainWindow.h"

#include "common/gui/CPKMainPane.h"

CPKMainWindow::CPKMainWindow()
    : juce::DocumentWindow ("Plektra", juce::Colours::black, juce::DocumentWindow::allButtons)
{
    // There is no window manager under Xvfb; JUCE's own title bar looks the same everywhere.
    setUsingNativeTitleBar (false);
    setContentOwned (new CPKMainPane(), true);
    setResizable (true, false);
}

CPKMainWindow::~CPKMainWindow() = default;

void CPKMainWindow::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}
