#include "common/library/CPKLibraryManager.h"
#include "common/library/CPKXml.h"

#include "common/app/CPKPreferences.h"
#include "marlow_juce/common/CMBXResource.h"
#include "platform/SafeFile.h"

#include <cstdio>

namespace
{
juce::File defaultFolder()
{
    return juce::File (CMBXResource::getApplicationDataFolder (true, true, "ALDOR", "Plektra"));
}
} // namespace

CPKLibraryManager::CPKLibraryManager() : CPKLibraryManager (defaultFolder()) {}

CPKLibraryManager::CPKLibraryManager (const juce::File& f) : folder (f) {}

CPKLibraryManager::~CPKLibraryManager() = default;

juce::File CPKLibraryManager::getLibraryFilePath (bool secondFile) const
{
    return folder.getChildFile (secondFile ? "Libraries2.xml" : "Libraries.xml");
}

juce::File CPKLibraryManager::getAutosaveFile() const { return folder.getChildFile (".Libraries.xml"); }

juce::File CPKLibraryManager::getAutosaveFilePath() { return defaultFolder().getChildFile (".Libraries.xml"); }

std::unique_ptr<juce::XmlElement> CPKLibraryManager::tryLoad (const juce::File& file)
{
    // Through the checked reader: JUCE's own parser reads past its buffer on broken UTF-8 and
    // recurses once per nesting level.
    juce::String why;
    auto root = CPKXml::parseFile (file, &why);
    if (root != nullptr)
        return root;
    // Never overwrite what the user had: the damaged file is kept beside the new library.
    loadError = why;
    damagedBackup = plektra::platform::safefile::keepAside (file);
    std::fprintf (stderr, "Plektra: library file %s is damaged (%s); kept as %s\n", file.getFullPathName().toRawUTF8(),
                  why.toRawUTF8(), damagedBackup.getFullPathName().toRawUTF8());
    return nullptr;
}

int CPKLibraryManager::initialise()
{
    CMBXScopedLock classGuard (getClassLock());
    int result = loadedNormally;
    bool damaged = false;
    loadError.clear();
    std::unique_ptr<juce::XmlElement> loaded;

    const auto autosave = getAutosaveFile();
    if (autosave.existsAsFile())
    {
        loaded = tryLoad (autosave);
        damaged = loaded == nullptr;
        if (loaded != nullptr)
            result = loadedFromAutosaveCopy;
    }
    for (bool second : { false, true })
    {
        if (loaded != nullptr)
            break;
        const auto file = getLibraryFilePath (second);
        if (! file.existsAsFile())
            continue;
        loaded = tryLoad (file);
        damaged = damaged || loaded == nullptr;
    }
    // A damaged file costs the user data, even when an older file could stand in for it.
    if (result != loadedFromAutosaveCopy && damaged)
        result = damagedFileReplacedByTemplate;
    if (loaded == nullptr)
    {
        CMBXResource local;
        auto* resources = CMBXResource::instance() != nullptr ? CMBXResource::instance() : &local;
        loaded = resources->loadXml ("Libraries2_Template", "xml");
    }
    if (loaded == nullptr)
        loaded = std::make_unique<juce::XmlElement> ("Libraries");

    {
        CMBXScopedLock guard (itemLock);
        document = std::move (loaded);
        dataVersion = document->getStringAttribute ("PlektraVersion");
    }

    if (auto* prefs = CPKPreferences::instance())
    {
        const auto stored = prefs->getStringValue ("LibraryManager", "Library", "SelectedLibrary", {});
        selectedLibraryId = stored.isNotEmpty() ? juce::Uuid (stored) : juce::Uuid::null();
    }
    callListeners ([this] (CPKLibraryListener& l) { l.selectedLibraryChanged (this); });
    return result;
}

bool CPKLibraryManager::saveToFile (const juce::File& file)
{
    callListeners ([this] (CPKLibraryListener& l) { l.libraryWillBeSaved (this); });
    juce::String text;
    {
        CMBXScopedLock guard (itemLock);
        if (document == nullptr)
            return false;
        text = document->toString();
    }
    juce::String error;
    if (plektra::platform::safefile::writeAtomically (file, text, 0644, &error))
        return true;
    std::fprintf (stderr, "Plektra: cannot save the library to %s: %s\n", file.getFullPathName().toRawUTF8(),
                  error.toRawUTF8());
    return false;
}

void CPKLibraryManager::saveSelectedLibrarySetting()
{
    if (auto* prefs = CPKPreferences::instance())
        prefs->setStringValue ("LibraryManager", "Library", "SelectedLibrary",
                               selectedLibraryId.isNull() ? juce::String() : selectedLibraryId.toString());
}

void CPKLibraryManager::notifyLibraryContentsChanged (CPKLibData* library)
{
    callListeners ([&] (CPKLibraryListener& l) { l.libraryContentsChanged (this, library); });
}

// The node tree over the document arrives with the library's own work; until then no item can be
// found and the provider answers null.
CPKLibData* CPKLibraryManager::acquireItem (const juce::Uuid&, const juce::Uuid&) { return nullptr; }
void CPKLibraryManager::releaseItem (CPKLibData*) {}
CPKItemData* CPKLibraryManager::copyItem (const juce::Uuid&, const juce::Uuid&) { return nullptr; }
CPKItemData* CPKLibraryManager::getPreviousItem (const juce::Uuid&, const juce::String&, bool) { return nullptr; }
CPKItemData* CPKLibraryManager::getNextItem (const juce::Uuid&, const juce::String&, bool) { return nullptr; }

void CPKLibraryManager::notifyItemModified (CPKLibData* item)
{
    callListeners ([&] (CPKLibraryListener& l) { l.itemModified (this, item); });
}
