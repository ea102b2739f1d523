/*
 * Seals secrets with protect and checks that unprotect returns the same bytes, while damaged or
 * unreadable input gives no value instead of an empty secret. The key-file tests take their key
 * path from keyIn, so each works in directories of its own, and the tampering test uses decoded
 * and encoded to take a blob apart and rebuild it altered. Two further tests cover how the
 * automatic backend chooses: the key file without a session bus, the keyring with one. The keyring
 * test plays two roles, a parent that starts this binary again and a child that does the round
 * trip.
 */
#include "platform/ProtectedStorage.h"
#include "tests/platform/ScopedEnv.h"
#include "tests/support/KeyringSession.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using plektra::platform::ProtectedStorage;
using Backend = ProtectedStorage::Backend;

namespace
{
// Builds the path only: neither the "plektra" folder nor the key is made here, so the first
// protect has to create both. The folder and key modes checked in the round trip depend on that.
juce::File keyIn (const std::string& stem)
{
    return juce::File (juce::String ((plektra::test::freshDir (stem) / "plektra" / "ProtectedStorage.key").string()));
}

mode_t modeOf (const juce::File& f)
{
    // Zeroed first, so a failed stat yields mode 0, which matches none of the modes the tests
    // expect.
    struct stat st {};
    ::stat (f.getFullPathName().toRawUTF8(), &st);
    // Drops the file type bits and keeps the permission, set-id and sticky bits: 0100600 for a
    // regular file becomes 0600.
    return st.st_mode & 07777;
}

std::string decoded (const std::string& blob)
{
    juce::MemoryOutputStream out;
    // "PKPS1:kf:" is 9 characters long, so the Base64 text starts at index 9. A blob shorter than
    // that would make substr throw.
    juce::Base64::convertFromBase64 (out, juce::String (blob.substr (9)));
    // The explicit size keeps zero bytes, which nonce, cipher text and tag may all contain.
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}

std::string encoded (const std::string& bytes)
{
    // Reverses decoded, so a test can change raw bytes and still hand over a blob with a
    // well-formed prefix and Base64.
    return "PKPS1:kf:" + juce::Base64::toBase64 (bytes.data(), bytes.size()).toStdString();
}
} // namespace

TEST (ProtectedStorage, KeyFileRoundTrip)
{
    const auto key = keyIn ("ps-roundtrip");
    const ProtectedStorage storage (key);
    std::string large;
    // As 7 is odd, i * 7 cut to a byte runs through all 256 values before repeating, so the large
    // secret holds every byte value, zero included.
    for (int i = 0; i < 10000; ++i)
        large += static_cast<char> (i * 7);
    const std::pair<const char*, std::string> secrets[] = {
        { "empty", "" },
        { "password digest", "0b96a0984ac887cc42063dd2f5f93011e41ae871" },
        { "zero bytes", std::string ("a\0b\0", 4) },
        { "non-ASCII", "Pässwörd ギター" },
        { "large", large },
    };
    for (const auto& [label, secret] : secrets)
    {
        SCOPED_TRACE (label);
        std::string error;
        const auto blob = storage.protect (secret, Backend::keyFile, &error);
        ASSERT_TRUE (blob) << error;
        EXPECT_EQ (blob->rfind ("PKPS1:kf:", 0), 0u);
        EXPECT_EQ (ProtectedStorage::backendOf (*blob), Backend::keyFile);
        // An empty string is found at position 0 of any text, so the search says nothing for that
        // secret; the length check skips it and the four-byte one.
        if (secret.size() > 4)
        {
            EXPECT_EQ (blob->find (secret), std::string::npos);
        }
        // 12 bytes of nonce and 16 of tag surround cipher text as long as the secret: the
        // 40-character digest gives 68 bytes, the empty secret 28.
        EXPECT_EQ (decoded (*blob).size(), 12 + secret.size() + 16);

        const auto back = storage.unprotect (*blob, &error);
        // For the empty secret this is what tells success from failure: the result must hold a
        // value, even though that value is "".
        ASSERT_TRUE (back) << error;
        EXPECT_EQ (*back, secret);
        // A fresh nonce each time: the same secret never gives the same blob.
        EXPECT_NE (storage.protect (secret, Backend::keyFile), blob);
    }

    // The key is made once, 32 bytes, readable by its owner only, and reused by a new object.
    EXPECT_EQ (key.getSize(), 32);
    EXPECT_EQ (modeOf (key), 0600u);
    EXPECT_EQ (modeOf (key.getParentDirectory()), 0700u);
    const auto blob = storage.protect ("again", Backend::keyFile);
    ASSERT_TRUE (blob);
    EXPECT_EQ (ProtectedStorage (key).unprotect (*blob), std::string ("again"));
}

