// Prints the tables the printed guides are made from, as JSON: every module with its models and
// each model's parameters (name, range, unit, default, hint), every menu command that has a key and
// the entries of the library views' item menu, in each language the program has a string table for. The guides are typeset from this output, so
// they always list what the program itself builds and registers.
//
//   PKGuideTables <output.json>

#include "common/effecttables/CPKEffectManagerTables.h"
#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKMenuShortcut.h"
#include "common/panes/library/CPKLocalListViewBase.h"
#include "effects/framework/ParameterRecord.h"
#include "marlow_juce/common/CMBXResource.h"
#include "platform/vst/AudioEffectX.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstring>
#include <iostream>

namespace
{
struct Language
{
    int id;
    const char* code;
};
// The languages of the string tables, English first.
constexpr Language languages[] = { { 1033, "en" }, { 1031, "ge" }, { 1036, "fr" }, { 1041, "ja" }, { 3082, "es" } };

// The texts the guides print besides the tables.
const char* const guideTextKeys[] = {
    "Common_Guide_EffectGuide_Title", "Common_Guide_EffectGuide_Intro", "Common_Guide_EffectGuide_Setting",
    "Common_Guide_EffectGuide_Range", "Common_Guide_EffectGuide_Default", "Common_Guide_EffectGuide_NoSettings",
    "Common_Guide_Shortcut_Title", "Common_Guide_Shortcut_Intro", "Common_Guide_Shortcut_Command",
    "Common_Guide_Shortcut_Key", "Common_Guide_Shortcut_Other",
    "PDFManual_FileName_OwnersManual", "PDFManual_FileName_EffectGuide", "PDFManual_FileName_InstallSetupGuide",
    "PDFManual_FileName_Shortcut",
};

juce::String textOf (const char* buffer, size_t size)
{
    size_t n = 0;
    while (n < size && buffer[n] != 0)
        ++n;
    return juce::String::fromUTF8 (buffer, static_cast<int> (n));
}

juce::String textField (AudioEffectX& unit, int index, int field)
{
    // Room for any answer: some units write more than the field's documented size.
    char answer[128] = {};
    unit.vendorSpecific (kSelectorParameterInfo, index, answer, static_cast<float> (field));
    return textOf (answer, field == kFieldName ? kNameBytes : kUnitBytes);
}

template <typename T>
T numberField (AudioEffectX& unit, int index, int field, T fallback)
{
    alignas (8) unsigned char answer[128] = {};
    std::memcpy (answer, &fallback, sizeof (T));
    unit.vendorSpecific (kSelectorParameterInfo, index, answer, static_cast<float> (field));
    T value;
    std::memcpy (&value, answer, sizeof (T));
    return value;
}

// The unit's own text for a value, as its edit panel shows it; the number itself from a unit that
// has no texts for values it does not hold.
juce::String valueText (AudioEffectX& unit, int index, float value)
{
    char text[kValueTextBytes * 2] = {};
    unit.vendorSpecific (kSelectorValueTextFor, index, text, value);
    if (const auto answer = textOf (text, sizeof (text)).trim(); answer.isNotEmpty())
        return answer;
    auto number = juce::String (value, 2);
    if (number.containsChar ('.'))
        number = number.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return number;
}

int countOf (AudioEffectX& unit, int which)
{
    VstInt32 n = 0;
    unit.vendorSpecific (kSelectorCount, which, &n, -1.0f);
    return n;
}

juce::var parameterOf (AudioEffectX& unit, int index, const std::vector<ControlAttribute>* rows,
                       const CMBXResource& strings)
{
    auto* p = new juce::DynamicObject();
    const float lo = numberField<float> (unit, index, kFieldMin, 0.0f);
    const float hi = numberField<float> (unit, index, kFieldMax, 0.0f);
    const float def = numberField<float> (unit, index, kFieldDefault, lo);
    p->setProperty ("name", textField (unit, index, kFieldName));
    p->setProperty ("unit", textField (unit, index, kFieldUnit));
    p->setProperty ("min", valueText (unit, index, lo));
    p->setProperty ("max", valueText (unit, index, hi));
    p->setProperty ("default", valueText (unit, index, std::isfinite (def) ? def : lo));
    p->setProperty ("steps", numberField<int32_t> (unit, index, kFieldSteps, 0));
    // The edit panel's controls come in parameter order; a control's hint says what it does.
    juce::String hint;
    if (rows != nullptr)
    {
        int param = 0;
        for (const auto& row : *rows)
        {
            if (row.ControlRole != ControlAttribute::Param)
                continue;
            if (param++ == index)
            {
                hint = strings.getString (row.LocalizedKey).replace ("##", " ");
                break;
            }
        }
    }
    p->setProperty ("hint", hint);
    return juce::var (p);
}

juce::var modulesOf (CPKEffectManager& engine, const CMBXResource& strings)
{
    juce::Array<juce::var> modules;
    for (int m = 0; m < CPKEffectTables::numModules; ++m)
    {
        const auto* row = CPKEffectTables::module (m);
        if (row == nullptr)
            continue;
        auto* module = new juce::DynamicObject();
        module->setProperty ("index", m);
        module->setProperty ("name", juce::String (row->ModuleFullName));
        juce::Array<juce::var> models;
        // In the order the model catalog shows them.
        const int count = CPKEffectTables::numModels (m);
        for (int position = 0; position < count; ++position)
        {
            const int k = CPKEffectTables::modelAtCatalogPosition (m, position);
            const auto* attributes = CPKEffectTables::model (m, k);
            if (k < 0 || attributes == nullptr)
                continue;
            auto* model = new juce::DynamicObject();
            model->setProperty ("index", k);
            model->setProperty ("name", attributes->columns[ModelAttribute::ModelFullName]);
            model->setProperty ("shortName", attributes->columns[ModelAttribute::ModelAbbrName]);
            model->setProperty ("description",
                                strings.getString (attributes->columns[ModelAttribute::LocalizedKey]).replace ("##", " "));
            juce::Array<juce::var> parameters;
            if (auto* unit = engine.getEffect (0, m, k))
            {
                const auto* rows = CPKEffectTables::controlRows (m, k);
                const int n = countOf (*unit, kCountProgramParameters);
                for (int i = 0; i < n; ++i)
                    parameters.add (parameterOf (*unit, i, rows, strings));
            }
            model->setProperty ("parameters", parameters);
            models.add (juce::var (model));
        }
        module->setProperty ("models", models);
        modules.add (juce::var (module));
    }
    return modules;
}

juce::String localized (const juce::XmlElement& e, const char* keyAttribute, const CMBXResource& strings)
{
    const auto text = strings.getString (e.getStringAttribute (keyAttribute));
    return text.isNotEmpty() ? text : e.getStringAttribute ("Name");
}

void addShortcuts (const juce::XmlElement& parent, const juce::String& menuName, const CMBXResource& strings,
                   juce::Array<juce::var>& out)
{
    for (auto* item : parent.getChildIterator())
    {
        if (item->getNumChildElements() > 0)
        {
            addShortcuts (*item, menuName, strings, out);
            continue;
        }
        const auto key = CPKMenuShortcut::keyPressOf (*item);
        if (! key.isValid() || item->getBoolAttribute ("DontShowOnWindows"))
            continue;
        auto* s = new juce::DynamicObject();
        s->setProperty ("id", item->getIntAttribute ("ID"));
        s->setProperty ("menu", menuName);
        s->setProperty ("command", localized (*item, "LocalizedKeyDefault", strings));
        // Named as the menus name it, in the guide's language.
        s->setProperty ("key", CPKMenuShortcut::describe (key, [&strings] (const char* textKey) { return strings.getString (textKey); }));
        out.add (juce::var (s));
    }
}

juce::var shortcutsOf (const juce::XmlElement& menu, const CMBXResource& strings)
{
    juce::Array<juce::var> shortcuts;
    // The last menu holds the commands that no menu shows; their keys work all the same.
    const int n = menu.getNumChildElements();
    for (int i = 0; i < n; ++i)
    {
        const auto* top = menu.getChildElement (i);
        const auto name = i < n - 1 ? localized (*top, "LocalizedKey", strings) : strings.getString ("Common_Guide_Shortcut_Other");
        addShortcuts (*top, name, strings, shortcuts);
    }
    return shortcuts;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: PKGuideTables <output.json>\n";
        return 2;
    }
    CMBXResource::getInstance();
    auto engine = std::make_unique<CPKEffectManager>();
    auto menu = CMBXResource::getInstance()->loadXml ("MenuBar", "xml");
    if (menu == nullptr)
    {
        std::cerr << "PKGuideTables: the program has no menu table\n";
        return 1;
    }

