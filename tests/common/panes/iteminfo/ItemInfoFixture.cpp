/*
 * Puts a change recorder on the library and a known account name in the preferences before a test,
 * and takes the recorder off before the base teardown runs. Songs go into that library under fresh
 * IDs, and editors are found by component name. Saved output is checked by writing the library to
 * disk and running xmllint on the file.
 */
#include "ItemInfoFixture.h"

#include "common/app/CPKPreferences.h"

#include <cstdio>

void ItemInfoFixture::SetUp()
{
    HeaderFixture::SetUp();
    library->addListener (&recorder);
    setUser ("tester");
}

void ItemInfoFixture::TearDown()
{
    if (library != nullptr)
        library->removeListener (&recorder);
    HeaderFixture::TearDown();
}

void ItemInfoFixture::setUser (const juce::String& name)
{
    CPKPreferences::instance()->setStringValue ("UserInfo", "Settings", "UserName", name);
}

juce::String ItemInfoFixture::addSong (std::initializer_list<std::pair<const char*, const char*>> attributes)
{
    juce::XmlElement e ("Item");
    e.setAttribute ("Type", "Music");
    const auto id = CPKLibData::newId().toString();
    e.setAttribute ("ID", id);
    e.setAttribute ("OriginalID", id);
    // Applied after the defaults, so a caller can replace Type; passing ID would make the returned
    // ID differ from the item's.
    for (auto& [name, value] : attributes)
        e.setAttribute (name, value);
    EXPECT_NE (library->addItemFromXml (&e, nullptr, { false, false }), nullptr);
    return id;
}

juce::TextEditor* ItemInfoFixture::editorNamed (juce::Component& page, const juce::String& name)
{
    for (auto* child : page.getChildren())
    {
        if (child->getName() == name)
            if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
                return editor;
        if (auto* inner = editorNamed (*child, name))
            return inner;
    }
    return nullptr;
}

juce::String ItemInfoFixture::xpathOfSavedLibrary (const juce::String& expression)
{
    const auto file = saveLibrary ("Libraries.xml");
    // The expression sits in single quotes, so its string literals need double quotes. Error text
    // from xmllint comes back in the result too.
    const auto command = "xmllint --xpath '" + expression + "' '" + file.getFullPathName() + "' 2>&1";
    std::string out;
    if (FILE* pipe = popen (command.toRawUTF8(), "r"))
    {
        char buffer[512];
        while (fgets (buffer, sizeof buffer, pipe) != nullptr)
            out += buffer;
        pclose (pipe);
    }
    return juce::String (out).trim();
}
