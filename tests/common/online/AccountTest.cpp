// The account record in the preferences and the validator's logins and background checks, against
// the HTTPS stand-in, which decides the account's validity by recomputing the WSSE digest itself.

#include "common/online/CPKAccountRecord.h"
#include "common/online/CPKAccountValidator.h"
#include "tests/common/online/OnlineTestSupport.h"
#include "tests/support/KeyringSession.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace onlinetest;

namespace
{
// How long a login may hold the message thread. Sanitizer builds run everything several times
// slower (starting the worker thread alone takes tens of milliseconds under ThreadSanitizer): there
// the check is for races, and the limit only catches a call that waits for the exchange.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr double heldLimitMs = 400.0;
#else
constexpr double heldLimitMs = 50.0;
#endif

// SHA-1 of "1", the digest of the test account's password.
const char* const password = "1";
const char* const digest = "356a192b7913b04c54574d18c28d46e6395428ab";

plektra::platform::ProtectedStorage storageIn (const char* stem)
{
    return plektra::platform::ProtectedStorage (juce::File ((plektra::test::freshDir (stem) / "key").string()));
}

juce::String passwordAttribute()
{
    return prefs().getStringValue ("UserInfo", "Settings", "Password", {});
}

int countUserInfo()
{
    int n = 0;
    for (auto* child : prefs().getDocument()->getChildIterator())
        n += child->hasTagName ("UserInfo") ? 1 : 0;
    return n;
}

struct Heard : CAccountValidatorListener
{
    std::atomic<int> calls { 0 };
    void accountValidationChanged (CAccountValidator*) override { ++calls; }
};

class Account : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (server().isRunning());
        // This thread is the message thread: answers posted before the first pump are kept.
        juce::MessageManager::getInstance();
        useServer();
        server().setScript (R"({"account": {"user": " guitarist", "digest": "356a192b7913b04c54574d18c28d46e6395428ab"}})");
        server().clearLog();
        prefs().removeSectionElements ("UserInfo");
    }
    void TearDown() override { prefs().removeSectionElements ("UserInfo"); }

    // Runs a login on this (the message) thread and returns its status; also measures how long the
    // call held the thread.
    int login (CPKAccountValidator& v, const juce::String& user, const juce::String& pw)
    {
        std::optional<int> result;
        const auto started = std::chrono::steady_clock::now();
        v.validate (user, pw, [&] (int status) { result = status; });
        heldMs = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - started).count();
        EXPECT_TRUE (pumpUntil ([&] { return result.has_value(); }, 60));
        return result.value_or (-1);
    }
    double heldMs = 0;
};
} // namespace

TEST (CPKAccountRecord, DigestIsStoredProtectedAndReadBack)
{
    const auto storage = storageIn ("record-key");
    useServer(); // the preferences document exists from here on
    auto& p = prefs();
    p.removeSectionElements ("UserInfo");
    EXPECT_TRUE (CPKAccountRecord::readUserName (p).isEmpty());
    EXPECT_TRUE (CPKAccountRecord::readDigest (p, storage).isEmpty());

    EXPECT_EQ (CPKAccountRecord::digestOfPassword ("1"), digest);
    EXPECT_EQ (CPKAccountRecord::digestOfPassword (juce::String::fromUTF8 ("\xc3\xa9")), "bf15be717ac1b080b4f1c456692825891ff5073d") << "SHA-1 of the UTF-8 bytes";

    ASSERT_TRUE (CPKAccountRecord::store (p, "  spaced name ", digest, storage));
    EXPECT_EQ (CPKAccountRecord::readUserName (p), "  spaced name ");
    const auto stored = passwordAttribute();
    EXPECT_FALSE (stored.containsIgnoreCase (digest));
    juce::MemoryOutputStream decoded;
    EXPECT_TRUE (juce::Base64::convertFromBase64 (decoded, stored)) << "the stored form is standard Base64";
    EXPECT_EQ (CPKAccountRecord::readDigest (p, storage), digest);
    EXPECT_FALSE (p.getDocument()->toString().containsIgnoreCase (digest));

    // Another key cannot read it; a damaged value reads as no digest.
    EXPECT_TRUE (CPKAccountRecord::readDigest (p, storageIn ("other-key")).isEmpty());
    p.setStringValue ("UserInfo", "Settings", "Password", stored.dropLastCharacters (6) + "AAAA==");
    EXPECT_TRUE (CPKAccountRecord::readDigest (p, storage).isEmpty());

    // A clear legacy digest is read as it stands and protected on request.
    p.setStringValue ("UserInfo", "Settings", "Password", digest);
    EXPECT_EQ (CPKAccountRecord::readDigest (p, storage), digest);
    CPKAccountRecord::protectClearDigest (p, storage);
    EXPECT_FALSE (passwordAttribute().containsIgnoreCase (digest));
    EXPECT_EQ (CPKAccountRecord::readDigest (p, storage), digest);

    // Hand-edited duplicates all go.
    p.getDocument()->createNewChildElement ("UserInfo")->createNewChildElement ("Settings")->setAttribute ("UserName", "x");
    EXPECT_EQ (countUserInfo(), 2);
    ASSERT_TRUE (CPKAccountRecord::store (p, "new", digest, storage));
    EXPECT_EQ (countUserInfo(), 1);
    CPKAccountRecord::remove (p, storage);
    EXPECT_EQ (countUserInfo(), 0);
}

