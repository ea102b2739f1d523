#include "common/panes/prefs/CPKLoginPane.h"

#include "common/app/CPKTextHelpers.h"
#include "common/online/CPKAccountValidator.h"
#include "common/panes/prefs/CPKPrefsHelpers.h"
#include "common/widgets/CPKLabel.h"
#include "common/widgets/CPKModalBasePane.h"
#include "common/widgets/CPKTextButton.h"
#include "common/widgets/CPKTextEditor.h"
#include "common/widgets/CPKWidgetClock.h"
#include "platform/Processes.h"

namespace
{
CAccountValidator* currentValidator()
{
    if (CPKLoginPane::validatorSource)
        return CPKLoginPane::validatorSource();
    return CPKAccountValidator::instance();
}

void alert (const juce::String& title, const juce::String& message)
{
    if (CPKLoginPane::showAlert)
        CPKLoginPane::showAlert (title, message);
    else
        juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::WarningIcon, title, message, CPKPrefs::text ("Common_Action_OK"));
}
} // namespace

CPKLoginPane::CPKLoginPane() : juce::Component ("PKLoginPane")
{
    const int w = 290;
    auto field = [this] (std::unique_ptr<CPKTextEditor>& m, const char* name, int focusOrder) {
        m = std::make_unique<CPKTextEditor> (name, (juce::juce_wchar) 0);
        m->setComponentID (name);
        addAndMakeVisible (*m);
        m->setExplicitFocusOrder (focusOrder);
    };
    field (password, "EditorPassword", 2);
    field (userName, "EditorUserName", 1);
    registration = std::make_unique<CPKPrefs::Link> ("Create your own account", "URL_PlektraOnline_UserRegistrationPage");
    addAndMakeVisible (*registration);
    noAccount = std::make_unique<CPKLabel> ("LabelDontHaveAccount");
    addAndMakeVisible (*noAccount);
    auto button = [this] (std::unique_ptr<CPKTextButton>& m, const char* id, int focusOrder) {
        m = std::make_unique<CPKTextButton> (juce::String(), juce::String());
        m->setComponentID (id);
        addAndMakeVisible (*m);
        m->setExplicitFocusOrder (focusOrder);
    };
    button (ok, "ButtonOK", 4);
    button (cancel, "ButtonCancel", 3);
    userNameLabel = std::make_unique<CPKLabel> ("LabelUserName");
    addAndMakeVisible (*userNameLabel);
    passwordLabel = std::make_unique<CPKLabel> ("LabelPassword");
    addAndMakeVisible (*passwordLabel);
    forgotPassword = std::make_unique<CPKPrefs::Link> ("Create your own account", "URL_PlektraOnline_ForgotPassword");
    addAndMakeVisible (*forgotPassword);
    setupControls();
    setSize (w, 240);
}

CPKLoginPane::~CPKLoginPane()
{
    // An answer still on its way finds no pane.
    *pendingAttempt = -1;
}

void CPKLoginPane::setupControls()
{
    using CPKPrefs::text;
    background = CPKPrefs::image ("PaneBack_Preferences");
    const auto f = CPKPrefs::font (30);
    const auto white = juce::Colours::white;
    CPKPrefs::styleLabel (*noAccount, 30, juce::Justification::centredLeft, white);
    CPKPrefs::styleLabel (*userNameLabel, 30, juce::Justification::centredRight, white);
    CPKPrefs::styleLabel (*passwordLabel, 30, juce::Justification::centredRight, white);
    noAccount->setText (text ("Preferences_PlektraNET_DontHavePlektraAccount"), false);
    userNameLabel->setText (text ("Preferences_PlektraNET_UserName") + " : ", false);
    passwordLabel->setText (text ("Preferences_PlektraNET_Password") + " : ", false);
    registration->setButtonText (text ("Common_Action_UserRegistration"));
    registration->setFont (f, false, juce::Justification::centredLeft);
    forgotPassword->setButtonText (text ("Preferences_PlektraNET_ForgotYourPasswordLink"));
    forgotPassword->setFont (f, false, juce::Justification::centredRight);
    const auto accent = CPKWidgetClock::get().dragHoverColour;
    for (auto* e : { userName.get(), password.get() })
    {
        e->setMultiLine (false);
        e->setPopupMenuEnabled (false);
        e->setCaretVisible (true);
        e->setReturnKeyStartsNewLine (false);
        e->setReadOnly (false);
        e->setFont (f);
        e->setInputRestrictions (maxFieldLength);
        e->setColour (juce::TextEditor::focusedOutlineColourId, accent.withAlpha (1.0f));
        e->setColour (juce::TextEditor::highlightColourId, accent.withAlpha (0.7f));
        e->addListener (this);
    }
    password->setPasswordCharacter ((juce::juce_wchar) '*');
    for (auto* b : { ok.get(), cancel.get() })
    {
        b->setFont (f);
        b->setColour (juce::TextButton::buttonColourId, juce::Colour (0xFFE2E2E2u));
        b->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xFF444444u));
        b->setColour (juce::TextButton::textColourOffId, white);
        b->setWantsKeyboardFocus (false);
        b->setTextOffset (0, 1);
        b->addListener (this);
    }
    ok->setButtonText (text ("Common_Action_OK"));
    cancel->setButtonText (text ("Common_Action_Cancel"));
    ok->setEnabled (false);
}