    juce::Array<juce::var> out;
    for (const auto& language : languages)
    {
        CMBXResource strings (CMBXResource::embeddedFinder (language.id), true);
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("id", language.id);
        entry->setProperty ("code", juce::String (language.code));
        auto* texts = new juce::DynamicObject();
        for (const char* key : guideTextKeys)
        {
            const auto text = strings.getString (key);
            if (text.isEmpty())
            {
                std::cerr << "PKGuideTables: the " << language.code << " table has no text " << key << "\n";
                return 1;
            }
            texts->setProperty (key, text);
        }
        entry->setProperty ("texts", juce::var (texts));
        entry->setProperty ("modules", modulesOf (*engine, strings));
        entry->setProperty ("shortcuts", shortcutsOf (*menu, strings));
        // As the views build the menu, so the manual lists what a right click offers.
        juce::Array<juce::var> itemMenu;
        for (const auto& text : CPKLocalListViewBase::itemMenuTexts (strings))
            itemMenu.add (text);
        entry->setProperty ("itemMenu", itemMenu);
        out.add (juce::var (entry));
    }
    auto* root = new juce::DynamicObject();
    root->setProperty ("languages", out);

    engine.reset();
    CMBXResource::releaseInstance();

    const juce::File target (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1])));
    juce::TemporaryFile temp (target);
    if (! temp.getFile().replaceWithText (juce::JSON::toString (juce::var (root))) || ! temp.overwriteTargetFileWithTemporary())
    {
        std::cerr << "PKGuideTables: cannot write " << target.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}
