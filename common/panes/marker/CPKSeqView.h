#pragma once

#include "common/gui/CPKGuiManager.h"
#include "common/library/CPKLibraryListener.h"
#include "common/panes/marker/CPKSeqCells.h"
#include "common/player/CPKAudioPlayerManagerListener.h"
#include "common/widgets/CPKTableListBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class CMBXResource;
class CPKAudioPlayerManager;
class CPKLibraryManager;
class CPKTextButton;

// The marker list's table: markers are edited in their rows, so a library item or a file dragged
// over it has nowhere to go and the table neither frames itself nor takes the drop.
class CPKSeqTableListBox : public CPKTableListBox
{
public:
    using CPKTableListBox::CPKTableListBox;

    bool isInterestedInDragSource (const SourceDetails&) override { return false; }
    bool isInterestedInFileDrag (const juce::StringArray&) override { return false; }
};

// The marker list: one row per marker of the player's current song, loop markers included, in time
// order, with the title band and its close button above. Every edit goes to the player's marker
// operations; the player's notifications refresh the rows. Rows act on markers by ID, looked up
// again just before each call, because the player re-sorts the markers as they move.
class CPKSeqView : public juce::Component,
                   public juce::TableListBoxModel,
                   public juce::TableHeaderComponent::Listener,
                   public juce::Label::Listener,
                   public CPKGuiManagerListener,
                   public CPKLibraryListener,
                   public CPKAudioPlayerManagerListener,
                   public CPKSeqListItemLabelListener,
                   public CPKSeqPreviewComponentListener,
                   public juce::Button::Listener
{
public:
    enum Columns
    {
        statusColumn = 1,
        typeColumn,
        timeColumn,
        guitarColumn,
        sieveColumn,
        commandColumn,
        loopColumn,
        previewColumn
    };

    CPKSeqView();
    ~CPKSeqView() override;

    void setSong (const juce::Uuid& songId, bool reload);
    bool hasSeqElement() const noexcept { return seqElementPresent; }
    CPKSeqTableListBox& getTable() const noexcept { return *table; }
    CPKTextButton& getCloseButton() const noexcept { return *closeButton; }
    // The message drawn behind the rows ("" when the rows speak for themselves).
    juce::String getMessage() const;

    // A strict time: [[h:]m:]s[.f], digits only; nothing for anything else.
    static std::optional<double> parseStrictTime (const juce::String& text);

    // ---- table model [message]
    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int, int, int, int, bool) override {}
    juce::Component* refreshComponentForCell (int row, int column, bool selected, juce::Component* existing) override;
    void cellClicked (int row, int column, const juce::MouseEvent&) override;
    void cellDoubleClicked (int row, int column, const juce::MouseEvent&) override;
    void deleteKeyPressed (int lastRowSelected) override;
    void returnKeyPressed (int lastRowSelected) override;

    void tableColumnsChanged (juce::TableHeaderComponent*) override { requestDeferredUpdate (0); }
    void tableColumnsResized (juce::TableHeaderComponent*) override { requestDeferredUpdate (0); }
    void tableSortOrderChanged (juce::TableHeaderComponent*) override { requestDeferredUpdate (0); }
    void labelTextChanged (juce::Label*) override;

    // ---- command cell helpers
    int getMarkerCommandItemId (int row, int column) const;
    void setMarkerCommand (int row, int column, int itemId);

    // ---- row menu [message]
    struct MenuFlags
    {
        bool multiple = false, allLoop = false, hasGuitar = false, hasSieve = false, hasCommand = false;
    };
    MenuFlags gatherMenuFlags() const;
    void buildRowMenu (juce::PopupMenu&, const MenuFlags&) const;
    // Runs a row-menu entry on the markers with these IDs; clickedId is the row that was clicked.
    void performRowMenuCommand (int commandId, const std::vector<juce::Uuid>& ids, const juce::Uuid& clickedId);
    std::vector<juce::Uuid> selectedMarkerIds() const;
    void showRowMenu (int row);
    juce::PopupMenu* getLastMenu() noexcept { return lastMenu.get(); }
    void chooseFromLastMenu (int result);

    // ---- drops
    bool labelIsInterestedInDragSource (CPKSeqListItemLabel*, const juce::String& description) override;
    void labelItemDropped (CPKSeqListItemLabel*, const juce::String& description, juce::Component*, int, int) override;
    void previewButtonClicked (CPKSeqPreviewComponent*, int row, int column) override;
    void buttonClicked (juce::Button*) override;

    // ---- component
    void paint (juce::Graphics&) override;
    void resized() override;
    void focusLost (FocusChangeType) override { requestDeferredUpdate (0); }
    bool keyPressed (const juce::KeyPress&) override;

    // ---- managers
    void guiTick (CPKGuiManager*) override;
    void deferredUpdate (int) override;
    void itemRemoved (CPKLibraryManager*, CPKLibData*, CPKLibData* entry) override;
    void itemModified (CPKLibraryManager*, CPKLibData* item) override;
    void songUnloaded (CPKAudioPlayerManager*) override;
    void songLoaded (CPKAudioPlayerManager*) override;
    void currentMarkerChanged (CPKAudioPlayerManager*, int index, juce::Uuid) override;
    void markerAdded (CPKAudioPlayerManager*, int, juce::Uuid) override { requestDeferredUpdate (0); }
    void markerRemoved (CPKAudioPlayerManager*, int, juce::Uuid) override { requestDeferredUpdate (0); }
    void markerMoved (CPKAudioPlayerManager*, int, juce::Uuid) override { requestDeferredUpdate (0); }

    int getCurrentRow() const noexcept { return currentRow.load(); }
    int getRefreshCount() const noexcept { return refreshCount; }

private:
    void lookUpSong();
    void closeList();
    bool isLoopRow (int row) const;

    CMBXResource* resource = nullptr;
    CPKGuiManager* guiManager = nullptr;
    CPKLibraryManager* libraryManager = nullptr;
    CPKAudioPlayerManager* playerManager = nullptr;
    std::unique_ptr<CPKTextButton> closeButton;
    std::unique_ptr<CPKSeqTableListBox> table;
    juce::Uuid loadedSongId { juce::Uuid::null() };
    mutable juce::SpinLock songIdLock;
    juce::Uuid requestedSongId { juce::Uuid::null() };
    bool seqElementPresent = false;
    std::array<juce::Image, 9> cellPictures;
    std::atomic<bool> reloadPending { false };
    bool insideLoop = false;
    std::atomic<int> currentRow { -1 };
    int refreshCount = 0;
    std::unique_ptr<juce::PopupMenu> lastMenu;
    std::function<void (int)> lastMenuAction;
};
