/*
 * Types into the account page's two fields, clicks apply and compares what the account validator
 * then stores with a digest worked out apart from the page. The fixture fetches the validator
 * after the debug-tab setup and releases it before the base teardown, so each test works on one
 * shared account object. Preferences are the second witness: some tests read the XML document
 * behind them to see how the record is kept. One test races two reader threads against apply, and
 * the last runs itself again in a child process with a real keyring.
 */
#include "tests/common/panes/debugtabs/DebugTabFixture.h"

#include "common/debug/CPKDebugUserInfoPane.h"
#include "common/online/CPKAccountRecord.h"
#include "common/online/CPKAccountValidator.h"
#include "tests/support/KeyringSession.h"

#include <atomic>
#include <thread>

namespace
{
struct UserInfoTab : DebugTabs
{
    // Borrowed from the singleton, so it is valid only between SetUp and TearDown and is not
    // deleted here.
    CPKAccountValidator* account = nullptr;

    void SetUp() override
    {
        DebugTabs::SetUp();
        account = CPKAccountValidator::getInstance();
    }
    void TearDown() override
    {
        CPKAccountValidator::releaseInstance();
        DebugTabs::TearDown();
    }
    // Replaces the whole text. TextEditor posts its change message instead of calling listeners at
    // once, so without the pump the apply button would still show the state from before the edit.
    static void type (juce::TextEditor& editor, const juce::String& text)
    {
        editor.setText (text, true);
        pump();
    }
    juce::String storedDigest() const { return account->getStoredPassword(); }
    juce::String storedName() const { return account->getUserName(); }
};

// sha1sum over the password's UTF-8 bytes: the digest as an outside tool computes it.
juce::String sha1sumOf (const juce::String& password)
{
    // The password goes in on standard input. sha1sum prints the digest, a space and then the
    // input's name, so cutting at the first space leaves the 40 hex digits. A failed run is
    // recorded by EXPECT and the function still returns whatever text came out.
    std::string out;
    const int rc = plektra::test::runProgram ({ "sha1sum" }, &out, password.toStdString());
    EXPECT_EQ (rc, 0) << "sha1sum is missing (scripts/deps.sh installs coreutils)";
    return juce::String (out).upToFirstOccurrenceOf (" ", false, false);
}
} // namespace

TEST_F (UserInfoTab, TheFieldsStartEmptyAndApplyNeedsBothFilled)
{
    CPKDebugUserInfoPane page;
    EXPECT_EQ (page.getName(), "DebugUserInfoPane");
    // Each row is compared with the child at the same index in the array below, so the two lists
    // have to stay in the same order.
    const TabRow rows[] = {
        { "TextEditorUserName", "", 96, 32, 150, 24 }, { "LabelUserName", "User name", 8, 32, 80, 24 },
        { "LabelPassword", "Password", 8, 64, 80, 24 }, { "TextEditorPassword", "", 96, 64, 150, 24 },
        { "TextButtonApply", "apply", 184, 96, 56, 24 },
    };
    juce::Component* children[] = { page.getUserNameEditor(), page.getUserNameLabel(), page.getPasswordLabel(),
                                    page.getPasswordEditor(), page.getApplyButton() };
    for (int i = 0; i < 5; ++i)
        expectRow (children[i], rows[i], i);
    expectDebugLabel (*page.getUserNameLabel(), 15.0f, false);
    EXPECT_EQ (page.getPasswordEditor()->getPasswordCharacter(), (juce::juce_wchar) '*');
    pump();
    // Walks the fill states in turn: both empty is off, name alone is off, both filled is on, and
    // clearing the name again is off. The last step shows that the button follows later edits too,
    // not just the first fill.
    EXPECT_FALSE (page.getApplyButton()->isEnabled());
    type (*page.getUserNameEditor(), "player");
    EXPECT_FALSE (page.getApplyButton()->isEnabled());
    type (*page.getPasswordEditor(), "pw");
    EXPECT_TRUE (page.getApplyButton()->isEnabled());
    type (*page.getUserNameEditor(), "");
    EXPECT_FALSE (page.getApplyButton()->isEnabled());
    // A page that painted nothing would pass the checks above, so the picture has to hold more
    // than 100 drawn pixels.
    EXPECT_GT (inkedPixels (shoot (page, "userinfo")), 100);
}

