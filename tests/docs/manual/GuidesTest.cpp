#include "common/effecttables/CPKEffectManagerTables.h"
#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKCommandManager.h"
#include "common/gui/CPKMenuShortcut.h"
#include "common/panes/library/CPKLocalListViewBase.h"
#include "marlow_juce/common/CMBXResource.h"
#include "platform/vst/AudioEffectX.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

// The guides as a reader gets them: their text read back with pdftotext (poppler-utils, in the
// order it is drawn: heading, then each table row), checked
// against what the program itself builds and registers.
namespace
{
struct Language
{
    int id;
    const char* locale; // for the LANGUAGE variable the program reads its language from
};
const Language languages[] = { { 1033, "en" }, { 1031, "de" }, { 1036, "fr" }, { 1041, "ja" }, { 3082, "es" } };

// Every run of blanks and line ends one blank, so that words a table cell wrapped still meet.
juce::String normalised (const juce::String& text)
{
    juce::StringArray words;
    words.addTokens (text, " \t\r\n\f", "");
    words.removeEmptyStrings();
    return words.joinIntoString (" ");
}

juce::String pdfText (const juce::String& fileName)
{
    const auto path = std::filesystem::path (PLEKTRA_MANUALS_DIR) / (fileName + ".pdf").toStdString();
    EXPECT_TRUE (std::filesystem::is_regular_file (path)) << path;
    std::string out;
    const int status = plektra::test::runProgram ({ "pdftotext", "-raw", "-enc", "UTF-8", path.string(), "-" }, &out);
    EXPECT_EQ (status, 0) << "pdftotext (poppler-utils) could not read " << path;
    return normalised (juce::String::fromUTF8 (out.data(), (int) out.size()));
}

juce::String textIn (int language, const char* key)
{
    const CMBXResource strings (CMBXResource::embeddedFinder (language), true);
    return strings.getString (key);
}

juce::String parameterName (AudioEffectX& unit, int index)
{
    char name[128] = {};
    unit.getParameterName (index, name);
    return juce::String::fromUTF8 (name).trim();
}

// The program's language for the life of a test: the string tables follow LANGUAGE.
struct ProgramLanguage
{
    explicit ProgramLanguage (const char* locale)
    {
        if (const char* old = std::getenv ("LANGUAGE"))
            before = old, hadOne = true;
        ::setenv ("LANGUAGE", locale, 1);
        CMBXResource::releaseInstance();
        CMBXResource::getInstance();
    }
    ~ProgramLanguage()
    {
        CMBXResource::releaseInstance();
        if (hadOne)
            ::setenv ("LANGUAGE", before.c_str(), 1);
        else
            ::unsetenv ("LANGUAGE");
    }
    std::string before;
    bool hadOne = false;
};
} // namespace

TEST (Guides, EffectGuideNamesEveryModuleModelAndSettingInEveryLanguage)
{
    CMBXResource::getInstance();
    CPKEffectManager engine;
    for (const auto& language : languages)
    {
        SCOPED_TRACE (language.locale);
        const auto text = pdfText (textIn (language.id, "PDFManual_FileName_EffectGuide"));
        ASSERT_TRUE (text.contains (normalised (textIn (language.id, "Common_Guide_EffectGuide_Title"))));
        const auto settingHead = textIn (language.id, "Common_Guide_EffectGuide_Setting");
        int models = 0;
        for (int m = 0; m < CPKEffectTables::numModules; ++m)
        {
            const auto* module = CPKEffectTables::module (m);
            ASSERT_NE (module, nullptr);
            EXPECT_TRUE (text.contains (module->ModuleFullName)) << module->ModuleFullName;
            for (int k = 0; k < CPKEffectTables::numModels (m); ++k)
            {
                const auto* model = CPKEffectTables::model (m, k);
                ASSERT_NE (model, nullptr);
                const auto name = normalised (model->columns[ModelAttribute::ModelFullName]);
                EXPECT_TRUE (text.contains (name)) << m << "/" << k << " " << name;
                ++models;
                auto* unit = engine.getEffect (0, m, k);
                if (unit == nullptr)
                    continue;
                // The model's heading (its short name beside it when that differs) and what it is,
                // or the table's head, then its settings in order.
                const auto& shortName = model->columns[ModelAttribute::ModelAbbrName];
                const auto heading = shortName.isNotEmpty() && shortName != model->columns[ModelAttribute::ModelFullName]
                                         ? name + " (" + normalised (shortName) + ")"
                                         : name;
                const auto description = normalised (textIn (language.id, model->columns[ModelAttribute::LocalizedKey].toRawUTF8())
                                                         .replace ("##", " "));
                const auto next = description.isNotEmpty() ? description : settingHead;
                int at = text.indexOf (" " + heading + " " + next);
                EXPECT_GE (at, 0) << heading;
                for (int i = 0; i < engine.getNumProgramParameters (0, m, k) && at >= 0; ++i)
                {
                    const auto setting = parameterName (*unit, i);
                    const int found = text.indexOf (at, " " + setting + " ");
                    EXPECT_GE (found, 0) << heading << ": " << setting;
                    at = found;
                }
            }
        }
        EXPECT_GT (models, 100);
    }
    CMBXResource::releaseInstance();
}

