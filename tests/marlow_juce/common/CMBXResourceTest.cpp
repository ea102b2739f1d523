#include "marlow_juce/common/CMBXResource.h"

#include "resources/EmbeddedResources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace
{
// Resources held in the test, found by name and type ignoring case, as the embedded table does.
class FakeResources
{
public:
    void add (const std::string& name, const std::string& type, const std::string& bytes)
    {
        entries[key (name, type)] = std::vector<unsigned char> (bytes.begin(), bytes.end());
    }

    CMBXResource::Finder finder()
    {
        return [this] (const juce::String& name, const juce::String& type) -> std::span<const unsigned char> {
            auto it = entries.find (key (name.toStdString(), type.toStdString()));
            if (it == entries.end())
                return {};
            return { it->second.data(), it->second.size() };
        };
    }

private:
    static std::string key (const std::string& name, const std::string& type)
    {
        return juce::String (name + "|" + type).toUpperCase().toStdString();
    }

    std::map<std::string, std::vector<unsigned char>> entries;
};

const char* const sampleTable = R"(<?xml version="1.0" encoding="UTF-8"?>
<Strings Language="en">
  <Common_Language Text="en"/>
  <Common_Action_OK Text="OK"/>
  stray words between entries
  <Hint_Fuzz_Gain Text="Gain of the fuzz##second line "/>
  <HINT_FUZZ_GAIN Text="a later duplicate"/>
  <Menu_NoText Label="no text attribute"/>
  <Menu_LowerCaseAttribute text="found anyway"/>
  <Common_Unicode Text="&#x30AE;&#x30BF;&#x30FC; caf&#233;"/>
</Strings>
)";

// Saves an environment variable and puts it back, so tests can play with the locale.
class ScopedEnv
{
public:
    ScopedEnv (const char* n, const char* value) : name (n)
    {
        if (const char* old = std::getenv (n))
            saved = old;
        if (value != nullptr)
            setenv (n, value, 1);
        else
            unsetenv (n);
    }
    ~ScopedEnv()
    {
        if (saved)
            setenv (name, saved->c_str(), 1);
        else
            unsetenv (name);
    }

private:
    const char* name;
    std::optional<std::string> saved;
};
} // namespace

TEST (CMBXResource, StringTableLooksKeysUpIgnoringCaseAndFirstEntryWins)
{
    FakeResources res;
    res.add ("LOCALIZABLESTRINGS", "XML", sampleTable);
    CMBXResource store (res.finder());

    const struct
    {
        const char* key;
        juce::String expected;
    } rows[] = {
        { "Common_Action_OK", "OK" },
        { "common_action_ok", "OK" },
        { "COMMON_LANGUAGE", "en" },
        { "Hint_Fuzz_Gain", "Gain of the fuzz##second line " }, // "##" and the trailing blank stay
        { "hint_fuzz_gain", "Gain of the fuzz##second line " },
        { "Menu_NoText", "" },
        { "Menu_LowerCaseAttribute", "found anyway" },
        { "Common_Unicode", juce::String (juce::CharPointer_UTF8 ("\xe3\x82\xae\xe3\x82\xbf\xe3\x83\xbc caf\xc3\xa9")) },
        { "No_Such_Key", "" },
        { "", "" }, // the stray words are a nameless text node, never an entry
        { "text", "" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.key);
        EXPECT_EQ (store.getString (row.key), row.expected);
    }
}

TEST (CMBXResource, EveryTextIsEmptyWhenTheTableIsMissingOrBroken)
{
    FakeResources missing;
    FakeResources broken;
    broken.add ("LocalizableStrings", "xml", "<Strings><Common_Action_OK Text=\"OK\"/>");
    FakeResources empty;
    empty.add ("LocalizableStrings", "xml", "");

    for (auto* res : { &missing, &broken, &empty })
    {
        CMBXResource store (res->finder());
        EXPECT_EQ (store.getString ("Common_Action_OK"), "");
        EXPECT_EQ (store.getString ("Common_Language"), "");
    }
}

