#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The start-up window: the splash picture, a title and the message of the current start-up step.
class CPKSplashScreen : public juce::Component
{
public:
    CPKSplashScreen();
    ~CPKSplashScreen() override;

    // [message] Shows the window centred; a null picture gives a plain background.
    void show (const juce::String& title, const juce::Image& picture);
    // [message] Shows the text at once and lets pending messages run so it reaches the screen.
    void showMessage (const juce::String& text);

    juce::String getMessage() const { return message; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    juce::Font versionFont, messageFont;
    juce::String title, message;
    juce::Image picture;
};
