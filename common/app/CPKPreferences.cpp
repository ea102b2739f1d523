#include "common/app/CPKPreferences.h"

#include "common/app/CPKPreferencesUpgrades.h"
#include "platform/SafeFile.h"
#include "platform/XmlReader.h"
#include "common/library/CPKLibraryManager.h"
#include "common/library/CPKVersion.h"
#include "common/library/CPKXml.h"
#include "marlow_juce/common/CMBXLog.h"
#include "marlow_juce/common/CMBXResource.h"

#include <cmath>
#include <cstdio>

namespace
{
juce::File defaultPreferencesFile()
{
    const auto folder = CMBXResource::getApplicationDataFolder (true, true, "ALDOR", "Plektra");
    return juce::File (folder).getChildFile ("Preferences.xml");
}
} // namespace

CPKPreferences::CPKPreferences() : file (defaultPreferencesFile()) {}

CPKPreferences::CPKPreferences (const juce::File& f) : file (f) {}

CPKPreferences::~CPKPreferences()
{
    if (document != nullptr && savingEnabled && ! closedAfterShutdownSave.load())
        writeFile();
}

void CPKPreferences::closeAfterShutdownSave() { closedAfterShutdownSave.store (true); }

bool CPKPreferences::refusesChange (const juce::String& what) const
{
    if (! closedAfterShutdownSave.load())
        return false;
    if (auto* log = CMBXLog::instance())
        log->write ("Preferences: " + what + " after the shutdown save was refused\n");
    return true;
}

juce::XmlElement* CPKPreferences::findChild (const juce::XmlElement* parent, const juce::String& tag)
{
    if (parent == nullptr)
        return nullptr;
    for (auto* child : parent->getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tag))
            return child;
    return nullptr;
}

int CPKPreferences::findAttribute (const juce::XmlElement* element, const juce::String& name)
{
    if (element == nullptr)
        return -1;
    for (int i = 0; i < element->getNumAttributes(); ++i)
        if (element->getAttributeName (i).equalsIgnoreCase (name))
            return i;
    return -1;
}

bool CPKPreferences::parseBool (const juce::String& text)
{
    // The library files' rule, so a flag reads the same in either file.
    return CPKXml::parseBool (text);
}

juce::String CPKPreferences::formatDouble (double value)
{
    // "%.9g" in the "C" locale whatever the process locale is: a setting written under a locale
    // with a decimal comma ("0,53") would read back as 0.
    return CPKXml::formatReal (value);
}

//==============================================================================
void CPKPreferences::loadTemplate()
{
    std::lock_guard<std::recursive_mutex> guard (documentLock);
    if (templateElement != nullptr)
        return;
    if (auto* resources = CMBXResource::instance())
        templateElement = resources->loadXml ("Preferences_Template", "xml");
    else
    {
        // Stores made without the resource store (tools, tests) still get the defaults.
        CMBXResource local;
        templateElement = local.loadXml ("Preferences_Template", "xml");
    }
}

void CPKPreferences::load()
{
    std::unique_ptr<juce::XmlElement> loaded;
    damagedBackup = juce::File();
    loadError.clear();

    if (file.existsAsFile())
    {
        // The checked reader takes UTF-16 by its byte-order mark and UTF-8 otherwise, and refuses
        // what would throw JUCE's parser off (broken text, nesting no file of ours has).
        juce::MemoryBlock bytes;
        const bool readable = file.loadFileAsData (bytes);
        if (readable && bytes.getSize() > 0)
        {
            juce::String dropped;
            loaded = plektra::platform::xml::parse (bytes.getData(), bytes.getSize(), &loadError, &CPKXml::storedFileBounds(),
                                                    &dropped);
            if (loaded == nullptr && loadError.isEmpty())
                loadError = "the file holds no XML element";
            // Another program's document is no settings file: taken, the settings would be written
            // back inside it.
            if (loaded != nullptr && loaded->getTagName() != "Preferences")
            {
                loadError = "the file holds no settings (its root element is <" + loaded->getTagName().substring (0, 40) + ">)";
                loaded.reset();
            }
            if (loaded != nullptr && dropped.isNotEmpty())
                std::fprintf (stderr, "Plektra: %s had more than the settings keep: dropped %s\n", file.getFullPathName().toRawUTF8(),
                              dropped.toRawUTF8());
        }
        else if (! readable)
            loadError = "the file cannot be read";

        if (loaded == nullptr && loadError.isNotEmpty())
        {
            // Never overwrite what the user had: keep the damaged file beside the new one.
            damagedBackup = plektra::platform::safefile::keepAside (file);
            std::fprintf (stderr, "Plektra: %s is damaged (%s); kept as %s, starting from the defaults\n",
                          file.getFullPathName().toRawUTF8(), loadError.toRawUTF8(),
                          damagedBackup.getFullPathName().toRawUTF8());
        }
    }

    if (loaded == nullptr)
        loaded = std::make_unique<juce::XmlElement> ("Preferences");

    loadTemplate();
    {
        std::lock_guard<std::recursive_mutex> guard (documentLock);
        document = std::move (loaded);
        // Whole sections only: a section the file has is never completed from the template.
        if (templateElement != nullptr)
            for (auto* section : templateElement->getChildIterator())
                if (findChild (document.get(), section->getTagName()) == nullptr)
                    document->addChildElement (new juce::XmlElement (*section));
    }

    upgradeRecordingFormatSetting (*this, document.get());
    upgradeAudioDeviceSettings (*this, document.get());
}