TEST (CMBXResource, ReadResourceReportsSizesAndCopiesAtMostTheBuffer)
{
    FakeResources res;
    res.add ("CLICK_ACC", "pcm", std::string ("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a", 10));
    res.add ("EMPTY", "pcm", "");
    CMBXResource store (res.finder());

    int size = 12345;
    EXPECT_EQ (store.readResource ("Missing", "pcm", nullptr, 0, &size), 0);
    EXPECT_EQ (size, -1);
    size = 12345;
    EXPECT_EQ (store.readResource ("EMPTY", "pcm", nullptr, 0, &size), 0);
    EXPECT_EQ (size, -1);

    // The usual pair of calls: learn the size, then read all of it.
    size = 0;
    EXPECT_EQ (store.readResource ("click_acc", "PCM", nullptr, 0, &size), 0);
    ASSERT_EQ (size, 10);
    std::vector<unsigned char> all (static_cast<size_t> (size));
    EXPECT_EQ (store.readResource ("CLICK_ACC", "pcm", all.data(), size), 10);
    EXPECT_EQ (all[0], 1);
    EXPECT_EQ (all[9], 10);

    // A smaller buffer gets only its own size, bytes beyond it untouched; the full size is still reported.
    unsigned char small[6] = { 0xee, 0xee, 0xee, 0xee, 0xee, 0xee };
    size = 0;
    EXPECT_EQ (store.readResource ("CLICK_ACC", "pcm", small, 4, &size), 4);
    EXPECT_EQ (size, 10);
    EXPECT_EQ (small[3], 4);
    EXPECT_EQ (small[4], 0xee);

    // A zero or negative buffer size copies nothing.
    EXPECT_EQ (store.readResource ("CLICK_ACC", "pcm", small, 0, &size), 0);
    EXPECT_EQ (store.readResource ("CLICK_ACC", "pcm", small, -5, &size), 0);
    EXPECT_EQ (size, 10);
}

TEST (CMBXResource, LoadXmlParsesUpToAZeroByteAndRejectsNonXml)
{
    FakeResources res;
    res.add ("LocalizableStrings", "xml", "<Strings/>");
    res.add ("Trailing", "xml", std::string ("<Root a=\"1\"><Child/></Root>\0garbage <<<", 40));
    res.add ("CutInside", "xml", std::string ("<Root>\0</Root>", 14));
    res.add ("NotXml", "xml", "just some text");
    res.add ("Empty", "xml", "");
    CMBXResource store (res.finder());

    auto trailing = store.loadXml ("TRAILING", "Xml");
    ASSERT_NE (trailing, nullptr);
    EXPECT_EQ (trailing->getTagName(), "Root");
    EXPECT_EQ (trailing->getIntAttribute ("a"), 1);
    EXPECT_NE (trailing->getChildByName ("Child"), nullptr);

    EXPECT_EQ (store.loadXml ("CutInside", "xml"), nullptr);
    EXPECT_EQ (store.loadXml ("NotXml", "xml"), nullptr);
    EXPECT_EQ (store.loadXml ("Empty", "xml"), nullptr);
    EXPECT_EQ (store.loadXml ("Missing", "xml"), nullptr);
    EXPECT_EQ (store.loadXml ("Trailing", "png"), nullptr);
}

TEST (CMBXResource, SharedBufferGrowsToTheLargestResourceAndStays)
{
    FakeResources res;
    const std::string small = "<A/>";
    const std::string large = "<B>" + std::string (5000, 'x') + "</B>";
    const std::string larger = "<C>" + std::string (9000, 'y') + "</C>";
    res.add ("Small", "xml", small);
    res.add ("Large", "xml", large);
    res.add ("Larger", "xml", larger);
    CMBXResource store (res.finder()); // no string table here: nothing read yet
    EXPECT_EQ (store.getBufferCapacity(), 0);

    ASSERT_NE (store.loadXml ("Large", "xml"), nullptr);
    EXPECT_EQ (store.getBufferCapacity(), static_cast<int> (large.size()));
    auto a = store.loadXml ("Small", "xml");
    ASSERT_NE (a, nullptr);
    EXPECT_EQ (a->getTagName(), "A"); // no bytes of the larger resource leak into the small one
    EXPECT_EQ (store.getBufferCapacity(), static_cast<int> (large.size()));
    ASSERT_NE (store.loadXml ("Larger", "xml"), nullptr);
    EXPECT_EQ (store.getBufferCapacity(), static_cast<int> (larger.size()));
    EXPECT_EQ (store.loadXml ("Missing", "xml"), nullptr);
    EXPECT_EQ (store.getBufferCapacity(), static_cast<int> (larger.size()));
}

