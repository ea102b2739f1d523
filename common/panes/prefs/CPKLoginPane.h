#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class CAccountValidator;
class CPKLabel;
class CPKTextButton;
class CPKTextEditor;

// The login window's content: user name and password, OK and Cancel, and links to the registration
// and password-reminder pages. OK asks the account validator, whose answer arrives later on the
// message thread: the window stays responsive meanwhile and closes only on a valid login.
class CPKLoginPane : public juce::Component,
                     public juce::TextEditor::Listener,
                     public juce::Button::Listener,
                     private juce::Timer
{
public:
    static constexpr int maxFieldLength = 32;
    // How long a login waits for the service before it is given up as timed out.
    static inline int answerTimeoutMs = 40000;

    // The validator to ask (the program's by default) and how a failure is shown (the program's
    // alert by default); tests put their own.
    static inline std::function<CAccountValidator*()> validatorSource;
    static inline std::function<void (const juce::String& title, const juce::String& message)> showAlert;

    CPKLoginPane();
    ~CPKLoginPane() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override { login(); }
    void textEditorEscapeKeyPressed (juce::TextEditor&) override { endRun(); }
    void buttonClicked (juce::Button* button) override;

    void login();
    int getLoginResult() const noexcept { return loginResult; }
    bool isWaitingForAnswer() const noexcept { return waiting; }
    // The alert texts (title, message) of a failed login: a refused account, no usable answer or a
    // time-out; empty for 202 and for any other status the service answered with.
    static std::pair<juce::String, juce::String> alertFor (int status, bool timedOut);

    CPKTextEditor& getUserNameField() const { return *userName; }
    CPKTextEditor& getPasswordField() const { return *password; }
    CPKTextButton& getOkButton() const { return *ok; }

private:
    void setupControls();
    void answered (int status, bool timedOut);
    void endRun();
    void timerCallback() override;
    void setWaiting (bool on);

    juce::Image background;
    int loginResult = 1;
    bool waiting = false;
    std::shared_ptr<int> pendingAttempt = std::make_shared<int> (0);

    std::unique_ptr<CPKTextEditor> password, userName;
    std::unique_ptr<juce::HyperlinkButton> registration;
    std::unique_ptr<CPKLabel> noAccount;
    std::unique_ptr<CPKTextButton> ok, cancel;
    std::unique_ptr<CPKLabel> userNameLabel, passwordLabel;
    std::unique_ptr<juce::HyperlinkButton> forgotPassword;
};

// Runs the login window modally; `urlToOpen`, when not empty, opens in the browser beside it.
// 0 when a login succeeded, 1 otherwise. The stored account is checked again in the background after.
int showLoginWindow (const juce::String& urlToOpen);
// The question before an online action without a valid login: registration, login or cancel.
// 1 logged in through it, 2 not, 0 closed without a button.
int askRegistrationThenLogin();
// Whether the stored account is valid; with askToLogIn, asks to register or log in first.
bool checkUserLoggedIn (bool askToLogIn);