TEST (ProtectedStorage, TamperedBlobsFailInsteadOfGivingAnEmptySecret)
{
    const ProtectedStorage storage (keyIn ("ps-tamper"));
    const auto blob = storage.protect ("hunter2", Backend::keyFile);
    ASSERT_TRUE (blob);
    const auto raw = decoded (*blob);
    ASSERT_EQ (raw.size(), 12u + 7u + 16u);

    // One flipped bit anywhere: nonce, cipher text or tag.
    for (size_t i = 0; i < raw.size(); ++i)
    {
        SCOPED_TRACE (i);
        auto changed = raw;
        // XOR with 1 changes the byte whatever it was, and since changed is copied afresh each
        // round, exactly one of the 35 bytes differs from the valid blob.
        changed[i] = static_cast<char> (changed[i] ^ 0x01);
        // Declared inside the loop so that a message from an earlier round cannot satisfy the
        // check below.
        std::string error;
        EXPECT_FALSE (storage.unprotect (encoded (changed), &error));
        EXPECT_FALSE (error.empty());
    }

    // Several entries are plausible in all but one respect. "nonce and tag only" has 28 bytes, the
    // right size for an empty secret, so its length alone does not give it away; "unknown version"
    // keeps the valid payload and changes just the prefix.
    const std::pair<const char*, std::string> broken[] = {
        { "cut tag", encoded (raw.substr (0, raw.size() - 1)) },
        { "nonce and tag only", encoded (raw.substr (0, 12) + raw.substr (raw.size() - 16)) },
        { "too short", encoded (raw.substr (0, 20)) },
        { "appended byte", encoded (raw + "x") },
        { "nothing after the prefix", "PKPS1:kf:" },
        { "not Base64", "PKPS1:kf:***" },
        { "clear text", "hunter2" },
        { "empty", "" },
        { "unknown version", "PKPS2:kf:" + blob->substr (9) },
        { "keyring reference with a path in it", "PKPS1:ss:../../etc/passwd" },
    };
    for (const auto& [label, text] : broken)
    {
        SCOPED_TRACE (label);
        std::string error;
        EXPECT_FALSE (storage.unprotect (text, &error));
        EXPECT_FALSE (error.empty());
    }

    // Made under another user's (another file's) key.
    std::string error;
    EXPECT_FALSE (ProtectedStorage (keyIn ("ps-other")).unprotect (*blob, &error));
}

