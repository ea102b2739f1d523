/*
 * Exercises the registry store: what it saves, how it matches names, and what it does when its
 * file is damaged, cannot be written or is changed by another store. The fixture supplies a folder
 * and a file path. Several tests write through one store and query a second one over the same
 * path, so that the answer has to come from the file rather than from memory. The last two cover a
 * store without a file and the default hive locations.
 */
#include "platform/KeyStore.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>

using plektra::platform::KeyStore;

namespace
{
const juce::String productKey = "SOFTWARE\\MARLOW\\Plektra";

class KeyStoreFile : public testing::Test
{
protected:
    juce::File folder = juce::File (juce::String (plektra::test::freshDir ("keystore").string()));
    // Built from folder, so folder has to stay declared above it: members are initialised in
    // declaration order.
    juce::File file = folder.getChildFile ("UserRegistry.xml");

    // Looks only directly in folder, and afresh on each call, so a caller sees the copies that
    // exist at that moment.
    juce::Array<juce::File> damagedCopies() const
    {
        return folder.findChildFiles (juce::File::findFiles, false, "UserRegistry.damaged-*.xml");
    }
};
} // namespace

TEST_F (KeyStoreFile, ValuesSurviveANewStoreOverTheSameFile)
{
    // The literal is split before the e because a hex escape takes in every hex digit that
    // follows, and \x9fe would be one character too large for a byte. Markup characters, non-Latin
    // text, a newline and a tab all have to come back unchanged.
    const juce::String awkward = juce::CharPointer_UTF8 ("<a & \"b\" 'c'> Gr\xc3\xbc\xc3\x9f""e \xe3\x82\xae\xe3\x82\xbf\xe3\x83\xbc\n\ttab");
    {
        KeyStore store (file);
        EXPECT_TRUE (store.setDword (productKey, "DriverVersion", 0x03010100));
        EXPECT_TRUE (store.setDword (productKey, "Max", 0xFFFFFFFFu));
        EXPECT_TRUE (store.setDword (productKey, "Zero", 0));
        EXPECT_TRUE (store.setString (productKey, "Text", awkward));
        EXPECT_TRUE (store.setString (productKey, "", "default value"));
        EXPECT_TRUE (store.setString ("Software\\MARLOW\\ALDORSETUP", "Step", "3"));
    }
    ASSERT_TRUE (file.existsAsFile());

    KeyStore again (file);
    EXPECT_EQ (again.getDword (productKey, "DriverVersion"), 0x03010100u);
    EXPECT_EQ (again.getDword (productKey, "Max"), 0xFFFFFFFFu);
    // A stored zero must differ from a missing value: an empty optional would not equal 0u.
    EXPECT_EQ (again.getDword (productKey, "Zero"), 0u);
    EXPECT_EQ (again.getString (productKey, "Text"), awkward);
    EXPECT_EQ (again.getString (productKey, ""), juce::String ("default value"));
    EXPECT_EQ (again.getString ("Software\\MARLOW\\ALDORSETUP", "Step"), juce::String ("3"));

    // Missing values and values of the other type read as absent.
    EXPECT_FALSE (again.getDword (productKey, "Missing"));
    EXPECT_FALSE (again.getDword (productKey, "Text"));
    EXPECT_FALSE (again.getString (productKey, "DriverVersion"));
    EXPECT_FALSE (again.getDword ("SOFTWARE\\Other", "DriverVersion"));

    // A value changes type when set with the other type.
    EXPECT_TRUE (again.setString (productKey, "DriverVersion", "new"));
    EXPECT_FALSE (again.getDword (productKey, "DriverVersion"));
    EXPECT_EQ (again.getString (productKey, "DriverVersion"), juce::String ("new"));
    EXPECT_TRUE (damagedCopies().isEmpty());
}