TEST (Guides, ShortcutListNamesEveryKeyTheMenusRegisterInEveryLanguage)
{
    juce::ScopedJuceInitialiser_GUI gui;
    for (const auto& language : languages)
    {
        SCOPED_TRACE (language.locale);
        ProgramLanguage inUse (language.locale);
        ASSERT_EQ (CMBXResource::userInterfaceLanguage(), language.id);
        const auto text = pdfText (textIn (language.id, "PDFManual_FileName_Shortcut"));
        auto commands = std::make_unique<CPKCommandManager>();
        juce::Array<int> ids;
        commands->collectCommandIds (commands->getMenu(), ids);
        int keys = 0;
        for (int id : ids)
        {
            juce::ApplicationCommandInfo info (id);
            commands->getCommandInfo (commands->getMenu(), id, info);
            for (const auto& key : info.defaultKeypresses)
            {
                // The command's name, then its key in the next column, named as the menus name it.
                const auto row = normalised (info.shortName) + " " + CPKMenuShortcut::describe (key);
                EXPECT_TRUE (text.contains (row)) << id << ": " << row;
                // Nor the toolkit's own words for it ("ctrl + shift + alt + N", "spacebar", "cursor right").
                const auto toolkitWords = key.getTextDescription();
                if (toolkitWords != CPKMenuShortcut::describe (key))
                {
                    EXPECT_FALSE (text.contains (" " + toolkitWords + " ")) << id << ": " << toolkitWords;
                }
                ++keys;
            }
        }
        EXPECT_GT (keys, 20);
    }
}

// Every key of the menu table, those of the commands no menu shows as well, is listed under the
// command's name in the guide's own language: each has a text in every table.
TEST (Guides, ShortcutListNamesEveryCommandInTheGuidesLanguage)
{
    juce::ScopedJuceInitialiser_GUI gui;
    for (const auto& language : languages)
    {
        SCOPED_TRACE (language.locale);
        ProgramLanguage inUse (language.locale);
        const auto text = pdfText (textIn (language.id, "PDFManual_FileName_Shortcut"));
        const auto menu = CMBXResource::getInstance()->loadXml ("MenuBar", "xml");
        ASSERT_NE (menu, nullptr);
        int keys = 0;
        std::function<void (const juce::XmlElement&)> walk = [&] (const juce::XmlElement& parent) {
            for (auto* item : parent.getChildIterator())
            {
                walk (*item);
                const auto key = CPKMenuShortcut::keyPressOf (*item);
                if (! key.isValid() || item->getBoolAttribute ("DontShowOnWindows"))
                    continue;
                ++keys;
                const auto name = textIn (language.id, item->getStringAttribute ("LocalizedKeyDefault").toRawUTF8());
                ASSERT_TRUE (name.isNotEmpty()) << item->getStringAttribute ("Name") << " has no text in this table";
                const auto row = normalised (name) + " " + CPKMenuShortcut::describe (key);
                EXPECT_TRUE (text.contains (row)) << row;
            }
        };
        walk (*menu);
        EXPECT_GT (keys, 20);
    }
}

