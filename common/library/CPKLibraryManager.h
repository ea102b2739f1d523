#pragma once

#include "common/library/CPKDataProvider.h"
#include "common/library/CPKLibraryListener.h"
#include "common/library/CPKLibraryWriter.h"
#include "common/library/CPKSearchIndex.h"
#include "marlow_juce/common/CMBXListenerOwner.h"
#include "marlow_juce/common/CMBXSingleton.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class CPKListData;
class CPKLibrarySaveQueue;

// How addItem and its relatives treat one item. A named value rather than two bools, so that no
// caller can swap the two.
struct CPKAddItemOptions
{
    bool notify = true;         // tell the listeners (itemAdded) about the entry in the given library
    bool checkSupported = true; // refuse an item that CPKLibData::isItemSupported rejects
};

// The one owner of the library tree: the "Libraries" root, its folders, libraries and entries.
// Loads the library files at start-up, completes them with the built-in folders and libraries and
// the presets, offers the tree operations to views, importers and the player, and saves the tree
// through a temporary file.
//
// Locks, taken in this order where more than one is held: the class lock (creation, loading,
// destruction), the item lock (getLock, CPKDataProvider::lock: the focused item, item data replaced
// or written by the player), the tree lock (every child list, parent link, reference list, the
// selected and displayed nodes). All are re-entrant. Every walk of the tree holds the tree lock, so
// look-ups from the player and the views are safe while an import thread adds items. Listeners are
// called on the caller's thread with the operation's lock held; a listener called under the tree lock
// must not take the item lock.
class CPKSearchWords;