TEST_F (KeyStoreFile, NamesCompareIgnoringCaseAndKeepTheirFirstSpelling)
{
    KeyStore store (file);
    ASSERT_TRUE (store.setDword (productKey, "DriverVersion", 1));
    EXPECT_EQ (store.getDword ("software\\marlow\\PLEKTRA", "driverversion"), 1u);
    EXPECT_TRUE (store.keyExists ("Software\\Marlow"));

    ASSERT_TRUE (store.setDword ("SoftWare\\marlow\\plektra", "DRIVERVERSION", 2));
    EXPECT_EQ (store.getDword (productKey, "DriverVersion"), 2u);

    // One key chain and one value, spelt as first created.
    const auto xml = juce::XmlDocument::parse (file);
    ASSERT_NE (xml, nullptr);
    const auto text = file.loadFileAsString();
    // The first and last positions agree when the name occurs once, but also when it is absent, as
    // both are then -1; the next check rules that out.
    EXPECT_EQ (text.indexOfIgnoreCase ("name=\"driverversion\""), text.lastIndexOfIgnoreCase ("name=\"driverversion\""));
    EXPECT_TRUE (text.contains ("name=\"DriverVersion\""));
    EXPECT_TRUE (text.contains ("name=\"SOFTWARE\""));
    EXPECT_FALSE (text.contains ("name=\"SoftWare\""));

    // Stray backslashes do not make new keys.
    EXPECT_EQ (store.getDword ("\\SOFTWARE\\\\MARLOW\\Plektra\\", "DriverVersion"), 2u);

    EXPECT_TRUE (store.deleteValue ("software\\MARLOW\\plektra", "driverVERSION"));
    EXPECT_FALSE (store.deleteValue (productKey, "DriverVersion"));
    EXPECT_TRUE (store.keyExists (productKey));
    ASSERT_TRUE (store.setDword (productKey, "A", 1));
    // Deleting a key takes everything below it, here Plektra and its value A, while the parent
    // SOFTWARE stays.
    EXPECT_TRUE (store.deleteKey ("software\\marlow"));
    EXPECT_FALSE (store.keyExists (productKey));
    EXPECT_FALSE (store.getDword (productKey, "A"));
    EXPECT_TRUE (store.keyExists ("SOFTWARE"));
    EXPECT_FALSE (store.deleteKey ("software\\marlow"));
    EXPECT_FALSE (store.deleteKey ("")) << "the hive itself cannot be deleted";
}

TEST_F (KeyStoreFile, ADamagedFileIsKeptAsideAndReported)
{
    // Each text must be refused as a whole. 4294967296 is 2^32, one more than a dword can hold,
    // and 12x must not be read as 12 just because it starts with digits.
    const std::pair<const char*, const char*> damages[] = {
        { "not XML", "this is not xml at all" },
        { "cut off", "<KeyStore version=\"1\"><Key name=\"SOFTWARE\"><Value name=\"a\" type=\"dword\" da" },
        { "wrong root", "<Preferences/>" },
        { "unknown element", "<KeyStore><Thing/></KeyStore>" },
        { "unknown value type", "<KeyStore><Value name=\"a\" type=\"qword\" data=\"1\"/></KeyStore>" },
        { "dword not a number", "<KeyStore><Value name=\"a\" type=\"dword\" data=\"12x\"/></KeyStore>" },
        { "dword out of range", "<KeyStore><Value name=\"a\" type=\"dword\" data=\"4294967296\"/></KeyStore>" },
        { "negative dword", "<KeyStore><Value name=\"a\" type=\"dword\" data=\"-1\"/></KeyStore>" },
        { "key without a name", "<KeyStore><Key><Value name=\"a\" type=\"string\" data=\"x\"/></Key></KeyStore>" },
    };
    for (const auto& [label, content] : damages)
    {
        SCOPED_TRACE (label);
        // Copies left by the previous round would spoil the count of exactly one below.
        for (auto& f : damagedCopies())
            f.deleteFile();
        ASSERT_TRUE (file.replaceWithText (content));

        KeyStore store (file);
        juce::StringArray reported;
        // The handler is set only after construction and still has to hear of the damage, so a
        // report made too early would be missed here.
        store.setProblemHandler ([&] (const juce::String& m) { reported.add (m); });

        EXPECT_FALSE (store.getDword ("SOFTWARE", "a"));
        ASSERT_EQ (reported.size(), 1);
        EXPECT_TRUE (reported[0].contains ("damaged"));
        EXPECT_TRUE (store.getLastProblem().isNotEmpty());

        const auto copies = damagedCopies();
        ASSERT_EQ (copies.size(), 1);
        EXPECT_EQ (copies[0], store.getLastKeptAsideFile());
        EXPECT_EQ (copies[0].loadFileAsString(), juce::String (content)) << "the damaged file is kept unchanged";

        // The store starts afresh beside the kept copy and never overwrites it.
        EXPECT_TRUE (store.setDword ("SOFTWARE", "a", 7));
        // A temporary second store reads the file again, which shows that the 7 was saved and not
        // just held by the first store.
        EXPECT_EQ (KeyStore (file).getDword ("SOFTWARE", "a"), 7u);
        EXPECT_EQ (copies[0].loadFileAsString(), juce::String (content));
        EXPECT_EQ (reported.size(), 1) << "reported once, not on every access";
    }
}

