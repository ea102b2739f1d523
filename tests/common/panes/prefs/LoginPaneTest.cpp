/*
 * Puts the login window and the account page against a scripted validator, so that a test decides
 * when a check is answered and with which status. SetUp points the static hooks of CPKLoginPane at
 * the validator and at an alert recorder, and TearDown clears them. The window tests type, call
 * login(), feed an answer or let the wait run out, and pump messages before they look at the
 * window again. The account page tests change the validator's name and status and compare what the
 * page shows.
 */
#include "tests/common/panes/prefs/PrefsFixture.h"

#include "common/panes/prefs/CPKLoginPane.h"
#include "common/panes/prefs/CPKPreferencesPlektraNetPane.h"
#include "common/widgets/CPKModalBasePane.h"
#include "common/widgets/CPKTextButton.h"
#include "common/widgets/CPKTextEditor.h"
#include "common/widgets/CPKLookAndFeel.h"
#include "tests/common/widgets/TextContrastAudit.h"

#include <chrono>

namespace
{
struct LoginPaneTest : PrefsFixture
{
    // SetUp's hook hands out this member's address, so the hook must be cleared before the fixture
    // goes.
    ScriptedValidator validator;
    // Title and message of the boxes asked for, in order, recorded instead of shown.
    std::vector<std::pair<juce::String, juce::String>> alerts;

    void SetUp() override
    {
        PrefsFixture::SetUp();
        CPKLoginPane::validatorSource = [this] { return &validator; };
        CPKLoginPane::showAlert = [this] (const juce::String& t, const juce::String& m) { alerts.emplace_back (t, m); };
    }
    // The hooks are static and outlive a test. Left in place, they would refer to a destroyed
    // fixture, and the lambda in runLoginWindow to the locals of a finished test body.
    void TearDown() override
    {
        CPKLoginPane::validatorSource = nullptr;
        CPKLoginPane::showAlert = nullptr;
        // The time-out test shortens this wait to 80 ms; without the reset, later tests could run
        // into the short limit.
        CPKLoginPane::answerTimeoutMs = 40000;
        CPKPreferencesPlektraNetPane::runLoginWindow = nullptr;
        PrefsFixture::TearDown();
    }
    static juce::String text (const char* key) { return CMBXResource::instance()->getString (key); }

    // A login window that is modal but does not run its own loop: the test pumps messages.
    struct OpenWindow
    {
        // Must stay declared before window: members are initialised in declaration order, and
        // window is built from this pointer.
        CPKLoginPane* pane = new CPKLoginPane();
        CPKModalNativeWindow window { pane, "Login", {}, false };
        OpenWindow() { window.enterModalState (false); }
    };
    // Both editors are filled with their change message on. The OK button may be read once the
    // pump has delivered those messages, so a test that calls setText itself has to pump too.
    static void type (CPKLoginPane& pane, const juce::String& user, const juce::String& password)
    {
        pane.getUserNameField().setText (user, true);
        pane.getPasswordField().setText (password, true);
        pump (10);   // the editors announce a change asynchronously
    }
};
} // namespace

TEST_F (LoginPaneTest, OkNeedsBothFieldsAndFieldsHoldAtMost32Characters)
{
    CPKLoginPane pane;
    EXPECT_FALSE (pane.getOkButton().isEnabled());
    type (pane, "someone", "");
    EXPECT_FALSE (pane.getOkButton().isEnabled());
    type (pane, "someone", "secret");
    EXPECT_TRUE (pane.getOkButton().isEnabled());
    pane.getUserNameField().setText ({}, true);
    pump (10);
    EXPECT_FALSE (pane.getOkButton().isEnabled());
    // The direct call goes round the disabled button, so login() has to check the fields itself.
    pane.login();   // nothing to check with an empty field
    EXPECT_EQ (validator.validateCalls, 0);

    for (auto* field : { &pane.getUserNameField(), &pane.getPasswordField() })
    {
        field->setText ({});
        // insertTextAtCaret passes the editor's input filter, as typing does: 40 characters go in
        // and 32 stay.
        field->insertTextAtCaret (juce::String::repeatedString ("x", 40));
        EXPECT_EQ (field->getText().length(), 32);
    }
    EXPECT_EQ (pane.getPasswordField().getPasswordCharacter(), (juce::juce_wchar) '*');
}

TEST_F (LoginPaneTest, AValidAnswerClosesTheWindowWithoutHoldingTheMessageThread)
{
    OpenWindow w;
    type (*w.pane, "someone", "secret");
    const auto start = std::chrono::steady_clock::now();
    w.pane->login();
    const auto held = std::chrono::steady_clock::now() - start;
    // A login() that waited for the answer would sit here until the time-out, since the answer is
    // given further down; 50 ms leaves room for a slow machine.
    EXPECT_LT (std::chrono::duration_cast<std::chrono::milliseconds> (held).count(), 50);
    EXPECT_EQ (validator.validateCalls, 1);
    EXPECT_TRUE (w.pane->isWaitingForAnswer());
    EXPECT_FALSE (w.pane->getOkButton().isEnabled());   // one check at a time
    EXPECT_TRUE (w.window.isCurrentlyModal());
    validator.answer (CAccountValidator::statusValid);
    pump();
    EXPECT_FALSE (w.window.isCurrentlyModal());
    // Result 0 stands for a login that went through; the refusal and time-out tests expect 1.
    EXPECT_EQ (w.pane->getLoginResult(), 0);
    EXPECT_TRUE (alerts.empty());
}

