#include "app/CPKApp.h"

#include "common/gui/CPKMainWindow.h"
#include "platform/Termination.h"

CPKApp::CPKApp() = default;
CPKApp::~CPKApp() = default;

const juce::String CPKApp::getApplicationName() { return "Plektra"; }
const juce::String CPKApp::getApplicationVersion() { return "1.52.4"; }
bool CPKApp::moreThanOneInstanceAllowed() { return false; }

// A later start hands its command line over; the running program ignores it on purpose.
void CPKApp::anotherInstanceStarted (const juce::String&) {}

void CPKApp::initialise (const juce::String&)
{
    initialised = true;
    createMainWindow();
    // Signals only raise a flag; quitting happens here on the message thread.
    startTimer (100);
}

void CPKApp::shutdown()
{
    // JUCE calls shutdown also when a second start ends before initialise; there is nothing to undo.
    if (! initialised)
        return;
    stopTimer();
    deleteMainWindow();
}

void CPKApp::systemRequestedQuit() { quit(); }

juce::Component* CPKApp::getMainPane() const
{
    if (auto* w = dynamic_cast<CPKMainWindow*> (mainWindow.get()))
        return w->getContentComponent();
    return nullptr;
}

void CPKApp::createMainWindow()
{
    auto window = std::make_unique<CPKMainWindow>();
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr
                          ? juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea
                          : juce::Rectangle<int> (0, 0, 1280, 1024);
    // Centre on the monitor; a window taller than the screen keeps its title bar on screen.
    const int x = (area.getWidth() - window->getWidth()) / 2;
    const int y = std::max (0, (area.getHeight() - window->getHeight()) / 2);
    window->setBounds (x, y, window->getWidth(), window->getHeight());
    window->setVisible (true);
    mainWindow = std::move (window);
}

void CPKApp::deleteMainWindow() { mainWindow.reset(); }

void CPKApp::timerCallback()
{
    if (plektra::platform::terminationRequested())
    {
        stopTimer();
        systemRequestedQuit();
    }
}
