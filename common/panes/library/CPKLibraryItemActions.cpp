// The item popup menu of the folder and library views and what its entries do; removal and the
// relocation of a moved song file in the library view.

#include "common/app/CPKLocalization.h"
#include "common/app/CPKPreferences.h"
#include "common/gui/CPKAlerts.h"
#include "common/gui/CPKCommandManager.h"
#include "common/gui/CPKDialogService.h"
#include "common/library/CPKItemData.h"
#include "common/library/CPKLibraryManager.h"
#include "common/library/CPKListData.h"
#include "common/library/CPKSongData.h"
#include "common/panes/iteminfo/CPKItemInfoWindow.h"
#include "common/panes/library/CPKLocalLibraryView.h"
#include "common/panes/prefs/CPKLoginPane.h"
#include "common/player/CPKAudioPlayerManager.h"
#include "marlow_juce/common/CMBXApplicationFolders.h"
#include "marlow_juce/common/CMBXResource.h"

namespace
{
juce::String text (const char* key)
{
    auto* r = CMBXResource::instance();
    return r != nullptr ? r->getString (key) : juce::String();
}

bool isProgramType (const juce::String& type)
{
    return type == "Effect" || type == "EffectEx" || type == "Sieve" || type == "Sieve_200";
}

// The entry that shows a song's file: one text on every desktop of this platform.
constexpr int showFileEntry = 2;
constexpr int getInfoEntry = 1;
} // namespace

//==================================================================================================
CPKLocalListViewBase::ItemMenuRunner& CPKLocalListViewBase::itemMenuRunner()
{
    static ItemMenuRunner runner;
    return runner;
}

std::unique_ptr<juce::PopupMenu> CPKLocalListViewBase::buildItemPopupMenu (const juce::SparseSet<int>& rows)
{
    const bool several = rows.size() > 1;
    bool song = false, program = false;
    for (int i = 0; i < rows.size(); ++i)
        if (auto* e = getRowXml (rows[i]))
        {
            const auto type = e->getStringAttribute ("Type");
            song = song || type == "Music";
            program = program || isProgramType (type);
        }
    const bool songLoaded = playerManager != nullptr && ! playerManager->getCurrentSongId().isNull();
    return itemMenuFromResource (
        [] (const juce::XmlElement& entry, int id) {
            auto* strings = CMBXResource::instance();
            return strings != nullptr ? itemMenuText (entry, id, *strings) : getLocalizedAttribute (&entry, "LocalizedKey", "Name");
        },
        [&] (const juce::XmlElement& entry, int id) {
            return ! (entry.getBoolAttribute ("SongOnly", false) && ! song) && ! (entry.getBoolAttribute ("EffectOnly", false) && ! program)
                   && ! (! entry.getBoolAttribute ("AllowMultiSelection", false) && several) && ! (id == 4 && ! songLoaded);
        });
}

juce::String CPKLocalListViewBase::itemMenuText (const juce::XmlElement& entry, int id, const CMBXResource& strings)
{
    if (id == showFileEntry)
        return strings.getString ("Menu_ListItem_ShowInFileManager");
    const auto key = entry.getStringAttribute ("LocalizedKey");
    const auto word = key.isNotEmpty() ? strings.getString (key) : juce::String();
    return word.isNotEmpty() ? word : entry.getStringAttribute ("Name");
}

juce::StringArray CPKLocalListViewBase::itemMenuTexts (CMBXResource& strings)
{
    juce::StringArray texts;
    const auto columns = strings.loadXml ("TableListBoxColumns", "xml");
    auto* section = columns != nullptr ? columns->getChildByName ("LocalLibrary") : nullptr;
    auto* popup = section != nullptr ? section->getChildByName ("ItemPopup") : nullptr;
    if (popup == nullptr)
        return texts;
    for (auto* entry : popup->getChildWithTagNameIterator ("MenuItem"))
        if (const int id = entry->getIntAttribute ("ID", -1); id >= 1)
            if (const auto word = itemMenuText (*entry, id, strings); word.isNotEmpty())
                texts.add (word);
    return texts;
}

void CPKLocalListViewBase::showItemMenu (int clickedRow)
{
    auto menu = buildItemPopupMenu (getSelectedRows());
    // The menu is modal: whatever it posts may re-create the view before it returns.
    juce::Component::SafePointer<juce::Component> safe (this);
    const int result = itemMenuRunner() ? itemMenuRunner() (*menu) : menu->show();
    if (safe != nullptr)
        performItemMenuResult (result, clickedRow);
}

