#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The application object: owner of the top-level windows and the one holder of a reference on each
// application-wide singleton between start-up and shutdown.
class CPKApp : public juce::JUCEApplication, private juce::Timer
{
public:
    CPKApp();
    ~CPKApp() override;

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    juce::Component* getMainWindow() const { return mainWindow.get(); }
    bool hasMainWindow() const { return mainWindow != nullptr; }
    juce::Component* getMainPane() const;
    void createMainWindow();
    void deleteMainWindow();

    static CPKApp* get() { return dynamic_cast<CPKApp*> (juce::JUCEApplicationBase::getInstance()); }

private:
    void timerCallback() override;

    std::unique_ptr<juce::DocumentWindow> mainWindow;
    bool initialised = false;
};