TEST (Guides, OwnersManualAndSetupGuideAreThereInEnglish)
{
    const auto manual = pdfText (textIn (1033, "PDFManual_FileName_OwnersManual"));
    EXPECT_TRUE (manual.contains ("Plektra Owner's Manual"));
    // The menu commands that open each window, named with their menus as the menu bar names them.
    for (const auto& [menu, item] : std::initializer_list<std::pair<const char*, const char*>> {
             { "Menu_System_File", "Menu_System_File_NewSourceList" },
             { "Menu_System_File", "Menu_System_File_AddToLibrary" },
             { "Menu_System_File", "Menu_System_File_GetInfo" },
             { "Menu_System_File", "Menu_System_File_ImportCD" },
             { "Menu_System_File", "Menu_System_File_ImportGuitarProgram" },
             { "Menu_System_Control", "Menu_System_Control_RecStandby" },
             { "Menu_System_Control", "Menu_System_Control_GoToNextMarker" },
             { "Menu_System_View", "Menu_System_View_OpenMarkerList" },
             { "Menu_System_View", "Menu_System_View_OpenSieveEditPanel" },
             { "Menu_System_View", "Menu_System_View_OpenPedalSettings" },
             { "Menu_System_Options", "Menu_System_Options_Preferences" },
             { "Menu_System_Help", "Menu_System_Help_Login" },
             { "Menu_System_Help", "Menu_System_Help_CheckUpdate" } })
    {
        const auto path = normalised (textIn (1033, menu) + " > " + textIn (1033, item));
        EXPECT_TRUE (manual.contains (path)) << path;
    }
    // The windows in the words they show: their titles, and every tab of Preferences.
    for (const auto* key : { "DialogWindowTitle_GetInfo", "Preferences_Window_Title", "Login_Window_Title",
                             "MarkerList_Column_GuitarProgram", "Preferences_Tab_General", "Preferences_Tab_Hardware",
                             "Preferences_Tab_Player", "Preferences_Tab_Recording", "Preferences_Tab_GuitarProgram",
                             "Preferences_Tab_Sieve", "Preferences_Tab_PlektraNET", "ImportCD_SelectAllButton",
                             "Calibration_Message_Step1_BeforeStarting" })
    {
        const auto words = normalised (textIn (1033, key).replace ("##", " "));
        EXPECT_TRUE (manual.contains (words)) << key << ": " << words;
    }
    // The menu bar's old names for the library's commands are gone.
    EXPECT_FALSE (manual.contains ("New Playlist"));
    // An item's menu as the library views build it, every entry in their order.
    {
        CMBXResource english (CMBXResource::embeddedFinder (1033), true);
        const auto entries = CPKLocalListViewBase::itemMenuTexts (english);
        ASSERT_GE (entries.size(), 5);
        EXPECT_TRUE (entries.contains ("Show in File Manager"));
        juce::StringArray quoted;
        for (const auto& e : entries)
            quoted.add ("\"" + e + "\"");
        const auto listed = quoted.joinIntoString (", ", 0, quoted.size() - 1) + " and " + quoted[quoted.size() - 1];
        EXPECT_TRUE (manual.contains ("(a right click) offers " + normalised (listed) + ".")) << listed;
    }
    // The set-up guide carries the README's installation steps.
    const auto setup = pdfText (textIn (1033, "PDFManual_FileName_InstallSetupGuide"));
    juce::StringArray readme;
    juce::File (juce::String ((plektra::test::sourceDir() / "README.md").string())).readLines (readme);
    const int from = readme.indexOf ("## Installing");
    ASSERT_GE (from, 0);
    for (const auto& command : { "cmake --preset release", "sudo apt install ./build/release/plektra_*_amd64.deb" })
    {
        EXPECT_TRUE (readme.joinIntoString ("\n").contains (command));
        EXPECT_TRUE (setup.contains (command)) << command;
    }
}
