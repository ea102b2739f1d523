/*
 * Loads the embedded English text table and checks its form and its content. A fixture parses the
 * table anew for each test, and most checks go through the parsed tree, while the declaration and
 * the encoding are checked on the raw bytes. Lookups take the first key that matches in any case,
 * which is unambiguous only as long as the uniqueness test holds.
 */
#include "resources/EmbeddedResources.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <set>

// Checks the English string table the way the resource store reads it: embedded bytes, decoded as
// UTF-8 up to the first zero byte, parsed as one XML document, looked up by key ignoring case.
namespace
{
// 0x409, the Windows language identifier for US English.
constexpr int englishLanguage = 1033;

// Null when the table is missing or does not parse. A result marked with another language also
// counts as missing, so the tests cannot pass on the wrong table.
std::unique_ptr<juce::XmlElement> loadEnglishTable()
{
    const auto res = plektra::resources::find ("LocalizableStrings", "xml", englishLanguage);
    if (res.bytes.empty() || res.language != englishLanguage)
        return nullptr;
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (res.bytes.data()),
                                              static_cast<int> (res.bytes.size()));
    return juce::XmlDocument::parse (text);
}

// An unknown key and an empty text both give an empty string; since the entries test demands
// non-empty texts, empty means the key is missing.
juce::String lookUp (const juce::XmlElement& table, const juce::String& key)
{
    for (auto* e : table.getChildIterator())
        if (e->getTagName().equalsIgnoreCase (key))
            return e->getStringAttribute ("Text");
    return {};
}

class StringTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        table = loadEnglishTable();
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests can
        // dereference table without a check.
        ASSERT_NE (table, nullptr) << "the English string table is missing or does not parse";
    }

    std::unique_ptr<juce::XmlElement> table;
};
} // namespace

TEST_F (StringTableTest, RootIsStringsTaggedEnglish)
{
    EXPECT_EQ (table->getTagName(), "Strings");
    EXPECT_EQ (table->getNumAttributes(), 1);
    EXPECT_EQ (table->getStringAttribute ("Language"), "en");
    EXPECT_EQ (lookUp (*table, "Common_Language"), "en");
}

TEST_F (StringTableTest, StartsWithUtf8XmlDeclaration)
{
    const auto res = plektra::resources::find ("LocalizableStrings", "xml", englishLanguage);
    // Capped at the resource's size so that a short one is not read past its end; the 38-character
    // declaration fits well within 64.
    const std::string head (reinterpret_cast<const char*> (res.bytes.data()), std::min<size_t> (res.bytes.size(), 64));
    // rfind with position 0 tries only the very start, so even a byte order mark or a blank before
    // the declaration fails here.
    EXPECT_EQ (head.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (reinterpret_cast<const char*> (res.bytes.data()),
                                                        static_cast<int> (res.bytes.size())));
}

// Every entry is flat, carries one non-empty "Text" attribute, and no key repeats even when case is
// ignored (the lookup ignores case, so a second spelling would be unreachable).
TEST_F (StringTableTest, EntriesAreFlatUniqueAndHaveOnlyText)
{
    // The size must match the list: a larger one would leave null pointers at the end, which the
    // check below would hand to startsWith. That check minds case, unlike the lookup.
    static const std::array<const char*, 31> prefixes {
        "Hint_", "Menu_", "Catalog_", "Preferences_", "AlertDialogWindow_", "AlertDialogWindowTitle_",
        "AlertDialogWindowMessage_", "AlertDialogWindows_", "Common_", "LibItemAttr_", "MarkerList_",
        "LibraryTreeItem_", "ListView_", "URL_", "ImportCD_", "AldorSoftwareUpdate_", "DialogWindowTitle_",
        "StartUpMessage_", "Calibration_", "PDFManual_", "ItemInfoTab_", "PlektraMacInstaller_", "Subject_",
        "CheckBox_", "FileChooser_", "Login_", "ImportItunes_", "ImportData_", "ItemInfo_", "Upload_",
        "ItemInfoAttribute_"
    };

    std::set<juce::String> seen;
    int count = 0;
    for (auto* e : table->getChildIterator())
    {
        const auto key = e->getTagName();
        SCOPED_TRACE (key.toStdString());
        ++count;
        // Keys are stored in lower case, so "Menu_A" after "menu_a" would find its place taken and
        // insert would report false.
        EXPECT_TRUE (seen.insert (key.toLowerCase()).second) << "duplicate key ignoring case";
        // Fatal, because the next check reads attribute 0.
        ASSERT_EQ (e->getNumAttributes(), 1);
        EXPECT_EQ (e->getAttributeName (0), "Text");
        EXPECT_TRUE (e->getStringAttribute ("Text").isNotEmpty());
        EXPECT_EQ (e->getNumChildElements(), 0);
        EXPECT_TRUE (std::any_of (prefixes.begin(), prefixes.end(), [&] (const char* p) { return key.startsWith (p); }))
            << "key outside the known prefixes";
    }
    // Keeps a nearly empty table from passing just because the loop had little to check.
    EXPECT_GT (count, 500);
}