TEST_F (LoginPaneTest, RefusalsAndMissingAnswersGetAnAlertOtherAnswersNoneAndTheWindowStays)
{
    struct Case
    {
        int status;
        juce::String title, message; // empty: no box
    };
    const Case cases[] = {
        { 401, text ("AlertDialogWindow_CannotLogin_Title"), text ("AlertDialogWindow_CannotLogin_Message") },
        { 403, text ("AlertDialogWindow_PlektraNETConnectionProblem_Title"), text ("AlertDialogWindow_PlektraNETConnectionProblem_Message") },
        // The service did answer: nothing is shown.
        { 500, {}, {} },
        { 400, {}, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.status);
        // The list belongs to the fixture, not to the case: without this, 403 would find the box
        // of 401 as well and count two.
        alerts.clear();
        OpenWindow w;
        type (*w.pane, "someone", "wrong");
        w.pane->login();
        validator.answer (c.status);
        pump();
        // The text streamed after the check is evaluated on failure alone, when the list has a
        // front entry.
        if (c.title.isEmpty())
            EXPECT_TRUE (alerts.empty()) << alerts.front().first;
        else
        {
            // ASSERT, because the next lines index the first entry.
            ASSERT_EQ (alerts.size(), 1u);
            EXPECT_EQ (alerts[0].first, c.title);
            EXPECT_EQ (alerts[0].second, c.message);
        }
        // Whatever the status, the user can try again: the window is still modal, the name is kept
        // and OK is enabled once more.
        EXPECT_TRUE (w.window.isCurrentlyModal());
        EXPECT_EQ (w.pane->getLoginResult(), 1);
        EXPECT_EQ (w.pane->getUserNameField().getText(), "someone");
        EXPECT_TRUE (w.pane->getOkButton().isEnabled());
    }
}

TEST_F (LoginPaneTest, ASilentServiceEndsByTimeOutAndALateAnswerIsDropped)
{
    CPKLoginPane::answerTimeoutMs = 80;
    OpenWindow w;
    type (*w.pane, "someone", "secret");
    w.pane->login();
    // 300 ms of messages outlast the 80 ms limit by a wide margin.
    pump (300);
    ASSERT_EQ (alerts.size(), 1u);
    EXPECT_EQ (alerts[0].second, text ("AlertDialogWindow_PlektraNETTimedOut_Message"));
    EXPECT_FALSE (w.pane->isWaitingForAnswer());
    // The wait is already over, so even a valid status may neither close the window nor turn the
    // result from 1 into 0.
    validator.answer (CAccountValidator::statusValid);
    pump();
    EXPECT_TRUE (w.window.isCurrentlyModal());
    EXPECT_EQ (w.pane->getLoginResult(), 1);
}

TEST_F (LoginPaneTest, AccountPageFollowsTheValidatorFromItsWorker)
{
    CPKPreferencesPlektraNetPane pane;
    EXPECT_FALSE (pane.showsLoggedIn());
    EXPECT_TRUE (pane.child ("LabelClickLogIn")->isVisible());

    validator.name = "someone";
    validator.status = CAccountValidator::statusValid;
    validator.notifyFromWorker();
    EXPECT_FALSE (pane.showsLoggedIn());   // the worker only posts
    pump();
    EXPECT_TRUE (pane.showsLoggedIn());
    EXPECT_EQ (pane.getShownUserName(), "someone");

    // The name is still "someone" here, so it is the status alone that logs the page out.
    validator.status = CAccountValidator::statusNoReply;
    validator.notifyFromWorker();
    pump();
    EXPECT_FALSE (pane.showsLoggedIn());

    // Valid, but without a name: shown as logged out.
    validator.name = {};
    validator.status = CAccountValidator::statusValid;
    validator.notifyFromWorker();
    pump();
    EXPECT_FALSE (pane.showsLoggedIn());
}

TEST_F (LoginPaneTest, LoginButtonOpensTheLoginWindowAndRefreshesAfterASuccess)
{
    CPKPreferencesPlektraNetPane pane;
    int runs = 0;
    // Takes the place of the modal window and logs in by changing the validator directly. It sends
    // no notification, so the page has to read the validator again once the run returns 0.
    CPKPreferencesPlektraNetPane::runLoginWindow = [&] (const juce::String& url) {
        ++runs;
        EXPECT_TRUE (url.isEmpty());
        validator.name = "someone";
        validator.status = CAccountValidator::statusValid;
        return 0;
    };
    click (pane.child ("ButtonLogin"));
    pump();
    EXPECT_EQ (runs, 1);
    EXPECT_TRUE (pane.showsLoggedIn());
}

// Every text of the login window reads at 4.5 : 1 or more on what lies under it, empty and filled in.
TEST_F (LoginPaneTest, EveryTextReadsOnItsGround)
{
    // Declared outside the inner block so that the window is destroyed while its look still
    // exists.
    CPKLookAndFeel look (CMBXResource::instance());
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    {
        OpenWindow open;
        open.pane->sendLookAndFeelChange();
        for (bool filled : { false, true })
        {
            if (filled)
                type (*open.pane, "guitarist", "secret");
            const auto audit = drawntext::auditTexts (*open.pane);
            // Guards the next check: an audit that found no texts would have nothing below the
            // limit either, and would pass.
            EXPECT_GT (audit.all.size(), 2u);
            EXPECT_TRUE (audit.below.empty()) << (filled ? "filled in" : "empty") << ":\n" << audit.report();
        }
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