bool CPKPreferences::writeFile()
{
    juce::String text;
    {
        std::lock_guard<std::recursive_mutex> guard (documentLock);
        if (document == nullptr)
            return false;
        auto* version = findChild (document.get(), "Version");
        if (version == nullptr)
            version = document->createNewChildElement ("Version");
        version->setAttribute ("Version", applicationVersionText);
        // Declaration naming UTF-8, a blank line, then the indented document.
        text = document->toString();
    }
    juce::String error;
    if (plektra::platform::safefile::writeAtomically (file, text, 0600, &error))
        return true;
    std::fprintf (stderr, "Plektra: cannot save %s: %s\n", file.getFullPathName().toRawUTF8(), error.toRawUTF8());
    return false;
}

bool CPKPreferences::save()
{
    if (! savingEnabled || refusesChange ("a save"))
        return false;
    return writeFile();
}

//==============================================================================
juce::String CPKPreferences::findValue (const juce::String& section, const juce::String& group,
                                        const juce::String& key, bool& found) const
{
    found = false;
    auto* g = findChild (findChild (document.get(), section), group);
    const int index = findAttribute (g, key);
    if (index < 0)
        return {};
    found = true;
    return g->getAttributeValue (index);
}

bool CPKPreferences::getBoolValue (const juce::String& section, const juce::String& group, const juce::String& key,
                                   bool def) const
{
    std::lock_guard<std::recursive_mutex> guard (documentLock);
    bool found = false;
    const auto text = findValue (section, group, key, found);
    return found ? parseBool (text) : def;
}

int CPKPreferences::getIntValue (const juce::String& section, const juce::String& group, const juce::String& key,
                                 int def) const
{
    std::lock_guard<std::recursive_mutex> guard (documentLock);
    bool found = false;
    const auto text = findValue (section, group, key, found);
    return found ? text.getIntValue() : def;
}

double CPKPreferences::getDoubleValue (const juce::String& section, const juce::String& group,
                                       const juce::String& key, double def) const
{
    std::lock_guard<std::recursive_mutex> guard (documentLock);
    bool found = false;
    const auto text = findValue (section, group, key, found);
    // "nan" or "inf" in a hand-edited file is no setting: it would travel on through every unit
    // the value reaches, and a clamp there turns it into some other number that is saved back.
    const double value = found ? CPKXml::parseDouble (text) : def;
    return std::isfinite (value) ? value : def;
}

juce::String CPKPreferences::getStringValue (const juce::String& section, const juce::String& group,
                                             const juce::String& key, const juce::String& def) const
{
    std::lock_guard<std::recursive_mutex> guard (documentLock);
    bool found = false;
    const auto text = findValue (section, group, key, found);
    return found ? text : def;
}

void CPKPreferences::store (const juce::String& section, const juce::String& group, const juce::String& key,
                            const juce::String& value)
{
    if (closedAfterShutdownSave.load())
    {
        // A value stored again as it is changes nothing; only a change is refused.
        bool found = false;
        {
            std::lock_guard<std::recursive_mutex> guard (documentLock);
            if (findValue (section, group, key, found) == value && found)
                return;
        }
        refusesChange ("the change of " + section + "/" + group + "/" + key);
        return;
    }
    {
        std::lock_guard<std::recursive_mutex> guard (documentLock);
        if (document == nullptr)
            document = std::make_unique<juce::XmlElement> ("Preferences");
        auto* s = findChild (document.get(), section);
        if (s == nullptr)
            s = document->createNewChildElement (section);
        auto* g = findChild (s, group);
        if (g == nullptr)
            g = s->createNewChildElement (group);
        const int index = findAttribute (g, key);
        // An existing key keeps its place and its spelling.
        g->setAttribute (index >= 0 ? g->getAttributeName (index) : key, value);
    }
    notify (section, group, key);
}