TEST_F (UserInfoTab, ApplyStoresTheNameAsTypedAndTheDigestOfTheTypedPassword)
{
    CPKDebugUserInfoPane page;
    // The literal is split after \xa9 because the c of "cret" is itself a hex digit and would be
    // read as part of the escape. The accented letter takes two bytes in UTF-8, so a digest taken
    // over any other encoding would differ from sha1sum's.
    const juce::String password = juce::CharPointer_UTF8 ("s\xc3\xa9" "cret 1");
    type (*page.getUserNameEditor(), "player ");
    type (*page.getPasswordEditor(), password);
    page.getApplyButton()->triggerClick();
    pump();
    EXPECT_EQ (storedName(), "player ") << "nothing is trimmed";
    EXPECT_EQ (storedDigest(), sha1sumOf (password));
    // Once applied there is nothing left to store, so the button goes off until a field changes
    // again; the edit below turns it back on.
    EXPECT_FALSE (page.getApplyButton()->isEnabled());
    // The preferences keep the digest only in protected form.
    EXPECT_FALSE (CPKPreferences::instance()->getDocument()->toString().contains (storedDigest()));
    type (*page.getPasswordEditor(), password + "x");
    EXPECT_TRUE (page.getApplyButton()->isEnabled());
}

TEST_F (UserInfoTab, ChangingOnlyTheNameKeepsTheStoredDigest)
{
    const auto digest = CPKAccountRecord::digestOfPassword ("guitar");
    // Stored directly through the validator, so that the page finds an existing account when it is
    // built.
    ASSERT_TRUE (account->storeAccountRecord ("old name", digest));
    // A second, stale section with another group: apply leaves exactly one record.
    auto* stale = new juce::XmlElement ("UserInfo");
    // Same tag as the real section but without a Settings child, so code that takes the first or
    // last match blindly would be noticed.
    stale->createNewChildElement ("Other")->setAttribute ("X", "1");
    // The document takes ownership of the element, which is why the plain new has no matching
    // delete.
    CPKPreferences::instance()->getDocument()->addChildElement (stale);

    CPKDebugUserInfoPane page;
    pump();
    EXPECT_EQ (page.getUserNameEditor()->getText(), "old name");
    // The field holds the 40-character digest and not the 6 letters of "guitar", since the
    // password itself is not kept.
    EXPECT_EQ (page.getPasswordEditor()->getText().length(), 40);
    EXPECT_TRUE (page.getApplyButton()->isEnabled()) << "both stored values filled the fields";

    // Only the name is edited, so the password field still holds the digest when apply runs.
    // Hashing that text again would store another 40-character value and lock the account to a
    // password nobody typed.
    type (*page.getUserNameEditor(), "new name");
    page.getApplyButton()->triggerClick();
    pump();
    EXPECT_EQ (storedName(), "new name");
    EXPECT_EQ (storedDigest(), digest) << "the account's digest, not the digest of the digest";

    auto* root = CPKPreferences::instance()->getDocument();
    int sections = 0;
    // Every remaining section must hold exactly one group, Settings, with two attributes. The
    // count after the loop then shows that a single section is left, so the stale one with its
    // Other group is gone.
    for (auto* e : root->getChildWithTagNameIterator ("UserInfo"))
    {
        ++sections;
        EXPECT_EQ (e->getNumChildElements(), 1);
        // An ASSERT, because the next line dereferences the same child.
        ASSERT_NE (e->getChildByName ("Settings"), nullptr);
        EXPECT_EQ (e->getChildByName ("Settings")->getNumAttributes(), 2);
    }
    EXPECT_EQ (sections, 1);
    // The record stands last among the root's children after apply.
    EXPECT_TRUE (root->getChildElement (root->getNumChildElements() - 1)->hasTagName ("UserInfo"));
}