TEST (CMBXResource, LanguageComesFromTheFirstLocaleVariableSet)
{
    const struct
    {
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        int expected;
    } rows[] = {
        { nullptr, nullptr, nullptr, nullptr, 1033 },
        { nullptr, nullptr, nullptr, "de_DE.UTF-8", 1031 },
        { nullptr, nullptr, nullptr, "en_GB.UTF-8", 1033 },
        { nullptr, nullptr, nullptr, "fr_CA", 1036 },
        { nullptr, nullptr, nullptr, "ja_JP.eucJP", 1041 },
        { nullptr, nullptr, nullptr, "es_MX.UTF-8", 3082 },
        { nullptr, nullptr, nullptr, "pt_BR.UTF-8", 1033 },
        { nullptr, nullptr, nullptr, "C", 1033 },
        { nullptr, nullptr, nullptr, "de", 1031 },
        { nullptr, nullptr, nullptr, "ge_GE", 1033 }, // the tables' own "ge" is not a locale name
        { nullptr, nullptr, "fr_FR.UTF-8", "de_DE.UTF-8", 1036 },
        { nullptr, "ja_JP.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8", 1041 },
        { "es_ES:de_DE", "ja_JP.UTF-8", nullptr, nullptr, 3082 },
        { "pt_BR:de_DE", nullptr, nullptr, "fr_FR.UTF-8", 1031 },
        { "pt_BR:it", nullptr, nullptr, "fr_FR.UTF-8", 1033 },
        { "", nullptr, nullptr, "fr_FR.UTF-8", 1036 }, // an empty variable counts as unset
        { nullptr, "de_AT@euro", nullptr, nullptr, 1031 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << (row.language ? row.language : "-") << " " << (row.lcAll ? row.lcAll : "-")
                                         << " " << (row.lcMessages ? row.lcMessages : "-") << " "
                                         << (row.lang ? row.lang : "-"));
        ScopedEnv a ("LANGUAGE", row.language);
        ScopedEnv b ("LC_ALL", row.lcAll);
        ScopedEnv c ("LC_MESSAGES", row.lcMessages);
        ScopedEnv d ("LANG", row.lang);
        EXPECT_EQ (CMBXResource::userInterfaceLanguage(), row.expected);
    }
}

TEST (CMBXResource, EmbeddedTablesFallBackToEnglishForLanguagesNotEmbedded)
{
    std::map<int, const plektra::resources::RawEntry*> tables;
    plektra::resources::forEach ([&] (const plektra::resources::RawEntry& e) {
        if (juce::String (e.name).equalsIgnoreCase ("LocalizableStrings"))
            tables[e.language] = &e;
    });
    if (tables.count (1033) == 0)
        GTEST_SKIP() << "no English string table embedded in this build";

    for (int language : { 1031, 1033, 1036, 1041, 3082, 1049 })
    {
        SCOPED_TRACE (language);
        const auto bytes = CMBXResource::embeddedFinder (language) ("localizablestrings", "XML");
        const auto* expected = tables.count (language) != 0 ? tables[language] : tables[1033];
        EXPECT_EQ (bytes.data(), expected->begin);
        EXPECT_EQ (bytes.size(), static_cast<size_t> (expected->end - expected->begin));
    }

    // The store built the ordinary way reads the table of the interface language.
    ScopedEnv a ("LANGUAGE", "en");
    CMBXResource store;
    EXPECT_EQ (store.getString ("Common_Language"), "en");
}
