#include "resources/EmbeddedResources.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>

// The German, French, Japanese and Spanish tables against the English one: the same keys, the
// same placeholders, a real translation of every entry but names, symbols and addresses.
namespace
{
using Table = std::map<juce::String, juce::String>;

Table load (int language)
{
    Table t;
    const auto res = plektra::resources::find ("LocalizableStrings", "xml", language);
    if (res.bytes.empty() || res.language != language)
        return t;
    const auto xml = juce::XmlDocument::parse (juce::String::fromUTF8 ((const char*) res.bytes.data(), (int) res.bytes.size()));
    if (xml == nullptr)
        return t;
    for (auto* e : xml->getChildIterator())
        t[e->getTagName()] = e->getStringAttribute ("Text");
    return t;
}

struct Language
{
    int id;
    const char* code;
    const char* manualLetter;
    // English texts that are the same word in this language (names, symbols, shared loan words).
    std::set<juce::String> sameAsEnglish;
};

const std::set<juce::String> everywhere { "-", " ", "/", "Plektra", "Plektra-Online", "Sieve", "Sieve : ", "BPM", "Alt" };

// The tray launcher's menu and boxes are English in German and French.
#define TRAY_ENGLISH "About Plektra Executer", "Quit", "Close", "Are you sure to quit Plektra Executer? This makes auto launching feature disabled."

const Language languages[] = {
    { 1031, "ge", "G", { "Linear", "Pause", "Forum...", "FAQ...", "Snapshot", "Player", "OK", "Album", "Genre", "Name", "Song", "Loop", "Marker", "Info", "Pedal", "MAX", "MIN", TRAY_ENGLISH } },
    { 1036, "fr", "F", { "GTR : ", "Pause", "Forum...", "FAQ...", "Options", "OK", "Album", "Compilation", "Genre", "Description", "Expert", "Ctrl", "MAX", "MIN", TRAY_ENGLISH } },
    { 1041, "ja", "J", { "OK", "Ctrl", "Shift", "MAX", "MIN" } },
    { 3082, "es", "S", { "GTR : ", "General", "No", "Pedal", "Ctrl" } },
};

int count (const juce::String& text, const juce::String& what)
{
    int n = 0;
    for (int at = text.indexOf (what); at >= 0; at = text.indexOf (at + what.length(), what))
        ++n;
    return n;
}
} // namespace

TEST (StringTranslations, EveryLanguageHasTheEnglishKeysPlaceholdersAndItsOwnValues)
{
    const auto english = load (1033);
    ASSERT_GT (english.size(), 800u);
    for (const auto& lang : languages)
    {
        SCOPED_TRACE (lang.code);
        const auto table = load (lang.id);
        ASSERT_EQ (table.size(), english.size());
        for (const auto& [key, en] : english)
        {
            SCOPED_TRACE (key);
            auto it = table.find (key);
            ASSERT_NE (it, table.end());
            const auto& text = it->second;
            EXPECT_EQ (count (text, "***"), count (en, "***"));
            EXPECT_EQ (count (text, "##"), count (en, "##"));
            EXPECT_EQ (en.endsWith (" "), text.endsWith (" "));
            if (key == "Common_Language")
            {
                EXPECT_EQ (text, lang.code);
            }
            else if (key.startsWith ("PDFManual_"))
            {
                EXPECT_EQ (text, en.dropLastCharacters (1) + lang.manualLetter);
            }
            else if (en.contains ("lang=en"))
            {
                EXPECT_EQ (text, en.replace ("lang=en", juce::String ("lang=") + lang.code));
            }
            else if (key.startsWith ("URL_"))
            {
                EXPECT_EQ (text, en);
            }
            else if (text == en)
            {
                EXPECT_TRUE (everywhere.count (en) != 0 || lang.sameAsEnglish.count (en) != 0) << "untranslated: " << en;
            }
        }
    }
}

TEST (StringTranslations, EveryTextKeyTheCodeAsksForIsInEnglish)
{
    const auto english = load (1033);
    std::set<juce::String> lowerKeys;
    for (auto& [key, text] : english)
        lowerKeys.insert (key.toLowerCase());
    // text ("Key"), getString ("Key") and localised ("Key") are how the program reads its texts; the
    // helpers that fall back to an English text when the key is missing (localText, textOr, caption)
    // would hide a lost key, and a control's hint takes its key second.
    const std::regex literal (
        R"re(\b(?:text|getString|localised|localText|textOr|caption|openUrlText)\s*\(\s*"([A-Za-z][A-Za-z0-9_]*)"|\bsetLocalizedControlText\s*\((?:[^;()"]|\(\))*,\s*"([A-Za-z][A-Za-z0-9_]*)")re");
    int asked = 0;
    for (auto area : { "app", "common" })
        for (auto& entry : std::filesystem::recursive_directory_iterator (plektra::test::sourceDir() / area))
        {
            if (entry.path().extension() != ".cpp")
                continue;
            std::ifstream in (entry.path());
            const std::string source ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
            for (std::sregex_iterator it (source.begin(), source.end(), literal), end; it != end; ++it)
            {
                const juce::String key ((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
                if (! key.containsChar ('_'))
                    continue; // plain words given to other text helpers, not table keys
                ++asked;
                EXPECT_TRUE (lowerKeys.count (key.toLowerCase()) != 0) << key << " asked in " << entry.path();
            }
        }
    EXPECT_GT (asked, 20);
}