TEST (ProtectedStorage, UnsafeKeyFilesAreRefused)
{
    const auto key = keyIn ("ps-unsafe");
    const ProtectedStorage storage (key);
    const auto blob = storage.protect ("secret", Backend::keyFile);
    ASSERT_TRUE (blob);
    const auto keyBytes = key.loadFileAsString();

    std::string error;
    ASSERT_EQ (::chmod (key.getFullPathName().toRawUTF8(), 0644), 0);
    EXPECT_FALSE (storage.unprotect (*blob, &error));
    EXPECT_NE (error.find ("0600"), std::string::npos) << error;
    EXPECT_FALSE (storage.protect ("new", Backend::keyFile, &error));
    EXPECT_EQ (key.loadFileAsString(), keyBytes) << "a refused key file is left alone, not replaced";

    // With the mode restored the old blob opens again, which shows that the mode alone caused the
    // refusal and that the key survived it.
    ASSERT_EQ (::chmod (key.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (storage.unprotect (*blob), std::string ("secret"));

    // A symbolic link in the key file's place is not followed.
    const auto elsewhere = key.getParentDirectory().getChildFile ("real.key");
    // The moved file is still the right key with mode 0600, so the link standing in its place is
    // the one thing left to refuse. The key object goes on naming the old path.
    ASSERT_TRUE (key.moveFileTo (elsewhere));
    ASSERT_EQ (::symlink (elsewhere.getFullPathName().toRawUTF8(), key.getFullPathName().toRawUTF8()), 0);
    EXPECT_FALSE (storage.unprotect (*blob, &error));

    // A key file of the wrong size is not a key.
    ASSERT_TRUE (key.deleteFile());
    // The temporary stream is closed at the end of the statement, so the five bytes are on file
    // before the calls below look at it.
    std::ofstream (key.getFullPathName().toStdString()) << "short";
    // Sets the accepted mode, so that the size and not the permissions is what gets refused.
    ASSERT_EQ (::chmod (key.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_FALSE (storage.unprotect (*blob, &error));
}

TEST (ProtectedStorage, UnprotectNeverCreatesAKey)
{
    const auto key = keyIn ("ps-nokey");
    const auto blob = ProtectedStorage (keyIn ("ps-somekey")).protect ("s", Backend::keyFile);
    ASSERT_TRUE (blob);
    std::string error;
    EXPECT_FALSE (ProtectedStorage (key).unprotect (*blob, &error));
    EXPECT_FALSE (key.exists());
}

TEST (ProtectedStorage, ConcurrentFirstUseAgreesOnOneKey)
{
    const auto key = keyIn ("ps-race");
    // Sized before the threads start: each one writes its own element and the vector never
    // reallocates, so no lock is needed.
    std::vector<std::string> blobs (8);
    std::vector<std::thread> threads;
    // i is captured by value because the loop goes on changing it. Each thread builds its own
    // storage object, leaving the key path as their common ground, and a failed protect becomes
    // "", which unprotect rejects below.
    for (size_t i = 0; i < blobs.size(); ++i)
        threads.emplace_back ([&, i] { blobs[i] = ProtectedStorage (key).protect ("s" + std::to_string (i), Backend::keyFile).value_or (""); });
    for (auto& t : threads)
        t.join();
    // Had two threads sealed with different keys, the blobs made under the key that did not stay
    // on disk would fail to open here.
    for (size_t i = 0; i < blobs.size(); ++i)
        EXPECT_EQ (ProtectedStorage (key).unprotect (blobs[i]), "s" + std::to_string (i));
    // No temporary key files are left behind.
    EXPECT_EQ (key.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST (ProtectedStorage, WithoutASessionBusTheKeyFileIsUsed)
{
    ScopedEnv env;
    env.unset ("DBUS_SESSION_BUS_ADDRESS");
    // D-Bus clients may look for a socket named "bus" in this directory when the address is unset,
    // so it has to point somewhere without one.
    env.set ("XDG_RUNTIME_DIR", plektra::test::freshDir ("no-bus").string());
    EXPECT_FALSE (ProtectedStorage::secretServiceAvailable());

    const ProtectedStorage storage (keyIn ("ps-auto"));
    const auto blob = storage.protect ("x", Backend::automatic);
    ASSERT_TRUE (blob);
    EXPECT_EQ (ProtectedStorage::backendOf (*blob), Backend::keyFile);

    std::string error;
    EXPECT_FALSE (storage.protect ("x", Backend::secretService, &error)) << "an explicit keyring request must not fall back";
    EXPECT_FALSE (error.empty());
}

// Runs in a private D-Bus session with a gnome-keyring of its own: the test starts this binary again
// under dbus-run-session, and the child unlocks a fresh keyring and does the real round trip.
TEST (ProtectedStorageKeyring, RoundTripThroughTheSecretService)
{
    for (const char* tool : { "dbus-run-session", "gnome-keyring-daemon" })
        ASSERT_TRUE (plektra::test::hasProgram (tool)) << tool << " is missing (scripts/deps.sh installs it)";
    // The parent takes this branch and must return at its end; otherwise it would go on to run the
    // steps below in the session it was started from.
    if (! plektra::test::isKeyringChild ("PLEKTRA_KEYRING_CHILD"))
    {
        const auto run = plektra::test::runSelfInKeyringSession ("PLEKTRA_KEYRING_CHILD", "ProtectedStorageKeyring.*");
        EXPECT_EQ (run.exitCode, 0) << run.output;
        // A run whose filter matches no test can also exit with 0, so the summary line proves that
        // the child ran one. A second test in this suite would change the count and break this
        // check.
        EXPECT_NE (run.output.find ("[  PASSED  ] 1 test"), std::string::npos) << run.output;
        return;
    }

    ASSERT_EQ (plektra::test::startUnlockedKeyring(), 0);
    // The daemon may need a moment to appear on the bus after it has started, hence polling
    // instead of a single check.
    ASSERT_TRUE (plektra::test::waitUntil ([] { return ProtectedStorage::secretServiceAvailable(); }, 20));

    const ProtectedStorage storage (keyIn ("ps-keyring"));
    // 6 + 1 + 9 = 16 bytes. Without the length the string would end at the zero byte and hold just
    // "digest".
    const std::string secret ("digest\0with zero", 16);
    std::string error;
    const auto blob = storage.protect (secret, Backend::secretService, &error);
    ASSERT_TRUE (blob) << error;
    EXPECT_EQ (ProtectedStorage::backendOf (*blob), Backend::secretService);
    EXPECT_EQ (blob->find ("digest"), std::string::npos);
    EXPECT_EQ (storage.unprotect (*blob, &error), secret) << error;

    const auto automatic = storage.protect ("auto", Backend::automatic);
    ASSERT_TRUE (automatic);
    EXPECT_EQ (ProtectedStorage::backendOf (*automatic), Backend::secretService);

    // Forgotten items are gone for good: unprotect fails rather than giving an empty secret.
    EXPECT_TRUE (storage.forget (*blob));
    EXPECT_FALSE (storage.unprotect (*blob, &error));
    EXPECT_FALSE (error.empty());
    // The second item was stored separately, so forgetting the first must leave it readable.
    EXPECT_EQ (storage.unprotect (*automatic), std::string ("auto"));
}