// Texts the product quotes word for word, including trailing blanks, "##" markers, quotes, the
// ampersand and the "***" placeholders that callers replace.
TEST_F (StringTableTest, QuotedTextsAreExact)
{
    struct Case
    {
        const char* key;
        const char* text;
    };
    // The \xe2\x80\x9c and \xe2\x80\x9d bytes are curly quotes in UTF-8. The literal is split
    // before "Check" because C is a hex digit and would otherwise be read as part of the escape.
    // The key "common_action_ok" is in lower case, so it also relies on the lookup ignoring case.
    static const Case cases[] = {
        { "AlertDialogWindow_DamagedLibrary_Message",
          "Your library file does not appear to be a valid Plektra library file. Plektra has created a new library." },
        { "AlertDialogWindow_DataHasBeenLoadedFromCache_Message",
          "Data has been loaded from cache. Plektra was not shutdown properly the last time it was used." },
        { "StartUpMessage_StartingPlektra", "Starting Plektra..." },
        { "common_action_ok", "OK" },
        { "AlertDialogWindow_OverwriteSaveConfirmation_Message", "*** will be overwritten." },
        { "AlertDialogWindow_IncompatibleProgram_Message",
          "This program is incompatible with this version. Click the \"Help\" menu item \xe2\x80\x9c" "Check For Updates\xe2\x80\x9d"
          " and install the latest version of the Plektra software." },
        { "Hint_FXUtility_SelectProgramFromMenu",
          "Selects guitar program from the menu along the library tree. ##Only the guitar programs included to the library will be shown." },
        { "Hint_Routing_Module_Tuner", "CLICK: Shows control panel. ##DRAG & DROP: Changes order of effects." },
        { "Hint_Metronome_OnOffButton", "Turns the metronome on/off. " },
        { "Menu_System_Control_LoopOnOff", "Play a looped region in a song " },
        { "Hint_Marker_GuitarProgram", "GTR : " },
        { "Preferences_Tab_Hardware", "Hardware##Performance" },
        { "AldorSoftwareUpdate_DownloadFinished_Title", "Download was completed." },
        { "AlertDialogWindow_MarkersAreFull_Title", "You cannot assign the marker." },
        { "ImportCD_DriveName", "DRIVE : " },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        // The explicit UTF-8 conversion is needed for the curly quotes; JUCE's plain constructor
        // from const char* expects ASCII.
        EXPECT_EQ (lookUp (*table, c.key), juce::String::fromUTF8 (c.text));
    }
}

TEST_F (StringTableTest, PlaceholdersAndCaseVariantKeysResolve)
{
    // The CD import status replaces the first "***" with the track number.
    EXPECT_TRUE (lookUp (*table, "ImportCD_Message_Row1Row2_SongIsImporting_and_DontOpenCDDrive").contains ("***"));
    // Code asks for the brand site in upper case; the table spells it URL_ALDORSite.
    EXPECT_TRUE (lookUp (*table, "URL_ALDORSITE").startsWith ("https://"));
    // A missing key yields an empty text, not an error or the key itself.
    EXPECT_TRUE (lookUp (*table, "No_Such_Key").isEmpty());
}