void CPKPreferences::notify (const juce::String& section, const juce::String& group, const juce::String& key)
{
    callListeners ([&] (CPKPreferencesListener& l) { l.preferenceChanged (this, section, group, key); });
}

void CPKPreferences::setIntValue (const juce::String& section, const juce::String& group, const juce::String& key,
                                  int value)
{
    store (section, group, key, juce::String (value));
}

void CPKPreferences::setDoubleValue (const juce::String& section, const juce::String& group,
                                     const juce::String& key, double value)
{
    store (section, group, key, formatDouble (value));
}

void CPKPreferences::setStringValue (const juce::String& section, const juce::String& group,
                                     const juce::String& key, const juce::String& value)
{
    store (section, group, key, value);
}

//==============================================================================
void CPKPreferences::removeSectionElements (const juce::String& section)
{
    if (refusesChange ("the removal of " + section))
        return;
    std::lock_guard<std::recursive_mutex> guard (documentLock);
    if (document == nullptr)
        return;
    while (auto* s = findChild (document.get(), section))
        document->removeChildElement (s, true);
}

juce::XmlElement* CPKPreferences::getSectionElement (const juce::String& section, bool create)
{
    std::lock_guard<std::recursive_mutex> guard (documentLock);
    auto* s = findChild (document.get(), section);
    if (s == nullptr && create && document != nullptr)
        s = document->createNewChildElement (section);
    return s;
}

void CPKPreferences::setSectionElement (juce::XmlElement* element)
{
    if (element == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> guard (documentLock);
    if (closedAfterShutdownSave.load())
    {
        // The store takes an element given to it in every case; one of its own stays. A section
        // stored again as it is changes nothing; only a change is refused.
        auto* held = findChild (document.get(), element->getTagName());
        if (held != element && ! (held != nullptr && held->isEquivalentTo (element, false)))
            refusesChange ("the section " + element->getTagName());
        if (document == nullptr || ! document->containsChildElement (element))
            delete element;
        return;
    }
    if (document == nullptr)
        document = std::make_unique<juce::XmlElement> ("Preferences");
    auto* old = findChild (document.get(), element->getTagName());
    if (old == element)
        return;
    if (old != nullptr)
        document->replaceChildElement (old, element);
    else
        document->addChildElement (element);
}

juce::XmlElement* CPKPreferences::getGroupElement (const juce::String& section, const juce::String& group,
                                                   bool create)
{
    std::lock_guard<std::recursive_mutex> guard (documentLock);
    auto* s = getSectionElement (section, create);
    auto* g = findChild (s, group);
    if (g == nullptr && create && s != nullptr)
        g = s->createNewChildElement (group);
    return g;
}

void CPKPreferences::setGroupElement (const juce::String& section, juce::XmlElement* element)
{
    if (element == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> guard (documentLock);
    auto* s = findChild (document.get(), section);
    if (s != nullptr && closedAfterShutdownSave.load())
    {
        // Taken as a stored one would be (the caller has let it go); one of the store's own stays.
        // A group stored again as it is changes nothing; only a change is refused.
        auto* held = findChild (s, element->getTagName());
        if (held != element && ! (held != nullptr && held->isEquivalentTo (element, false)))
            refusesChange ("the group " + section + "/" + element->getTagName());
        if (! s->containsChildElement (element))
            delete element;
        return;
    }
    if (s == nullptr)
        return; // the element stays the caller's
    auto* old = findChild (s, element->getTagName());
    if (old == element)
        return;
    if (old != nullptr)
        s->replaceChildElement (old, element);
    else
        s->addChildElement (element);
}

namespace
{
// The library keeps its selected library here: it sits below the preferences and cannot ask them
// itself. Asked each time, so that preferences made or released later are the ones used.
struct LibrarySelectionStore : CPKLibraryManager::SettingsStore
{
    LibrarySelectionStore() { CPKLibraryManager::setSettingsStore (this); }
    ~LibrarySelectionStore() override
    {
        if (CPKLibraryManager::getSettingsStore() == this)
            CPKLibraryManager::setSettingsStore (nullptr);
    }

    juce::String getSelectedLibrary() override
    {
        auto* prefs = CPKPreferences::instance();
        return prefs != nullptr ? prefs->getStringValue ("LibraryManager", "Library", "SelectedLibrary", {}) : juce::String();
    }

    void setSelectedLibrary (const juce::String& idText) override
    {
        if (auto* prefs = CPKPreferences::instance())
            prefs->setStringValue ("LibraryManager", "Library", "SelectedLibrary", idText);
    }
};

LibrarySelectionStore librarySelectionStore;
} // namespace
