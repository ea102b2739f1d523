#pragma once

#include "common/online/CPKAccountValidator.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CPKLabel;
class CPKTextButton;

// The online-account page: whether the user is logged in and as whom, the Login button and the
// registration link. It keeps nothing itself; the account validator tells it of every change.
class CPKPreferencesPlektraNetPane : public juce::Component,
                                     public juce::MessageListener,
                                     public CAccountValidatorListener,
                                     public juce::Button::Listener
{
public:
    static constexpr int accountRefreshMessageId = 0x1233215;

    CPKPreferencesPlektraNetPane();
    ~CPKPreferencesPlektraNetPane() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void handleMessage (const juce::Message& message) override;
    // [any] Called on the validator's worker: only posts the refresh.
    void accountValidationChanged (CAccountValidator*) override;
    void buttonClicked (juce::Button* button) override;
    void updateFromAccount();

    bool showsLoggedIn() const;
    juce::String getShownUserName() const;
    juce::Component* child (const juce::String& name) const { return findChildWithID (name); }

    // The login window to run (the program's by default; tests put their own).
    static inline std::function<int (const juce::String&)> runLoginWindow;

private:
    bool isLoggedIn() const;
    void postRefresh();

    CAccountValidator* validator = nullptr;
    juce::Image checkMark, frame, logo;
    std::unique_ptr<CPKLabel> clickLogIn;
    std::unique_ptr<CPKTextButton> login;
    std::unique_ptr<juce::HyperlinkButton> registration;
    std::unique_ptr<CPKLabel> userName, heading, dontHave, userNameCaption;
};