void CPKLocalListViewBase::performItemMenuResult (int result, int clickedRow)
{
    switch (result)
    {
        case showFileEntry: revealSelectedSongFolder(); break;
        case 3: deleteChosenFromMenu(); break;
        case 4:
            if (playerManager != nullptr)
                setRowProgramToSong (clickedRow, playerManager->getPosition());
            break;
        case 5: uploadSelectedPrograms(); break;
        case getInfoEntry: showInfoForSelection(); break;
        default: break; // A registered Get Info runs as command 111 through the command manager.
    }
}

juce::File CPKLocalListViewBase::songFolderOf (const juce::XmlElement& song)
{
    auto path = song.getStringAttribute ("Path");
    if (song.getStringAttribute ("ParentPath") == "Rhythm Patterns")
        path = getRhythmPatternsFolder() + path;
    // Paths written on another system may use backslashes; the real parent is the file's own.
    path = path.replaceCharacter ('\\', '/');
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return {};
    return juce::File (path).getParentDirectory();
}

void CPKLocalListViewBase::revealSelectedSongFolder()
{
    const auto rows = getSelectedRows();
    if (rows.size() != 1)
        return;
    auto* item = getRowItemData (rows[0]);
    if (item == nullptr || dynamic_cast<CPKSongData*> (item->getMaster()) == nullptr)
        return;
    if (libraryManager == nullptr)
        return;
    juce::File folder;
    {
        CMBXScopedLock guard (libraryManager->getTreeLock());
        if (auto* e = item->getXml())
            folder = songFolderOf (*e);
    }
    // The folder goes to the file manager as one argument: no shell sees the path. Without a file
    // manager the desktop's opener starts and ends without showing anything: say so, with the
    // folder, so that the user can find it another way.
    if (folder != juce::File() && folder.isDirectory())
    {
        const auto tell = CPKDialogService::cannotOpenTeller ("AlertDialogWindowTitle_CannotOpenFolder",
                                                              "AlertDialogWindowMessage_CannotOpenFolder", folder.getFullPathName());
        if (! CPKDialogService::get().openFolder (folder, tell))
            tell();
    }
}

void CPKLocalListViewBase::uploadSelectedPrograms()
{
    if (! checkUserLoggedIn (true) || workingList == nullptr)
        return;
    // Only programs go up: a song in the selection is passed over, its programs are not.
    juce::Array<CPKLibData*> programs;
    const auto rows = getSelectedRows();
    for (int i = 0; i < rows.size(); ++i)
        if (auto* item = getRowItemData (rows[i]))
            if (auto* e = item->getXml(); e != nullptr && isProgramType (e->getStringAttribute ("Type")))
            {
                item->retain();
                programs.add (item);
            }
    // The windows are modal: a posted re-creation may delete this view, so nothing of it is used
    // while they run; the list and the items are held until the last one closes.
    auto* list = workingList;
    list->retain();
    auto* manager = libraryManager;
    for (auto* item : programs)
        if (confirmProgramOwnership (item, true, false))
            CPKItemInfoWindow::showModal (list, juce::Array<CPKLibData*> { item }, 0, 2);
    for (auto* item : programs)
        manager != nullptr ? manager->releaseItem (item) : item->release();
    manager != nullptr ? manager->releaseItem (list) : list->release();
}

//==================================================================================================
CPKLocalLibraryView::DeletionQuestion& CPKLocalLibraryView::deletionQuestion()
{
    static DeletionQuestion question;
    return question;
}

namespace
{
bool askDeletion (const juce::String& title, const juce::String& message, bool& dontAskAgain)
{
    if (auto& question = CPKLocalLibraryView::deletionQuestion())
        return question (title, message, dontAskAgain);
    juce::ToggleButton dontAsk;
    const auto window = makeDontAskAgainQuestion (title, message, dontAsk);
    const bool ok = window->runModalLoop() == 1;
    dontAskAgain = dontAsk.getToggleState();
    return ok;
}
} // namespace