TEST_F (KeyStoreFile, AFailedWriteChangesNothing)
{
    // The store's folder is a regular file, so no temporary file can be made beside it.
    const auto blocker = folder.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    KeyStore store (blocker.getChildFile ("UserRegistry.xml"));
    juce::StringArray reported;
    store.setProblemHandler ([&] (const juce::String& m) { reported.add (m); });

    EXPECT_FALSE (store.setDword (productKey, "DriverVersion", 5));
    EXPECT_FALSE (store.getDword (productKey, "DriverVersion")) << "a value that was not saved must not be read back";
    EXPECT_FALSE (store.keyExists (productKey));
    EXPECT_FALSE (reported.isEmpty());
    EXPECT_EQ (blocker.loadFileAsString(), juce::String ("x"));
}

TEST_F (KeyStoreFile, ChangesOfAnotherWriterAreSeenAndNotLost)
{
    KeyStore reader (file);
    KeyStore writer (file);
    // Reading first gives the reader a chance to hold the empty state, so the later read shows
    // that it notices the writer's change.
    EXPECT_FALSE (reader.getDword (productKey, "InLatency"));
    ASSERT_TRUE (writer.setDword (productKey, "InLatency", 128));
    EXPECT_EQ (reader.getDword (productKey, "InLatency"), 128u);

    // Two stores over one file writing at once (as two processes would): every value arrives.
    constexpr int perWriter = 40;
    // Each thread works through its own store object, so what is tested is the coordination
    // between stores over the file. With 40 values each and separate prefixes, A0 to A39 and B0 to
    // B39 must all be there; a writer that saved an old copy of the file would wipe out some of
    // the other's.
    auto run = [&] (KeyStore& store, const char* prefix)
    {
        for (int i = 0; i < perWriter; ++i)
            EXPECT_TRUE (store.setDword (productKey, prefix + juce::String (i), static_cast<std::uint32_t> (i)));
    };
    std::thread a ([&] { run (reader, "A"); });
    std::thread b ([&] { run (writer, "B"); });
    a.join();
    b.join();

    KeyStore check (file);
    for (int i = 0; i < perWriter; ++i)
    {
        EXPECT_EQ (check.getDword (productKey, "A" + juce::String (i)), static_cast<std::uint32_t> (i));
        EXPECT_EQ (check.getDword (productKey, "B" + juce::String (i)), static_cast<std::uint32_t> (i));
    }
}

TEST (KeyStore, InMemoryStoreNeedsNoFile)
{
    // Braces are needed: with parentheses the line would declare a function named store instead of
    // an object.
    KeyStore store { juce::File() };
    EXPECT_FALSE (store.keyExists (productKey));
    EXPECT_TRUE (store.setDword (productKey, "DriverVersion", 0x03010100));
    EXPECT_EQ (store.getDword ("software\\marlow\\plektra", "DRIVERVERSION"), 0x03010100u);
    EXPECT_TRUE (store.deleteKey ("SOFTWARE"));
    EXPECT_FALSE (store.keyExists (productKey));
}

TEST (KeyStore, HivesLiveInTheirFolders)
{
    const auto home = juce::File (juce::String (plektra::test::home().string()));
    EXPECT_EQ (KeyStore::defaultFile (KeyStore::Hive::localMachine), home.getChildFile ("machine/MachineRegistry.xml"));
    EXPECT_EQ (KeyStore::defaultFile (KeyStore::Hive::currentUser), home.getChildFile ("config/plektra/UserRegistry.xml"));

    auto& user = KeyStore::forHive (KeyStore::Hive::currentUser);
    // Repeated calls must give the same object, not an equal one, so the addresses are compared.
    EXPECT_EQ (&user, &KeyStore::forHive (KeyStore::Hive::currentUser));
    ASSERT_TRUE (user.setString ("Software\\MARLOW\\ALDORSETUP", "Resume", "1"));
    const auto f = KeyStore::defaultFile (KeyStore::Hive::currentUser);
    EXPECT_TRUE (f.existsAsFile());
    // The user's hive is private to the user.
    struct stat st {};
    ASSERT_EQ (::stat (f.getFullPathName().toRawUTF8(), &st), 0);
    // The mask 077 picks out the group and other bits: 0600 leaves 0, while 0644 would leave 044
    // and fail.
    EXPECT_EQ (st.st_mode & 077, 0u);
}