TEST_F (UserInfoTab, RequestThreadsReadWholeAccountsWhileApplyRuns)
{
    CPKDebugUserInfoPane page;
    std::atomic<bool> stop { false };
    std::atomic<int> torn { 0 }, reads { 0 };
    // Both threads run this same loop, which takes the name and then the digest in two calls. A
    // read counts as torn when a name is there but its digest is not 40 characters long; reads
    // with an empty name are not judged.
    auto reader = [&] {
        while (! stop.load())
        {
            // What a request thread does when it builds an authenticated request.
            const auto name = account->getUserName();
            const auto digest = account->getStoredPassword();
            ++reads;
            if (name.isNotEmpty() && digest.length() != 40)
                ++torn;
        }
    };
    std::thread a (reader), b (reader);
    // Each round changes both fields before the click, so apply has a new record to write while
    // the readers run. The rounds count from 0 to 39, which is why the final digest is that of
    // "pw39".
    for (int k = 0; k < 40; ++k)
    {
        type (*page.getUserNameEditor(), "player" + juce::String (k));
        type (*page.getPasswordEditor(), "pw" + juce::String (k));
        page.getApplyButton()->triggerClick();
        pump();
    }
    // The readers loop until this is set, so it has to come before the joins; the joins in turn
    // come before the counters they refer to go out of scope.
    stop = true;
    a.join();
    b.join();
    // Without at least one read, a torn count of zero would prove nothing.
    EXPECT_GT (reads.load(), 0);
    EXPECT_EQ (torn.load(), 0);
    EXPECT_EQ (storedDigest(), CPKAccountRecord::digestOfPassword ("pw39"));
}


// Under a real Secret Service: the test starts itself again inside a private D-Bus session with a
// fresh gnome-keyring, applies an account and asks secret-tool for the item.
TEST_F (UserInfoTab, UnderAKeyringTheAppliedDigestIsASecretItem)
{
    for (const char* tool : { "dbus-run-session", "gnome-keyring-daemon", "secret-tool" })
        ASSERT_TRUE (plektra::test::hasProgram (tool)) << tool << " is missing (scripts/deps.sh installs it)";
    // The parent takes this branch: it starts the program again for this one test, judges the
    // outcome and returns. The child skips the branch and runs the part below.
    if (! plektra::test::isKeyringChild ("PLEKTRA_USERINFO_KEYRING_CHILD"))
    {
        const auto run = plektra::test::runSelfInKeyringSession ("PLEKTRA_USERINFO_KEYRING_CHILD",
                                                                 "UserInfoTab.UnderAKeyringTheAppliedDigestIsASecretItem");
        EXPECT_EQ (run.exitCode, 0) << run.output;
        // A filter that matches no test also ends with exit code 0, so the output must say that
        // one test really passed.
        EXPECT_NE (run.output.find ("[  PASSED  ] 1 test"), std::string::npos) << run.output;
        return;
    }

    ASSERT_EQ (plektra::test::startUnlockedKeyring(), 0);
    // The secret service has to answer before apply stores anything, or the digest could not end
    // up there as an item.
    ASSERT_TRUE (plektra::test::waitUntil ([] { return plektra::platform::ProtectedStorage::secretServiceAvailable(); }, 20));

    CPKDebugUserInfoPane page;
    type (*page.getUserNameEditor(), "guitarist");
    type (*page.getPasswordEditor(), "open sesame");
    page.getApplyButton()->triggerClick();
    pump();
    const auto digest = sha1sumOf ("open sesame");
    ASSERT_EQ (storedDigest(), digest);

    // The preference value is Base64 text. Decoded, it is a reference: the prefix checked below
    // followed by the id under which secret-tool finds the item.
    const auto stored = CPKPreferences::instance()->getStringValue ("UserInfo", "Settings", "Password", {});
    juce::MemoryOutputStream blob;
    ASSERT_TRUE (juce::Base64::convertFromBase64 (blob, stored));
    const auto reference = blob.toString();
    // An ASSERT, since the id is cut out after this prefix and would be empty without it.
    ASSERT_TRUE (reference.startsWith ("PKPS1:ss:")) << reference;
    std::string found;
    ASSERT_EQ (plektra::test::runProgram ({ "secret-tool", "lookup", "id", reference.fromFirstOccurrenceOf ("PKPS1:ss:", false, false).toStdString() }, &found), 0);
    // trim drops any line end around the printed secret before the comparison.
    EXPECT_EQ (juce::String (found).trim(), digest);
}