bool CPKLocalLibraryView::confirmItemDeletion()
{
    auto* prefs = CPKPreferences::instance();
    if (prefs != nullptr && ! prefs->getBoolValue ("Confirmation", "Settings", "ListItemDeleteWarning", true))
        return true;
    juce::String message;
    if (auto* e = libraryNode != nullptr ? libraryNode->getXml() : nullptr; e != nullptr && e->getStringAttribute ("MasterLibrary").isNotEmpty())
        message = text ("AlertDialogWindow_DeletingItemOnList_Message");
    bool dontAskAgain = false;
    const bool ok = askDeletion (text ("AlertDialogWindow_DeletingItemOnList_Title"), message, dontAskAgain);
    // Only a confirmed removal may silence the question: a cancelled one leaves it as it was.
    if (ok && prefs != nullptr)
        prefs->setIntValue ("Confirmation", "Settings", "ListItemDeleteWarning", dontAskAgain ? 0 : 1);
    return ok;
}

void CPKLocalLibraryView::deleteSelectedItems()
{
    const auto rows = getSelectedRows();
    std::vector<juce::Uuid> ids;
    {
        CMBXScopedLock guard (viewLock);
        for (int i = rows.size(); --i >= 0;)
            if (auto* item = getRowItemData (rows[i]))
                ids.push_back (item->id);
    }
    clearSelection();
    auto* manager = libraryManager;
    auto* node = libraryNode;
    if (manager == nullptr || node == nullptr)
        return;
    // The node is held: the notification below rebuilds the views, this one may go with it.
    node->retain();
    for (const auto& id : ids)
        manager->removeItemById (id, node, false);
    manager->notifyLibraryContentsChanged (node);
    manager->releaseItem (node);
    manager->saveUserChange();
}

void CPKLocalLibraryView::deleteKeyPressed (int) { deleteChosenFromMenu(); }

void CPKLocalLibraryView::deleteChosenFromMenu()
{
    juce::Component::SafePointer<juce::Component> safe (this);
    if (confirmItemDeletion() && safe != nullptr)
        deleteSelectedItems();
}

juce::String CPKLocalLibraryView::relocationPatterns() { return songFilePatterns(); }

void CPKLocalLibraryView::songFailedToLoad (CPKLibData* song)
{
    auto* manager = libraryManager;
    auto* player = playerManager;
    if (song == nullptr || manager == nullptr || player == nullptr)
        return;
    const auto failure = player->getLastLoadFailure();
    if (failure == SongOpenFailure::missing || failure == SongOpenFailure::none)
    {
        relocateMissingSong (song);
        return;
    }
    juce::String path;
    {
        CMBXScopedLock guard (manager->getTreeLock());
        if (auto* e = song->getXml())
            path = songFilePath (*e);
    }
    const auto said = describeSongOpenFailure (failure, path, player->getLastLoadRefusal());
    CPKDialogService::get().showMessage (juce::MessageBoxIconType::WarningIcon, said.title, said.message, text ("Common_Action_OK"));
}

void CPKLocalLibraryView::relocateMissingSong (CPKLibData* song)
{
    auto* manager = libraryManager;
    auto* player = playerManager;
    if (song == nullptr || manager == nullptr || player == nullptr)
        return;
    auto& dialogs = CPKDialogService::get();
    juce::Component::SafePointer<juce::Component> safe (this);
    if (! dialogs.askOkCancel (juce::MessageBoxIconType::WarningIcon, text ("AlertDialogWindow_SongNotFound_Title"),
                               text ("AlertDialogWindow_SongNotFound_Message"), text ("Common_Action_Yes"), text ("Common_Action_No")))
        return;
    // The chooser's title is the same in every language. It starts in the home folder, which is
    // always there: a music folder that is missing made the chooser type its name into the file box.
    const auto chosen = dialogs.chooseFileToOpen (juce::File::getSpecialLocation (juce::File::userHomeDirectory), relocationPatterns(),
                                                  "Please select the audio file you want to play...");
    if (safe == nullptr || ! chosen.existsAsFile())
        return;

    auto setPath = [&] (const juce::String& path) {
        CMBXScopedLock guard (manager->getTreeLock());
        auto* e = song->getXml();
        if (e == nullptr)
            return juce::String();
        const auto old = e->getStringAttribute ("Path");
        e->setAttribute ("Path", path);
        return old;
    };
    const auto oldPath = setPath (chosen.getFullPathName());
    player->setSourceList (workingList, false);
    if (! player->loadSong (song, true))
    {
        // A file that does not open is no better than the old one: the song keeps its path.
        setPath (oldPath);
        dialogs.showMessage (juce::MessageBoxIconType::WarningIcon, text ("AlertDialogWindow_RelocatedSongCannotOpen_Title"),
                             player->getLastLoadError(), text ("Common_Action_OK"));
        return;
    }
    manager->markItemModified (song->getMaster(), true);
    if (safe != nullptr)
        refreshAvailability (song);
}