void CPKLoginPane::resized()
{
    const int w = getWidth();
    password->setBounds (w - 156, 61, 136, 24);
    userName->setBounds (w - 156, 24, 136, 24);
    registration->setBounds (16, 197, 224, 28);
    noAccount->setBounds (16, 179, 376, 24);
    ok->setBounds (w - 103, 125, 85, 26);
    cancel->setBounds (w - 194, 125, 85, 26);
    userNameLabel->setBounds (w - 324, 29, 160, 16);
    passwordLabel->setBounds (w - 324, 66, 160, 16);
    forgotPassword->setBounds (26, 96, 244, 16);
}

void CPKLoginPane::paint (juce::Graphics& g)
{
    if (background.isValid())
        g.drawImage (background, getLocalBounds().toFloat());
    CPKPrefs::paintSeparator (g, getWidth(), 0.9, 165, 3);
}

void CPKLoginPane::textEditorTextChanged (juce::TextEditor&)
{
    ok->setEnabled (! waiting && userName->getText().isNotEmpty() && password->getText().isNotEmpty());
}

void CPKLoginPane::buttonClicked (juce::Button* button)
{
    if (button == ok.get())
        login();
    else if (button == cancel.get())
        endRun();
}

void CPKLoginPane::setWaiting (bool on)
{
    waiting = on;
    userName->setReadOnly (on);
    password->setReadOnly (on);
    textEditorTextChanged (*userName);
}

void CPKLoginPane::login()
{
    if (waiting || userName->getText().isEmpty() || password->getText().isEmpty())
        return;
    auto* validator = currentValidator();
    if (validator == nullptr)
    {
        answered (CAccountValidator::statusNoReply, false);
        return;
    }
    const int attempt = ++*pendingAttempt;
    setWaiting (true);
    startTimer (answerTimeoutMs);
    // The answer is posted to the message thread; the loop keeps running (and painting) until then.
    validator->validate (userName->getText(), password->getText(), [this, attempt, pending = pendingAttempt] (int status) {
        if (*pending != attempt)
            return;
        answered (status, false);
    });
}

void CPKLoginPane::timerCallback()
{
    stopTimer();
    if (! waiting)
        return;
    ++*pendingAttempt;   // a late answer is dropped
    answered (0, true);
}

std::pair<juce::String, juce::String> CPKLoginPane::alertFor (int status, bool timedOut)
{
    using CPKPrefs::text;
    if (timedOut)
        return { text ("AlertDialogWindow_PlektraNETConnectionProblem_Title"), text ("AlertDialogWindow_PlektraNETTimedOut_Message") };
    if (status == CAccountValidator::statusValid)
        return {};
    if (status == CAccountValidator::statusUnauthorised)
        return { text ("AlertDialogWindow_CannotLogin_Title"), text ("AlertDialogWindow_CannotLogin_Message") };
    if (status == CAccountValidator::statusNoReply)
        return { text ("AlertDialogWindow_PlektraNETConnectionProblem_Title"), text ("AlertDialogWindow_PlektraNETConnectionProblem_Message") };
    // The service did answer, with a status of its own (400, 500...): no box, the window stays.
    return {};
}

void CPKLoginPane::answered (int status, bool timedOut)
{
    stopTimer();
    setWaiting (false);
    if (! timedOut && status == CAccountValidator::statusValid)
    {
        loginResult = 0;
        if (auto* top = getTopLevelComponent(); top != nullptr && top->isCurrentlyModal())
            top->exitModalState (0);
        return;
    }
    loginResult = 1;
    const auto [title, message] = alertFor (status, timedOut);
    if (title.isNotEmpty() || message.isNotEmpty())
        alert (title, message);
}

void CPKLoginPane::endRun()
{
    ++*pendingAttempt;
    stopTimer();
    if (auto* top = getTopLevelComponent(); top != nullptr && top->isCurrentlyModal())
        top->exitModalState (0);
}

int showLoginWindow (const juce::String& urlToOpen)
{
    auto* pane = new CPKLoginPane();
    if (urlToOpen.isNotEmpty())
        plektra::platform::processes::openUrl (urlToOpen);
    // Runs until OK succeeds, Cancel, Escape or the close button.
    auto window = std::make_unique<CPKModalNativeWindow> (pane, CPKPrefs::text ("Login_Window_Title"), juce::String());
    const int result = pane->getLoginResult();
    if (auto* validator = currentValidator())
        validator->revalidate();
    window.reset();
    return result;
}

int askRegistrationThenLogin()
{
    juce::AlertWindow window (replaceLineBreakMarkers (CPKPrefs::text ("AlertDialogWindow_RequireUserRegistrationThenLogin_Title")),
                              replaceLineBreakMarkers (CPKPrefs::text ("AlertDialogWindow_RequireUserRegistrationThenLogin_Message")),
                              juce::MessageBoxIconType::WarningIcon);
    window.addButton (CPKPrefs::text ("Common_Action_UserRegistration").removeCharacters ("."), 1);
    window.addButton (CPKPrefs::text ("Common_Action_Login"), 2, juce::KeyPress (juce::KeyPress::returnKey));
    window.addButton (CPKPrefs::text ("Common_Action_Cancel"), 3, juce::KeyPress (juce::KeyPress::escapeKey));
    const int result = window.runModalLoop();
    window.setVisible (false);
    // Registration opens its page beside the login window; the browser gets only well-formed addresses.
    if (result == 1 || result == 2)
        return showLoginWindow (result == 1 ? CPKPrefs::text ("URL_PlektraOnline_UserRegistrationPage") : juce::String()) == 0 ? 1 : 2;
    if (result == 3)
        return 2;
    return 0;
}

bool checkUserLoggedIn (bool askToLogIn)
{
    if (auto* v = CPKAccountValidator::instance(); v != nullptr && v->isValid())
        return true;
    if (! askToLogIn)
        return false;
    return askRegistrationThenLogin() == 1;
}