TEST_F (Account, ALoginStoresOnlyAnAcceptedAccountAndNeverHoldsTheMessageThread)
{
    CPKAccountValidator validator (storageIn ("validator-key"));
    EXPECT_FALSE (validator.isValid());
    EXPECT_EQ (validator.getStatus(), 401);

    EXPECT_EQ (login (validator, " guitarist", password), 202);
    EXPECT_LT (heldMs, heldLimitMs);
    EXPECT_TRUE (validator.isValid());
    EXPECT_EQ (validator.getUserName(), " guitarist");
    EXPECT_EQ (validator.getStoredPassword(), digest);
    EXPECT_FALSE (passwordAttribute().containsIgnoreCase (digest));
    EXPECT_FALSE (passwordAttribute().contains (password + juce::String ("\"")));

    struct Attempt
    {
        const char* name;
        juce::String user, pw;
        std::string endpoint;
        int status;
        bool sent;
    };
    const Attempt attempts[] = {
        { "wrong password", " guitarist", "2", {}, 401, true },
        { "unknown user", "someone", password, {}, 401, true },
        { "no server", " guitarist", "2", "https://localhost:" + std::to_string (closedPort()), 403, false },
        { "empty name", "", password, {}, 401, false },
        { "empty password", " guitarist", "", {}, 401, false },
        { "line break in name", "guitarist\r\nX-Other: 1", password, {}, 401, false },
        { "control character in name", juce::String ("gui") + juce::String::charToString (7) + "tarist", password, {}, 401, false },
    };
    for (const auto& a : attempts)
    {
        SCOPED_TRACE (a.name);
        useServer (a.endpoint);
        server().clearLog();
        EXPECT_EQ (login (validator, a.user, a.pw), a.status);
        EXPECT_LT (heldMs, heldLimitMs);
        EXPECT_EQ (server().requests().size() > 0, a.sent);
        // The accepted account stays.
        EXPECT_EQ (validator.getUserName(), " guitarist");
        EXPECT_EQ (validator.getStoredPassword(), digest);
        EXPECT_TRUE (validator.isValid());
    }
}

TEST_F (Account, ALoginToASilentServerEndsByItsTimeOut)
{
    useServer ({}, 1000);
    server().setScript (R"({"routes": {"/api/v1_0_0_0/user/index.aspx": {"hang": true}}})");
    CPKAccountValidator validator (storageIn ("silent-key"));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ (login (validator, "guitarist", password), 403);
    EXPECT_LT (heldMs, heldLimitMs);
    EXPECT_LT (std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count(), 10.0);
    EXPECT_TRUE (validator.getUserName().isEmpty());
}