class CPKLibraryManager : public CMBXSingleton<CPKLibraryManager>,
                          public CMBXListenerOwner<CPKLibraryListener>,
                          public CPKDataProvider
{
public:
    enum LoadResult
    {
        loadedNormally = 0,
        damagedFileReplacedByTemplate = 1,
        loadedFromAutosaveCopy = 2,
        // The auto-save copy was damaged and kept aside (getDamagedFileBackup); the library file
        // was loaded in its place.
        damagedAutosaveCopyKeptAside = 3,
        // A copy that a quit kept because the library file could not be written, loaded; the
        // file, the reason and the copy are named by getKeptCopyNotes and getLoadedCopy.
        loadedFromKeptCopy = 4
    };

    // IDs of built-in nodes other parts of the program name.
    static constexpr const char* rootId = "155835e1e168c622b9897ddb1a5038c1";
    static constexpr const char* localFolderId = "f073fb1f90c9214aa6466a5a26af966a";
    static constexpr const char* myLibraryFolderId = "52edcdf1cc59400ec4f036611a505d63";
    static constexpr const char* guitarProgramsFolderId = "8b632a2dbfaca99b167d83bf2ebc0fc8";
    static constexpr const char* allMusicId = "3f0a9d5e7c2b4e61a8d4b0c7e915f2a3";
    static constexpr const char* allEffectProgramsId = "be83859c0879f25f413476996e41f87a";
    static constexpr const char* allSieveProgramsId = "c17a240d2769d765f8cbcf04f5cfd2e2";
    static constexpr const char* myDownloadsId = "304d4d27c8cf982bf581e7da1df0919d";
    static constexpr const char* topHitId = "6d17071a6f66a08b1577c4c2d345f6ff";
    static constexpr const char* itunesLibraryId = "8af74c816552a7feae9f1fd02ea9bdea";
    static constexpr const char* myRecordingsId = "a46c1e08d39b4f2c9e7a5b3d60f81c24";
    static constexpr const char* presetGuitarProgramsId = "5b8e2f7a1c0d4936b4e8a2d9c7f16e05";
    static constexpr const char* presetSieveProgramsId = "d2c94a61e8f54b07a3b1c6e0f9d8725b";

    CPKLibraryManager();
    // A manager over another folder (tests, tools).
    explicit CPKLibraryManager (const juce::File& folder);
    ~CPKLibraryManager() override;

    CMBXCriticalSection& getLock() override { return itemLock; }
    CMBXCriticalSection& getTreeLock() noexcept { return treeLock; }

    //==============================================================================================
    // Files

    // [message] Loads ".Libraries.xml" (unless it is older than the library file: it is then kept
    // aside), else "Libraries.xml", else "Libraries2.xml", else the built-in template. A file that
    // does not parse, or is no library, is kept aside under a dated name, reported, and the next one
    // tried. Upgrades every item, completes the tree (built-in nodes, presets) and restores the
    // selected library. 0 normally, 1 when a damaged file was set aside, 2 from the auto-save copy.
    int initialise();

    // [message] Tells the listeners (libraryWillBeSaved), then writes the whole tree to `file`
    // through a temporary file, flushed and renamed, and returns once it is written. False when it
    // could not be written: the old file stays. A library file made read-only is not replaced. The
    // library file that already holds this tree is not written again. The auto-save copy's place
    // takes the copy (unflushed, as saveUserChange writes it). Every write of the library ends in
    // the one teller, once for the writes that fail in a row (see setSaveFailureTeller).
    bool saveToFile (const juce::File& file);

    // [message] Keeps what the user asked to keep (a program saved or saved as new, an item renamed
    // or deleted, a take filed): the tree as it is now goes into the auto-save copy before this
    // returns (written, not flushed: a kill of the program cannot take it, and the next start loads
    // the copy), then into the library file on a thread of its own (flushed and renamed; a newer
    // tree given meanwhile takes the place of one still waiting), after which the copy goes. True
    // when the copy was written, in the settings folder or, when that refuses it, in the first of the
    // fallback folders that takes it. A failure of either write is told at once.
    bool saveUserChange();
    // [any] Returns once the library file's writes given so far are done.
    void waitForWrites();

    // What a write of the library could not do, as the user is told it.
    struct SaveFailure
    {
        juce::File file;      // the file that was not written
        int errorNumber = 0;  // the system's errno of the step that failed; 0 when it gave none
        juce::String detail;  // the writer's own words, for the log
        bool atQuit = false;  // said as the program quits (saveBeforeQuit)
        juce::File keptIn;    // at quitting: the copy that holds the tree instead, if written
    };
    using SaveFailureTeller = std::function<void (const SaveFailure&)>;
    // [message] Who tells the user; the GUI installs one. It is called on the thread of the write
    // (the save queue's for the library file), outside the manager's locks. Without one a failure
    // is only logged.
    void setSaveFailureTeller (SaveFailureTeller teller);
    // [any] Whether the library file's last write failed: it lacks what changed since.
    bool isUnsaved() const;
    // [message] As the program is asked to quit, while a box can still be shown. Whenever the
    // library file lacks anything of this run's tree (a write failed, or a change was never saved)
    // it is written now; when that fails, the tree goes into the auto-save copy with a note of the
    // file and the reason (which the next start loads and tells of), and the failure is said. True
    // when the library file holds the tree.
    bool saveBeforeQuit();

    // [any] The library document's bytes as the writes give them to the file.
    std::string writeLibraryText (const plektra::librarywriter::DocumentNotes& notes = {});
    // Where the copy goes when the settings folder takes none (the program's manager: the user's
    // XDG state and cache folders, each with a "Plektra" folder, under PLEKTRA_HOME when that is
    // set; none for a manager over another folder unless given). The next start looks there too.
    void setFallbackCopyFolders (const juce::Array<juce::File>& folders) { fallbackFolders = folders; }
    static juce::Array<juce::File> userFallbackFolders();
    // Every place a copy may be, the settings folder's first.
    juce::Array<juce::File> getCopyPlaces() const;
    // The copy the last initialise loaded (empty when none), and, for loadedFromKeptCopy, what
    // the quit that kept it noted: the library file and why it could not be written.
    juce::File getLoadedCopy() const { return loadedCopy; }
    plektra::librarywriter::DocumentNotes getKeptCopyNotes() const { return loadedNotes; }

    // [any] The whole library document as a juce::XmlElement copy of the tree.
    std::unique_ptr<juce::XmlElement> createLibraryDocument();

    void saveSelectedLibrarySetting();

    // Where the selected library is kept between runs: the application's preferences, which sit
    // above the library and hand a store in when their code is part of the program. Without one the
    // selection starts at All Guitar Programs and is not kept.
    struct SettingsStore
    {
        virtual ~SettingsStore() = default;
        // The stored ID text; empty when there is none (or no preferences yet).
        virtual juce::String getSelectedLibrary() = 0;
        virtual void setSelectedLibrary (const juce::String& idText) = 0;
    };
    // [any] Null takes the store out again.
    static void setSettingsStore (SettingsStore* store) noexcept;
    static SettingsStore* getSettingsStore() noexcept;

    juce::File getLibraryFilePath (bool secondFile) const;
    juce::File getAutosaveFile() const;
    static juce::File getAutosaveFilePath();
    // The built-in template (resource "Libraries2_Template"), owned by the caller; null when missing.
    static std::unique_ptr<juce::XmlElement> loadLibraryTemplate();

    juce::File getDamagedFileBackup() const { return damagedBackup; }
    // Why the last damaged file was set aside ("the file is not valid UTF-8", ...); empty otherwise.
    juce::String getLoadError() const { return loadError; }
    // An auto-save copy older than the library file, kept aside and not loaded; empty when none.
    juce::File getStaleAutosaveBackup() const { return staleAutosaveBackup; }
    juce::String getDataVersion() const { return dataVersion; }

    // Replaces the file writer of the library file and its copies (tests inject a full disk). The
    // default writes through SafeFile (the copies unflushed). On failure it says why in words and,
    // where the system gave one, as an errno. A write still on the save queue's thread reads the
    // writer it began with: the new one takes over once that write is done.
    using FileWriter = std::function<bool (const juce::File&, const juce::String&, juce::String* error, int* errorNumber)>;
    void setFileWriter (FileWriter writer)
    {
        waitForWrites();
        fileWriter = std::move (writer);
    }

    //==============================================================================================
    // The tree. Look-ups add no count: the node stays owned by the tree.

    CPKLibData* getRoot() const noexcept { return root; }
    CPKLibData* getSelectedNode() const noexcept { return selectedNode; }

    CPKLibData* findNode (const juce::Uuid& id, CPKLibData* start, bool recursive);
    CPKLibData* findItem (const juce::Uuid& id, const juce::String& type, CPKLibData* library, bool recursive);
    CPKLibData* findMasterLibrary (const juce::String& type, CPKLibData* start = nullptr);
    CPKLibData* findLibrary (const juce::Uuid& id, CPKLibData* start, bool recursive);
    CPKLibData* findFolder (const juce::Uuid& id, CPKLibData* start, bool recursive);
    CPKLibData* getLibrary (const juce::Uuid& id, bool restoreBuiltIn);
    CPKLibData* getFolder (const juce::Uuid& id, bool restoreBuiltIn);
    bool isDescendantOf (const juce::Uuid& folderId, const juce::Uuid& nodeId);
    bool libraryContainsType (const juce::String& type, CPKLibData* library);
    CPKLibData* getFirstItemOfType (const juce::String& type, CPKLibData* library);
    bool isLibraryEditable (const juce::Uuid& id);
    juce::String getLibraryItemType (const juce::Uuid& libraryId);
    CPKItemData* getPreviousItemOfType (CPKLibData* item, const juce::String& type, bool wrap);
    CPKItemData* getNextItemOfType (CPKLibData* item, const juce::String& type, bool wrap);

    //==============================================================================================
    // Selection

    void setSelectedLibrary (CPKLibData* node, bool force);
    bool selectLibraryById (const juce::Uuid& id, bool force);
    CPKLibData* getSelectedLibrary (bool editableOnly);
    void setDisplayedLibrary (CPKLibData* library);
    CPKLibData* getDisplayedLibrary();
    juce::Uuid getDisplayedLibraryId();
    CPKLibData* getMyLibraryFolder();
    juce::Uuid getTargetFolderId();
    void setFocusedItem (const juce::Uuid& id);
    juce::Uuid getFocusedItemId();

    //==============================================================================================
    // Items

    CPKLibData* addItem (CPKLibData* item, CPKLibData* library, CPKAddItemOptions options = {});
    CPKLibData* addItemFromXml (const juce::XmlElement* item, CPKLibData* library, CPKAddItemOptions options = {});
    // A song item for the audio file, read by the tag reader; null when none can read it.
    CPKLibData* addAudioFile (const juce::File& file, CPKLibData* library, bool checkSupported = true);
    CPKLibData* importFile (const juce::String& path, CPKLibData* library, bool notify);
    // The song entry of `library` whose file is `file` (its "Path"); null when none. Counts nothing:
    // the entry stays the tree's.
    CPKLibData* findSongByPath (const juce::File& file, CPKLibData* library);
    // Reads an audio file's tags into an item element ("Name" and the tag attributes); false when the
    // file cannot be read. The default takes the file name; the importers install the tag readers.
    using TagReader = std::function<bool (const juce::File&, juce::XmlElement&)>;
    void setTagReader (TagReader reader) { tagReader = std::move (reader); }

    // Every change of an item's element ends here: the search index folds the item's texts again.
    void markItemModified (CPKLibData* item, bool notify);
    void notifyLibraryContentsChanged (CPKLibData* library);
    void requestItemSelection (const juce::Uuid& itemId);
    void removeItem (CPKLibData* entry, bool notify);
    bool removeItemById (const juce::Uuid& id, CPKLibData* library, bool notify);
    void clearLibrary (CPKLibData* library);
    // Under the tree lock: the online library's children become `entries` (taken over, in order),
    // without notifications; they are this run's search results and never saved.
    void setOnlineResults (CPKLibData* library, const std::vector<CPKLibData*>& entries);
    bool replaceItemData (const juce::Uuid& id, const juce::XmlElement& data);
    bool updateItemAvailability (CPKLibData* node);

    //==============================================================================================
    // Folders and libraries

    bool removeNode (CPKLibData* node, bool force);
    bool removeNodeById (const juce::Uuid& id, bool force);
    CPKLibData* createBuiltInFolder (const juce::Uuid& id);
    CPKLibData* createBuiltInLibrary (const juce::Uuid& id);
    static bool isBuiltInId (const juce::Uuid& id);
    CPKListData* newFolderData (const juce::String& name, const juce::Uuid& id);
    CPKListData* newLibraryData (const juce::String& name, const juce::String& place, const juce::Uuid& id);
    void collectFolderItems (CPKListData* target, CPKLibData* folder);
    juce::Uuid addLibrary (const juce::String& name, const juce::String& place, const juce::Uuid& parentFolderId,
                           const juce::Uuid& id);
    CPKLibData* createFolder (const juce::String& name, const juce::Uuid& parentId);
    // Lists outside the tree, owned by the caller: give them back with releaseItem.
    CPKLibData* createTemporaryLibrary (const juce::Uuid& folderId);
    CPKLibData* createFilteredLibrary (CPKLibData* library, const juce::StringArray& types);
    CPKLibData* createWorkingList (CPKLibData* list, const juce::StringArray& types)
    {
        return createFilteredLibrary (list, types);
    }
    CPKLibData* createLibraryFromXml (const juce::XmlElement& source);
    std::unique_ptr<juce::XmlElement> createLibraryXml (CPKLibData* library);

    // What a local search looks through: the source's element with its attributes and, for every
    // item entry, the master item's attributes under the entry's own "ID", "OriginalID" and
    // "Order" (the entry's place among the source's items); the caller owns it. Null without a
    // source. With `words`, only the entries whose masters match them are copied: the others are
    // compared in the search index (an item outside it has its element folded then). The tree lock is taken searchSlice entries at a time, so that a
    // search thread keeps the message thread waiting for one slice at most; `stop` ends it early
    // (null). The entries may change between two slices: a later search covers what one missed.
    // With `entriesOnly`, an entry's copy is an "Item" element with the entry's "ID" and "Order" and
    // nothing else: for a caller that takes the items back from the tree by their IDs
    // (createLibraryFromXml), which then needs no copy of each master's attributes.
    static constexpr size_t searchSlice = 512;
    std::unique_ptr<juce::XmlElement> copyForSearch (CPKLibData* source, const CPKSearchWords* words = nullptr,
                                                     const std::function<bool()>& stop = {}, bool entriesOnly = false);
    void appendLibraryItemsXml (juce::XmlElement& parent, CPKLibData* library);
    // [any] What the search index takes beside the tree, in bytes.
    size_t getSearchIndexBytes();
    // [any] Whether the search index holds the item's (its master's) texts.
    bool isInSearchIndex (CPKLibData* item);

    void moveItems (const juce::Uuid& libraryId, const juce::Uuid& anchorId, const std::vector<juce::Uuid>& ids);
    // A folder never goes into itself or one of its own sub-folders.
    bool canMoveInto (CPKLibData* node, CPKLibData* target);
    bool moveNode (CPKLibData* node, CPKLibData* newParent, int flag = 0);

    //==============================================================================================
    // CPKDataProvider
    CPKLibData* acquireItem (const juce::Uuid& itemId, const juce::Uuid& libraryId) override;
    void releaseItem (CPKLibData* node) override;
    CPKItemData* copyItem (const juce::Uuid& itemId, const juce::Uuid& libraryId) override;
    CPKItemData* getPreviousItem (const juce::Uuid& itemId, const juce::String& type, bool wrap) override;
    CPKItemData* getNextItem (const juce::Uuid& itemId, const juce::String& type, bool wrap) override;
    juce::Uuid getSelectedLibraryId() override;
    void notifyItemModified (CPKLibData* item) override;
    // The item lock and then the tree lock: the views and the tree's own searches read items'
    // elements under the tree lock alone, so a write through the provider must exclude them too.
    void lock() override
    {
        itemLock.lock();
        treeLock.lock();
    }
    void unlock() override
    {
        treeLock.unlock();
        itemLock.unlock();
    }

private:
    struct LoadState;

    std::unique_ptr<juce::XmlElement> tryLoad (const juce::File& file, LoadState& state);
    void buildTreeFrom (juce::XmlElement& libraries, LoadState& state);
    void completeLibraryTree (bool fileWasOlder);
    void mergePresets (const char* resourceName);
    CPKLibData* createBuiltInNode (const juce::Uuid& id, const juce::String& tag);
    const juce::XmlElement* builtInElement (const juce::Uuid& id);
    void recomputeLibraryIcon (CPKLibData* library);
    CPKItemData* stepInDisplayed (const juce::Uuid& itemId, bool forwards, bool wrap);
    juce::XmlElement* writeNode (CPKLibData* node);
    // The bytes to `file` through the file writer, flushed or not; false with `failure` filled in.
    bool writeBytes (const juce::File& file, const std::string& bytes, bool flushed, SaveFailure& failure);
    // The bytes into the first copy place that takes them; `where` is that place.
    bool writeCopy (const std::string& bytes, std::uint64_t generationOfBytes, juce::File& where, SaveFailure& failure);
    // The bytes into the library file; the copies go when no later change is kept in them.
    bool writeLibraryFile (const std::string& bytes, std::uint64_t generationOfBytes, SaveFailure& failure);
    // Notes the write and tells of a failure that begins a run of them; answers `written`.
    bool tellIfFailed (const juce::File& file, bool written, const SaveFailure& failure);
    bool isCopyPlace (const juce::File& file) const;
    // Whether the library file holds the tree these bytes are of: loaded from it with nothing mended
    // and nothing changed since, or last written with these very bytes.
    bool libraryFileHolds (const std::string& bytes) const;
    // Every change of the tree is counted where the listeners are told of it (and where a change is
    // made without telling them), so that the quit knows whether any came since the load.
    template <typename Fn>
    void tellOfChange (Fn&& fn)
    {
        noteChange();
        callListeners (std::forward<Fn> (fn));
    }
    void noteChange() noexcept { treeChanges.fetch_add (1, std::memory_order_relaxed); }
    plektra::librarywriter::DocumentNotes keptNotesNow();
    // The library file made of the copy that holds the job's bytes.
    enum class Promotion { done, failed, superseded, notTried };
    Promotion promoteCopy (const std::string& bytes, std::uint64_t generationOfBytes, SaveFailure& failure);
    // Keeps a written document's memory for the next one.
    void recycleText (std::string&& text);
    // Keeps which files' last writes failed; true when this failure begins a run of them.
    bool noteWrite (const juce::File& file, bool written);
    void releaseTree();
    // Every master item of the tree into a fresh search index.
    void rebuildSearchIndex();

    juce::File folder;
    CMBXCriticalSection itemLock;
    CMBXCriticalSection treeLock;
    CPKLibData* root = nullptr;
    CPKLibData* selectedNode = nullptr;
    CPKLibData* displayedLibrary = nullptr;
    CPKLibData* focusedItem = nullptr;
    // The folded texts of every master item in the tree, kept under the tree lock.
    CPKSearchIndex searchIndex;
    juce::String dataVersion;

    std::unique_ptr<juce::XmlElement> builtInTemplate;
    juce::File damagedBackup;
    juce::File staleAutosaveBackup;
    juce::String loadError;
    FileWriter fileWriter;
    TagReader tagReader;

    // The files whose last write failed, under saveLock; the teller is read under it too.
    mutable std::mutex saveLock;
    juce::Array<juce::File> unwrittenFiles;
    SaveFailureTeller saveFailureTeller;
    bool quitCheckRunning = false;

    // The save path: each tree written gets the next generation; the copy lock keeps the copies,
    // the generation the newest one holds and the quit's note apart from the queue's writes.
    std::atomic<std::uint64_t> generation { 0 };
    std::mutex copyLock;
    std::uint64_t copyGeneration = 0;
    juce::File newestCopy;
    plektra::librarywriter::DocumentNotes keptNotes;
    // Of the bytes the library file holds as far as this run knows; 0 when unknown.
    std::atomic<size_t> writtenHash { 0 };
    // The tree's changes so far, and the count at which the tree was the one the load found in the
    // library file, mending and completing nothing (notAsLoaded once the file is written or when the
    // load changed anything): the file holds the tree while the two are equal, whatever bytes an
    // earlier build wrote it with.
    static constexpr std::uint64_t notAsLoaded = ~std::uint64_t (0);
    std::atomic<std::uint64_t> treeChanges { 0 };
    std::atomic<std::uint64_t> loadedAtChange { notAsLoaded };
    size_t lastTextBytes = 0;
    std::mutex spareLock;
    std::string spareText;
    std::thread spareWarmer;
    juce::Array<juce::File> fallbackFolders;
    juce::File loadedCopy;
    plektra::librarywriter::DocumentNotes loadedNotes;
    // Last: it ends (writing what waits) before the rest of the manager goes.
    std::unique_ptr<CPKLibrarySaveQueue> saveQueue;
};
