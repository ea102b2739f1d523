#pragma once

#include "common/library/CPKDataProvider.h"
#include "common/library/CPKLibraryListener.h"
#include "marlow_juce/common/CMBXListenerOwner.h"
#include "marlow_juce/common/CMBXSingleton.h"

#include <juce_core/juce_core.h>

#include <memory>

// The owner of the library: loads the library files at start-up, keeps the library document and
// saves it (at shutdown into "Libraries.xml", by the auto-save into ".Libraries.xml"). Folder,
// list and item operations grow on top of the document.
class CPKLibraryManager : public CMBXSingleton<CPKLibraryManager>,
                          public CMBXListenerOwner<CPKLibraryListener>,
                          public CPKDataProvider
{
public:
    enum LoadResult
    {
        loadedNormally = 0,
        damagedFileReplacedByTemplate = 1,
        loadedFromAutosaveCopy = 2
    };

    CPKLibraryManager();
    // A manager over another folder (tests).
    explicit CPKLibraryManager (const juce::File& folder);
    ~CPKLibraryManager() override;

    CMBXCriticalSection& getLock() override { return itemLock; }

    // [message] Loads ".Libraries.xml" when it exists, else "Libraries.xml", else "Libraries2.xml",
    // else the built-in template; a file that does not parse is kept aside under a dated name and
    // the next candidate is tried. Restores the selected library.
    int initialise();

    // [message] Tells the listeners, then writes the whole document through a temporary file.
    // False when it could not be written; the old file is then unchanged.
    bool saveToFile (const juce::File& file);

    void saveSelectedLibrarySetting();

    juce::File getLibraryFilePath (bool secondFile) const;
    juce::File getAutosaveFile() const;
    static juce::File getAutosaveFilePath();

    // [message] The library document (root "Libraries"); null before initialise.
    juce::XmlElement* getDocument() noexcept { return document.get(); }
    juce::File getDamagedFileBackup() const { return damagedBackup; }
    // Why the last damaged file was set aside ("the file is not valid UTF-8", ...); empty otherwise.
    juce::String getLoadError() const { return loadError; }
    juce::String getDataVersion() const { return dataVersion; }

    // Tells the listeners that an item changed (the auto-save listens).
    void notifyLibraryContentsChanged (CPKLibData* library);

    // CPKDataProvider
    CPKLibData* acquireItem (const juce::Uuid& itemId, const juce::Uuid& libraryId) override;
    void releaseItem (CPKLibData* node) override;
    CPKItemData* copyItem (const juce::Uuid& itemId, const juce::Uuid& libraryId) override;
    CPKItemData* getPreviousItem (const juce::Uuid& itemId, const juce::String& type, bool wrap) override;
    CPKItemData* getNextItem (const juce::Uuid& itemId, const juce::String& type, bool wrap) override;
    juce::Uuid getSelectedLibraryId() override { return selectedLibraryId; }
    void notifyItemModified (CPKLibData* item) override;
    void lock() override { itemLock.lock(); }
    void unlock() override { itemLock.unlock(); }

private:
    std::unique_ptr<juce::XmlElement> tryLoad (const juce::File& file);

    juce::File folder;
    CMBXCriticalSection itemLock;
    std::unique_ptr<juce::XmlElement> document;
    juce::Uuid selectedLibraryId { juce::Uuid::null() };
    juce::String dataVersion;
    juce::File damagedBackup;
    juce::String loadError;
};
