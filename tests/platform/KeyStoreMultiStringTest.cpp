/*
 * Checks string-list values and single-key deletion in a store backed by a file. One test writes a
 * list, drops the store and reads the list back through new stores; the other builds a small key
 * tree, then walks and prunes it in one store.
 */
#include "platform/KeyStore.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using plektra::platform::KeyStore;

namespace
{
juce::File storeFile()
{
    return juce::File (juce::String (plektra::test::freshDir ("keystore-multi").string())).getChildFile ("MachineRegistry.xml");
}

TEST (KeyStoreMultiString, ListsKeepOrderAndEmptyEntriesAcrossStores)
{
    const auto file = storeFile();
    // One entry holds a comma, one is empty and one holds quotes and angle brackets, so joining on
    // commas, dropping blanks or writing raw XML would each break the comparison below.
    const juce::StringArray list { "libSubin.so,ZivoridSubinstaller", "", "a \"quoted\" <entry>" };
    {
        KeyStore store (file);
        ASSERT_TRUE (store.setMultiString ("System\\Control\\CoDeviceInstallers", "{guid}", list));
        EXPECT_EQ (store.getValueType ("System\\Control\\CoDeviceInstallers", "{GUID}"), KeyStore::ValueType::multiString);
        EXPECT_FALSE (store.getString ("System\\Control\\CoDeviceInstallers", "{guid}").has_value());
    }
    KeyStore again (file);
    EXPECT_EQ (again.getMultiString ("system\\control\\codeviceinstallers", "{guid}"), list);
    // Another type replaces the list whole.
    ASSERT_TRUE (again.setString ("System\\Control\\CoDeviceInstallers", "{guid}", "plain"));
    EXPECT_FALSE (again.getMultiString ("System\\Control\\CoDeviceInstallers", "{guid}").has_value());
    KeyStore third (file);
    EXPECT_EQ (third.getString ("System\\Control\\CoDeviceInstallers", "{guid}"), juce::String ("plain"));
    EXPECT_EQ (third.getLastProblem(), "");
}

TEST (KeyStoreMultiString, SingleKeyDeletionAndWalks)
{
    KeyStore store (storeFile());
    store.setMultiString ("Enum\\USB\\VID_1\\0000", "HardwareID", { "USB\\VID_1" });
    store.setMultiString ("Enum\\USB\\VID_1\\0001", "HardwareID", { "USB\\VID_1", "compat" });
    store.setString ("Enum\\ROOT\\MEDIA\\0000", "DeviceDesc", "child");
    EXPECT_FALSE (store.deleteKeyIfLeaf ("Enum\\USB\\VID_1")); // it has sub-keys
    EXPECT_TRUE (store.keyExists ("Enum\\USB\\VID_1\\0000"));
    EXPECT_EQ (store.getSubKeyNames ("Enum\\USB\\VID_1"), juce::StringArray ("0000", "0001"));

    // The names checked here are relative to Enum and three levels deep. ROOT\MEDIA\0000 is listed
    // with an empty list because it has no HardwareID value.
    const auto below = store.getMultiStringsBelow ("Enum", "HardwareID", 3);
    ASSERT_EQ (below.size(), 3u);
    EXPECT_EQ (below[0].first, "USB\\VID_1\\0000");
    EXPECT_EQ (below[1].second, juce::StringArray ("USB\\VID_1", "compat"));
    EXPECT_EQ (below[2].first, "ROOT\\MEDIA\\0000");
    EXPECT_TRUE (below[2].second.isEmpty());

    EXPECT_TRUE (store.deleteKeyIfLeaf ("Enum\\USB\\VID_1\\0000"));
    // The key went with the call above, so a second deletion finds nothing and says false.
    EXPECT_FALSE (store.deleteKeyIfLeaf ("Enum\\USB\\VID_1\\0000"));
    EXPECT_EQ (store.getSubKeyNames ("Enum\\USB\\VID_1"), juce::StringArray ("0001"));
}
} // namespace