TEST_F (Account, BackgroundChecksTellListenersAndKeepTheRecord)
{
    const auto storage = storageIn ("revalidate-key");
    CPKAccountValidator validator (storage);
    Heard heard;
    validator.addListener (&heard);

    // Nothing stored: 401 at once, no request, nobody told.
    validator.revalidate();
    EXPECT_EQ (validator.getStatus(), 401);
    EXPECT_EQ (heard.calls.load(), 0);

    // A clear legacy digest is checked and protected.
    prefs().setStringValue ("UserInfo", "Settings", "UserName", " guitarist");
    prefs().setStringValue ("UserInfo", "Settings", "Password", digest);
    validator.revalidate();
    EXPECT_FALSE (passwordAttribute().containsIgnoreCase (digest));
    ASSERT_TRUE (plektra::test::waitUntil ([&] { return heard.calls.load() == 1; }, 30));
    EXPECT_EQ (validator.getStatus(), 202);
    ASSERT_EQ (server().requests().size(), 1);
    EXPECT_TRUE ((bool) server().requests()[0].getProperty ("wsse", {}).getProperty ("valid", false));

    // The service down: listeners hear 403, the account stays for the next start.
    useServer ("https://localhost:" + std::to_string (closedPort()));
    validator.revalidate();
    ASSERT_TRUE (plektra::test::waitUntil ([&] { return heard.calls.load() == 2; }, 30));
    EXPECT_EQ (validator.getStatus(), 403);
    EXPECT_FALSE (validator.isValid());
    EXPECT_EQ (validator.getUserName(), " guitarist");
    EXPECT_EQ (validator.getStoredPassword(), digest);
    validator.removeListener (&heard);
}


// The record under a real Secret Service: this test starts itself again inside a private D-Bus
// session with a fresh gnome-keyring, stores an account there, and asks secret-tool for the item.
TEST (CPKAccountRecordKeyring, TheKeyringHoldsTheDigestAndThePreferencesOnlyAReference)
{
    for (const char* tool : { "dbus-run-session", "gnome-keyring-daemon", "secret-tool" })
        ASSERT_TRUE (plektra::test::hasProgram (tool)) << tool << " is missing (scripts/deps.sh installs it)";
    if (! plektra::test::isKeyringChild ("PLEKTRA_ACCOUNT_KEYRING_CHILD"))
    {
        const auto run = plektra::test::runSelfInKeyringSession ("PLEKTRA_ACCOUNT_KEYRING_CHILD", "CPKAccountRecordKeyring.*");
        EXPECT_EQ (run.exitCode, 0) << run.output;
        EXPECT_NE (run.output.find ("[  PASSED  ] 1 test"), std::string::npos) << run.output;
        return;
    }

    ASSERT_EQ (plektra::test::startUnlockedKeyring(), 0);
    ASSERT_TRUE (plektra::test::waitUntil ([] { return plektra::platform::ProtectedStorage::secretServiceAvailable(); }, 20));

    CPKPreferences store (juce::File ((plektra::test::freshDir ("keyring-prefs") / "Preferences.xml").string()));
    store.setSavingEnabled (false);
    store.setStringValue ("Start", "Settings", "AutoStart", "1");
    const plektra::platform::ProtectedStorage storage (juce::File ((plektra::test::freshDir ("keyring-key") / "key").string()));
    ASSERT_TRUE (CPKAccountRecord::store (store, "guitarist", digest, storage));

    const auto stored = store.getStringValue ("UserInfo", "Settings", "Password", {});
    EXPECT_FALSE (store.getDocument()->toString().containsIgnoreCase (digest));
    juce::MemoryOutputStream blob;
    ASSERT_TRUE (juce::Base64::convertFromBase64 (blob, stored));
    const auto reference = blob.toString();
    ASSERT_TRUE (reference.startsWith ("PKPS1:ss:")) << reference;
    EXPECT_EQ (CPKAccountRecord::readDigest (store, storage), digest);

    std::string found;
    ASSERT_EQ (plektra::test::runProgram ({ "secret-tool", "lookup", "id", reference.fromFirstOccurrenceOf ("PKPS1:ss:", false, false).toStdString() }, &found), 0);
    EXPECT_EQ (juce::String (found).trim(), digest);

    // Replacing the record leaves no item of the old one behind.
    ASSERT_TRUE (CPKAccountRecord::store (store, "guitarist", digest, storage));
    EXPECT_NE (plektra::test::runProgram ({ "secret-tool", "lookup", "id", reference.fromFirstOccurrenceOf ("PKPS1:ss:", false, false).toStdString() }, &found), 0);
    CPKAccountRecord::remove (store, storage);
}
