#include "common/gui/CPKMainWindow.h"

#include "common/gui/CPKMainPane.h"
#include "common/app/CPKPreferences.h"
#include "common/gui/CPKKeyPressAdapter.h"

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

bool CPKMainWindow::keyPressed (const juce::KeyPress& key)
{
    // The main window passes no originating component: Escape here is the main window's own.
    if (passKeyToShortcuts (key, nullptr))
        return true;
    return juce::DocumentWindow::keyPressed (key);
}

void CPKMainWindow::saveWindowBounds()
{
    if (auto* prefs = CPKPreferences::instance())
    {
        // JUCE's own state text on Linux adds the frame sizes; the stored form is exactly
        // "[fs] x y width height", which is what readers of this key parse.
        const auto b = getBounds();
        prefs->setStringValue ("Window", "Settings", "PosAndSize",
                               juce::String (isFullScreen() ? "fs " : "") + juce::String (b.getX()) + " " + juce::String (b.getY())
                                   + " " + juce::String (b.getWidth()) + " " + juce::String (b.getHeight()));
    }
}
