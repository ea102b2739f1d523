/*
 * Shows the current song's markers as a table and turns edits, drops, keys and menu choices into
 * calls on the player manager, which holds the markers. Rows are not copied: each cell asks the
 * player for its marker when the table refreshes it. Manager callbacks change a little state and
 * request a deferred update, which then refreshes table and view. A song change is taken in two
 * steps: the wanted ID is stored under a spin lock with a pending flag, and guiTick later looks
 * the song up in the library. Menu actions carry marker IDs, since row numbers can shift.
 */
#include "common/panes/marker/CPKSeqView.h"

#include "common/app/CPKLocalization.h"
#include "common/library/CPKLibData.h"
#include "common/library/CPKLibraryManager.h"
#include "common/panes/marker/CPKMarkerDragText.h"
#include "common/panes/marker/CPKMarkerProgramName.h"
#include "common/player/CPKAudioPlayerManager.h"
#include "common/widgets/CPKImageManager.h"
#include "common/widgets/CPKTextButton.h"
#include "common/widgets/CPKWidgetClock.h"
#include "marlow_juce/common/CMBXResource.h"
#include "marlow_juce/common/CMBXTimeTexts.h"

namespace
{
// The position in this array is the picture's number in the enum below, so the two must change
// together. Entries 6 and 7 repeat the loop names and have no enumerator, which is why
// playingPicture is set to 8 by hand.
constexpr const char* pictureNames[9] = { "SeqView_Blank", "SeqView_Mix",   "SeqView_GuitarProgram", "SeqView_SieveProgram", "SeqView_LoopA",
                                          "SeqView_LoopB", "SeqView_LoopA", "SeqView_LoopB",         "SeqView_Playing" };
enum Picture
{
    blankPicture,
    mixPicture,
    guitarPicture,
    sievePicture,
    loopAPicture,
    loopBPicture,
    playingPicture = 8
};

// The IDs must agree with the column constants that refreshComponentForCell switches on. A column
// that cannot be resized has the same width, minimum and maximum.
struct Column
{
    int id;
    const char* key;
    int width, minimum, maximum;
    bool resizable;
};
constexpr Column columns[] = {
    { 1, "MarkerList_Column_Status", 18, 18, 18, false },     { 2, "MarkerList_Column_Type", 50, 50, 50, false },
    { 3, "MarkerList_Column_Time", 60, 50, 80, true },         { 4, "MarkerList_Column_GuitarProgram", 150, 50, 1000, true },
    { 5, "MarkerList_Column_SieveProgram", 150, 50, 1000, true }, { 6, "MarkerList_Column_Commands", 90, 90, 90, false },
    { 7, "MarkerList_Column_LoopInA", 50, 50, 50, false },     { 8, "MarkerList_Column_Preview", 80, 80, 80, false },
};

// True for either end of a loop. Such markers carry no programs in the table, and the row menu
// will move them but not delete them.
bool isLoop (const CPKSeqPlayer::Marker& m) noexcept
{
    return (m.flags & (CPKSeqPlayer::loopStartFlag | CPKSeqPlayer::loopEndFlag)) != 0;
}

using plektra::markers::programName;
} // namespace

CPKSeqView::CPKSeqView()
    : juce::Component ("PKSeqView"),
      resource (CMBXResource::instance()),
      guiManager (CPKGuiManager::instance()),
      libraryManager (CPKLibraryManager::instance()),
      playerManager (CPKAudioPlayerManager::instance())
{
    closeButton = std::make_unique<CPKTextButton> ("ButtonClose", juce::String());
    addAndMakeVisible (*closeButton);
    closeButton->setButtonText ({});
    closeButton->setConnectedEdges (15);
    closeButton->addListener (this);
    closeButton->setColour (juce::TextButton::buttonColourId, juce::Colour (0xFFBBBBBB));
    closeButton->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xFF444444));
    if (auto* images = CPKImageManager::instance())
        closeButton->setButtonImage (images->getImage (29, "Button_ClosePane"), 1);
    closeButton->setWantsKeyboardFocus (false);
    closeButton->setMouseClickGrabsKeyboardFocus (false);
    // The cells keep pointers to these images, so the array has to outlive the table; the
    // destructor resets the table while the array still stands.
    for (size_t i = 0; i < cellPictures.size(); ++i)
        if (resource != nullptr)
            cellPictures[i] = resource->loadImage (pictureNames[i], "png");
    // This calls resized before the table exists, and resized returns early then. That is why it
    // is called once more after the table has been added.
    setSize (600, 400);
    table = std::make_unique<CPKSeqTableListBox> ("CPKSeqView", this);
    table->setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    table->setMultipleSelectionEnabled (true);
    table->setRowHeight (16);
    table->getHeader().setPopupMenuActive (false);
    table->setHeaderHeight (22);
    for (const auto& c : columns)
    {
        int flags = juce::TableHeaderComponent::visible;
        if (c.resizable)
            flags |= juce::TableHeaderComponent::resizable;
        table->getHeader().addColumn (resource != nullptr ? resource->getString (c.key) : juce::String(), c.id, c.width, c.minimum,
                                      c.maximum, flags);
    }
    table->getHeader().addListener (this);
    addAndMakeVisible (*table);
    resized();
    // The view signs up with the managers after the table is built, because a deferred update uses
    // the table without a null check.
    if (guiManager != nullptr)
        guiManager->addListener (this);
    if (libraryManager != nullptr)
        libraryManager->addListener (this);
    if (playerManager != nullptr)
        playerManager->addListener (this);
    // With reload false the song is noted here and looked up at the next guiTick.
    setSong (playerManager != nullptr ? playerManager->getCurrentSongOriginalId() : juce::Uuid::null(), false);
    setWantsKeyboardFocus (true);
}

CPKSeqView::~CPKSeqView()
{
    // The view lives in the GUI manager's marker window, so it goes when that manager goes, and the
    // player and library managers may have gone before it: only a manager still current is told.
    // (The GUI manager itself is no longer current while its own end deletes the window.)
    if (playerManager != nullptr && CPKAudioPlayerManager::instance() == playerManager)
        playerManager->removeListener (this);
    if (libraryManager != nullptr && CPKLibraryManager::instance() == libraryManager)
        libraryManager->removeListener (this);
    if (guiManager != nullptr && CPKGuiManager::instance() == guiManager)
        guiManager->removeListener (this);
    // The header belongs to the table, so the listener must come off before the table is freed.
    table->getHeader().removeListener (this);
    closeButton.reset();
    table.reset();
}

// Stores the wanted song and then raises the flag, in that order, so a tick that sees the flag
// also finds the new ID. With reload true the look-up happens at once and the flag is lowered
// first, which spares the next tick the same work.
void CPKSeqView::setSong (const juce::Uuid& songId, bool reload)
{
    {
        const juce::SpinLock::ScopedLockType guard (songIdLock);
        requestedSongId = songId;
    }
    reloadPending.store (true);
    if (reload)
    {
        reloadPending.store (false);
        lookUpSong();
    }
}

void CPKSeqView::lookUpSong()
{
    {
        const juce::SpinLock::ScopedLockType guard (songIdLock);
        // The ID is copied in a short scope so that the spin lock is not held during the library
        // search. From here on loadedSongId is the song the list stands for, and itemRemoved and
        // itemModified compare against it.
        loadedSongId = requestedSongId;
    }
    bool present = false;
    if (libraryManager != nullptr && ! loadedSongId.isNull())
    {
        // The library stays locked until the item's XML has been read, since both item and xml are
        // plain pointers into its data.
        libraryManager->lock();
        if (auto* item = libraryManager->findItem (loadedSongId, "Music", nullptr, true))
            if (auto* xml = item->getXml())
                present = xml->getChildByName ("Seq") != nullptr;
        libraryManager->unlock();
    }
    // An update is requested just when the answer changes; a new song with the same answer is
    // refreshed through songLoaded.
    if (present != seqElementPresent)
    {
        seqElementPresent = present;
        requestDeferredUpdate (0);
    }
}

// A song without a "Seq" element is reported before an empty list, so the second text means that
// the element is there but has no markers yet. An empty result means that the rows speak for
// themselves. The cast is needed because getNumRows is not const.
juce::String CPKSeqView::getMessage() const
{
    auto text = [this] (const char* key) { return resource != nullptr ? resource->getString (key) : juce::String(); };
    if (! seqElementPresent)
        return text ("MarkerList_NotAvailable");
    if (const_cast<CPKSeqView*> (this)->getNumRows() < 1)
        return text ("MarkerList_NoData");
    return {};
}

// Reads seconds, minutes:seconds or hours:minutes:seconds, and gives nothing for any other text.
// Blank text, a sign, ".5", "5." and four parts are all refused. Parts are not held below 60, so
// "1:75" is accepted as 135 seconds. The length limits, 9 digits for the last part and its
// fraction and 6 for the others, keep the numbers well inside 64 bits.
std::optional<double> CPKSeqView::parseStrictTime (const juce::String& text)
{
    const auto t = text.trim();
    juce::StringArray parts;
    parts.addTokens (t, ":", {});
    if (t.isEmpty() || parts.size() > 3)
        return std::nullopt;
    double seconds = 0.0;
    for (int i = 0; i < parts.size(); ++i)
    {
        const auto& p = parts[i];
        const bool last = i == parts.size() - 1;
        if (last)
        {
            const int dot = p.indexOfChar ('.');
            const auto whole = dot < 0 ? p : p.substring (0, dot);
            const auto fraction = dot < 0 ? juce::String() : p.substring (dot + 1);
            if (whole.isEmpty() || ! whole.containsOnly ("0123456789") || whole.length() > 9)
                return std::nullopt;
            if (dot >= 0 && (fraction.isEmpty() || ! fraction.containsOnly ("0123456789") || fraction.length() > 9))
                return std::nullopt;
            // Each part moves the sum so far up by a factor of 60: "1:02:03" runs through 1, 62
            // and 3723.
            seconds = seconds * 60.0 + (double) whole.getLargeIntValue();
            // Dividing by the number of digits written keeps leading zeros meaningful: ".25" adds
            // 25 / 100 and ".05" adds 5 / 100.
            if (fraction.isNotEmpty())
                seconds += (double) fraction.getLargeIntValue() / std::pow (10.0, fraction.length());
        }
        else
        {
            if (p.isEmpty() || ! p.containsOnly ("0123456789") || p.length() > 6)
                return std::nullopt;
            seconds = seconds * 60.0 + (double) p.getLargeIntValue();
        }
    }
    return seconds;
}

//==================================================================================================
// Rows

int CPKSeqView::getNumRows()
{
    return playerManager != nullptr ? playerManager->getNumMarkers (false) : 0;
}

void CPKSeqView::paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected)
{
    // The same tint is used with a higher alpha while the table or one of its children has the
    // focus, so the user can see whether Delete and Return will act here.
    if (selected)
        g.fillAll (juce::Colour (table != nullptr && table->hasKeyboardFocus (true) ? 0x6FC59B0Au : 0x2FC59B0Au));
    else
        g.fillAll (juce::Colour ((row % 2) == 1 ? 0xFF4D4D4Du : 0xFF333333u));
    drawSeqColumnSeparator (g, width, height);
}

bool CPKSeqView::isLoopRow (int row) const
{
    return playerManager != nullptr && playerManager->isLoopMarker (row);
}

// The table hands over the cell it used before, or null, and owns whatever comes back. A cell of
// the right class is reused; otherwise it is deleted here and replaced, which also covers null,
// since the cast gives null and deleting null does nothing. A reused cell may have shown another
// row, so every branch sets its whole state again.
juce::Component* CPKSeqView::refreshComponentForCell (int row, int column, bool selected, juce::Component* existing)
{
    // The first row starts a new pass down the loop column, so a loop left open by the last pass
    // must not leak into it.
    if (row == 0 && column == loopColumn)
        insideLoop = false;
    // There may be no marker for the row; the cells below then show a blank picture, empty text or
    // no bracket.
    const auto record = playerManager != nullptr ? playerManager->getMarkerAt (row) : std::nullopt;
    switch (column)
    {
        case statusColumn:
        {
            auto* c = dynamic_cast<CPKSeqStatusComponent*> (existing);
            if (c == nullptr)
            {
                delete existing;
                c = new CPKSeqStatusComponent ("SeqStatus");
            }
            c->picture = &cellPictures[playingPicture];
            c->setCurrent (playerManager != nullptr && row == playerManager->getCurrentMarkerIndex() ? 1 : 0);
            c->setRowSelected (selected);
            return c;
        }
        case typeColumn:
        {
            auto* c = dynamic_cast<CPKSeqTypeComponent*> (existing);
            if (c == nullptr)
            {
                delete existing;
                c = new CPKSeqTypeComponent ("SeqType");
            }
            int picture = blankPicture;
            if (record)
            {
                const bool guitar = programName (libraryManager, record->effectId).has_value();
                const bool sieve = programName (libraryManager, record->sieveId).has_value();
                // Loop flags win over programs: a loop start that also has a guitar program shows
                // the loop picture. Both programs together give the mix picture.
                if ((record->flags & CPKSeqPlayer::loopStartFlag) != 0)
                    picture = loopAPicture;
                else if ((record->flags & CPKSeqPlayer::loopEndFlag) != 0)
                    picture = loopBPicture;
                else if (guitar)
                    picture = sieve ? mixPicture : guitarPicture;
                else if (sieve)
                    picture = sievePicture;
            }
            c->picture = &cellPictures[(size_t) picture];
            c->text = juce::String (row + 1);
            c->repaint();
            c->setRowSelected (selected);
            return c;
        }
        case commandColumn:
        {
            auto* c = dynamic_cast<CPKSeqCommandComponent*> (existing);
            if (c == nullptr)
            {
                delete existing;
                c = new CPKSeqCommandComponent (*this, "SeqCommand");
            }
            c->setRowAndColumn (row, column);
            c->setRowSelected (selected);
            // Loop markers take no command, so their box is disabled.
            c->setCellEnabled (! isLoopRow (row));
            return c;
        }
        case loopColumn:
        {
            auto* c = dynamic_cast<CPKSeqLoopComponent*> (existing);
            if (c == nullptr)
            {
                delete existing;
                c = new CPKSeqLoopComponent ("SeqLoop");
            }
            // insideLoop is carried from one row's call to the next, so the result depends on the
            // rows being refreshed from the top down. Plain, start, plain, end, plain gives 3, 0,
            // 2, 1, 3.
            int state = 3;
            if (record)
            {
                if ((record->flags & CPKSeqPlayer::loopStartFlag) != 0)
                {
                    state = 0;
                    insideLoop = true;
                }
                else if ((record->flags & CPKSeqPlayer::loopEndFlag) != 0)
                {
                    state = 1;
                    insideLoop = false;
                }
                else
                    state = insideLoop ? 2 : 3;
            }
            c->state = state;
            c->repaint();
            return c;
        }
        case previewColumn:
        {
            auto* c = dynamic_cast<CPKSeqPreviewComponent*> (existing);
            if (c == nullptr)
            {
                delete existing;
                c = new CPKSeqPreviewComponent ("SeqPreview");
            }
            c->row = row;
            c->column = column;
            c->previewListener = this;
            c->setRowSelected (selected);
            return c;
        }
        default: break;
    }
    // The time and the two program columns share one class of label, so what differs between them
    // is set on each refresh and not at creation.
    auto* label = dynamic_cast<CPKSeqListItemLabel*> (existing);
    if (label == nullptr)
    {
        delete existing;
        label = new CPKSeqListItemLabel ({});
        // Two separate listeners: the first reports edited text to labelTextChanged, the second
        // asks about drags and delivers drops.
        label->addListener (this);
        label->labelListener = this;
        const auto highlight = CPKWidgetClock::get().dragHoverColour;
        label->setColour (juce::TextEditor::focusedOutlineColourId, highlight);
        label->setColour (juce::TextEditor::highlightColourId, highlight.withAlpha (0.7f));
    }
    juce::String text;
    if (record)
    {
        if (column == timeColumn)
            text = formatTimeText (record->time, 2);
        else if (auto name = programName (libraryManager, column == guitarColumn ? record->effectId : record->sieveId))
            text = *name;
    }
    // setText closes an open editor and drops what was typed, so a refresh in the middle of an
    // edit must leave the text alone.
    if (! label->isBeingEdited())
        label->setText (text, juce::dontSendNotification);
    const bool loop = record && isLoop (*record);
    if (loop && (column == guitarColumn || column == sieveColumn))
    {
        label->setText ("-", juce::dontSendNotification);
        label->setCellEditable (false);
    }
    else
        label->setCellEditable (column == timeColumn);
    label->setRowAndColumn (row, column);
    return label;
}

int CPKSeqView::getMarkerCommandItemId (int row, int) const
{
    // The marker's value 0, 1 or 2 becomes item 1, 2 or 3. Without a player the first item, none,
    // is shown.
    return (playerManager != nullptr ? playerManager->getMarkerSieveOnOff (row) : 0) + 1;
}

void CPKSeqView::setMarkerCommand (int row, int, int itemId)
{
    // The reverse of getMarkerCommandItemId. The range check drops 0, which the box reports when
    // nothing is selected.
    if (playerManager != nullptr && itemId >= 1 && itemId <= 3)
        playerManager->setMarkerSieveOnOff (row, itemId - 1);
}

//==================================================================================================
// Editing

void CPKSeqView::labelTextChanged (juce::Label* l)
{
    auto* label = dynamic_cast<CPKSeqListItemLabel*> (l);
    if (label == nullptr || label->getColumn() != timeColumn || playerManager == nullptr)
        return;
    // The change can be reported while the editor is still open, and the label may not hold the
    // new text yet, so the editor's own text comes first.
    const auto typed = label->isBeingEdited() && label->getCurrentTextEditor() != nullptr ? label->getCurrentTextEditor()->getText()
                                                                                          : label->getText();
    const auto seconds = parseStrictTime (typed);
    if (! seconds)
    {
        // Not a time: the cell shows the marker's time again and nothing moves.
        requestDeferredUpdate (0);
        if (const auto m = playerManager->getMarkerAt (label->getRow()))
            label->setText (formatTimeText (m->time, 2), juce::dontSendNotification);
        return;
    }
    playerManager->setMarkerTime (label->getRow(), *seconds);
}

bool CPKSeqView::labelIsInterestedInDragSource (CPKSeqListItemLabel* label, const juce::String& description)
{
    auto root = plektra::markerdrag::parseLibraryItems (description);
    const auto* item = plektra::markerdrag::itemOf (root.get());
    // A loop marker refuses drops in both program columns, in keeping with the "-" shown there.
    if (item == nullptr || label == nullptr || isLoopRow (label->getRow()))
        return false;
    const auto kind = plektra::markerdrag::programKindOf (item->getStringAttribute ("Type"));
    return (label->getColumn() == guitarColumn && kind == plektra::markerdrag::ProgramKind::guitar)
        || (label->getColumn() == sieveColumn && kind == plektra::markerdrag::ProgramKind::sieve);
}

void CPKSeqView::labelItemDropped (CPKSeqListItemLabel* label, const juce::String& description, juce::Component*, int, int)
{
    // The drag check is repeated so that a drop obeys the same rule; it also proves that the
    // description holds an item, which the dereference below depends on.
    if (label == nullptr || playerManager == nullptr || ! labelIsInterestedInDragSource (label, description))
        return;
    auto root = plektra::markerdrag::parseLibraryItems (description);
    const auto id = plektra::markerdrag::itemId (*plektra::markerdrag::itemOf (root.get()));
    if (label->getColumn() == guitarColumn)
        playerManager->setMarkerEffectProgram (label->getRow(), id);
    else
        playerManager->setMarkerSieveProgram (label->getRow(), id);
}

void CPKSeqView::cellClicked (int row, int, const juce::MouseEvent& e)
{
    if (playerManager == nullptr)
        return;
    playerManager->selectMarker (row, false);
    // The menu comes after the player has been told of the new selection. showRowMenu itself does
    // not check for a player, so it relies on the return above.
    if (e.mods.isRightButtonDown())
        showRowMenu (row);
}

void CPKSeqView::cellDoubleClicked (int row, int, const juce::MouseEvent&)
{
    if (playerManager == nullptr)
        return;
    playerManager->selectMarker (row, false);
    if (const auto m = playerManager->getMarkerAt (row))
        playerManager->setPosition (m->time + 0.0001);
}

void CPKSeqView::returnKeyPressed (int)
{
    if (playerManager == nullptr)
        return;
    if (const auto m = playerManager->getMarkerAt (table->getSelectedRow (0)))
        playerManager->setPosition (m->time + 0.0001);
}

// Row numbers are turned into IDs at once, as rows shift when a marker is removed or moved. Rows
// without a marker are left out, and without a player the list is empty.
std::vector<juce::Uuid> CPKSeqView::selectedMarkerIds() const
{
    std::vector<juce::Uuid> ids;
    if (playerManager == nullptr)
        return ids;
    for (int i = 0; i < table->getNumSelectedRows(); ++i)
        if (const auto m = playerManager->getMarkerAt (table->getSelectedRow (i)))
            ids.push_back (m->id);
    return ids;
}

void CPKSeqView::deleteKeyPressed (int)
{
    // The same path as the menu's Delete, so loop markers in the selection survive. The clicked ID
    // matters to commands 7 and 8 alone and can be null here.
    performRowMenuCommand (1, selectedMarkerIds(), juce::Uuid::null());
    table->deselectAllRows();
}

void CPKSeqView::previewButtonClicked (CPKSeqPreviewComponent*, int row, int)
{
    if (playerManager == nullptr)
        return;
    playerManager->selectMarker (row, false);
    if (const auto m = playerManager->getMarkerAt (row))
        playerManager->setPosition (m->time - 2.0);
}

void CPKSeqView::closeList()
{
    if (guiManager != nullptr)
        guiManager->setMarkerListShown (false);
}

void CPKSeqView::buttonClicked (juce::Button* b)
{
    if (b == closeButton.get())
        closeList();
}

bool CPKSeqView::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey || (key.getKeyCode() == 'W' && key.getModifiers().isCommandDown())
        || (key.getKeyCode() == 'w' && key.getModifiers().isCommandDown()))
        closeList();
    return false;
}

// Sums up the selection for buildRowMenu. The has flags need one matching marker, while allLoop
// needs every marker found to be a loop end. The player is used without a check because a list
// with IDs in it means that there is one.
CPKSeqView::MenuFlags CPKSeqView::gatherMenuFlags() const
{
    MenuFlags f;
    const auto ids = selectedMarkerIds();
    f.multiple = table->getNumSelectedRows() > 1;
    // Starts true just when something is selected, and the first plain marker turns it off for
    // good.
    f.allLoop = ! ids.empty();
    for (const auto& id : ids)
    {
        const auto m = playerManager->findMarker (id);
        if (! m)
            continue;
        f.allLoop = f.allLoop && isLoop (*m);
        f.hasGuitar = f.hasGuitar || programName (libraryManager, m->effectId).has_value();
        f.hasSieve = f.hasSieve || programName (libraryManager, m->sieveId).has_value();
        f.hasCommand = f.hasCommand || m->sieveOnOff != 0;
    }
    return f;
}

// The item IDs are the command numbers of performRowMenuCommand and must stay in step with it. An
// item is greyed out when it would change nothing, such as Delete on loop markers alone; the last
// two need a single marker to aim at.
void CPKSeqView::buildRowMenu (juce::PopupMenu& menu, const MenuFlags& f) const
{
    auto text = [this] (const char* key) { return resource != nullptr ? resource->getString (key) : juce::String(); };
    menu.addItem (1, text ("Common_Action_Delete"), ! f.allLoop);
    menu.addSeparator();
    menu.addItem (2, text ("Menu_Marker_DeselectAllProgramsAndCommands"), f.hasGuitar || f.hasSieve || f.hasCommand);
    menu.addItem (3, text ("Menu_Marker_DeselectGuitarProgram"), f.hasGuitar);
    menu.addItem (4, text ("Menu_Marker_DeselectSieveProgram"), f.hasSieve);
    menu.addSeparator();
    menu.addItem (5, text ("Menu_Marker_MoveToBeginning"));
    menu.addItem (6, text ("Menu_Marker_MoveToPlaybackPosition"));
    menu.addSeparator();
    menu.addItem (7, text ("Menu_Marker_PlayFromThisMarkerPosition"), ! f.multiple);
    menu.addItem (8, text ("Menu_Marker_PreviewSwitchingTiming"), ! f.multiple && ! f.allLoop);
}

void CPKSeqView::performRowMenuCommand (int commandId, const std::vector<juce::Uuid>& ids, const juce::Uuid& clickedId)
{
    auto* p = playerManager;
    if (p == nullptr)
        return;
    const juce::Uuid none = juce::Uuid::null();
    // Read once before the loop, so that all chosen markers land on the same position even while
    // the song plays on.
    const double position = p->getPosition();
    // By ID, each looked up just before its call: moving one marker re-sorts the others.
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
    {
        const auto& id = *it;
        const auto m = p->findMarker (id);
        if (! m)
            continue;
        const bool loop = isLoop (*m);
        // Loop markers are passed over by commands 1 to 4 but can be moved by 5 and 6. Commands 7
        // and 8 fall through to the default, as they concern the clicked marker and not the
        // selection.
        switch (commandId)
        {
            case 1:
                if (! loop)
                    p->removeMarker (p->indexOfMarker (id));
                break;
            case 2:
                if (! loop)
                {
                    // The index is looked up again for each call and not kept, so a change in the
                    // order between calls cannot redirect the next one.
                    p->setMarkerEffectProgram (p->indexOfMarker (id), none);
                    p->setMarkerSieveProgram (p->indexOfMarker (id), none);
                    p->setMarkerSieveOnOff (p->indexOfMarker (id), 0);
                }
                break;
            case 3:
                if (! loop)
                    p->setMarkerEffectProgram (p->indexOfMarker (id), none);
                break;
            case 4:
                if (! loop)
                    p->setMarkerSieveProgram (p->indexOfMarker (id), none);
                break;
            case 5: p->setMarkerTime (p->indexOfMarker (id), 0.0); break;
            case 6: p->setMarkerTime (p->indexOfMarker (id), position); break;
            default: break;
        }
    }
    // Command 7 goes to the exact time, without the small step of a double click; command 8 starts
    // two seconds before, like the preview button. If the marker has gone meanwhile, nothing
    // happens.
    if (commandId == 7 || commandId == 8)
        if (const auto m = p->findMarker (clickedId))
            p->setPosition (commandId == 7 ? m->time : m->time - 2.0);
}

void CPKSeqView::showRowMenu (int row)
{
    const auto flags = gatherMenuFlags();
    // The IDs are fixed when the menu opens. It answers later, and the action then applies to
    // these markers even if the selection has changed by then.
    const auto ids = selectedMarkerIds();
    const auto clicked = playerManager->getMarkerAt (row);
    const auto clickedId = clicked ? clicked->id : juce::Uuid::null();
    lastMenu = std::make_unique<juce::PopupMenu>();
    buildRowMenu (*lastMenu, flags);
    // The view can be deleted while the menu is open; the safe pointer turns null then and the
    // action does nothing.
    juce::Component::SafePointer<CPKSeqView> self (this);
    lastMenuAction = [self, ids, clickedId, multiple = flags.multiple] (int result) {
        if (self == nullptr)
            return;
        if (result != 0)
            self->performRowMenuCommand (result, ids, clickedId);
        // A multiple selection is cleared even when the menu was dismissed with 0.
        if (multiple)
            self->table->deselectAllRows();
    };
    // The menu gets its own copy, so a later change to lastMenuAction leaves this menu's answer as
    // it is.
    auto action = lastMenuAction;
    lastMenu->showMenuAsync (juce::PopupMenu::Options().withMousePosition(), [action] (int result) { action (result); });
}

void CPKSeqView::chooseFromLastMenu (int result)
{
    auto action = lastMenuAction;
    // Cleared before the action runs, so one menu can be answered here just once; a second call
    // finds nothing to do.
    lastMenuAction = nullptr;
    juce::PopupMenu::dismissAllActiveMenus();
    if (action)
        action (result);
}

//==================================================================================================
// Drawing and the managers

void CPKSeqView::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const auto title = resource != nullptr ? resource->getString ("MarkerList_Window_Title") : juce::String();
    g.setFont (juce::Font (16.0f, juce::Font::bold));
    g.setColour (juce::Colours::black);
    // The black copy one pixel down and to the right is the shadow of the white title drawn over
    // it.
    g.drawText (title, 1, 1, w, 24, juce::Justification::centred, true);
    g.setColour (juce::Colours::white);
    g.drawText (title, 0, 0, w, 24, juce::Justification::centred, true);
    const auto message = getMessage();
    if (message.isNotEmpty())
    {
        g.setColour (juce::Colour (0xFFD3D3D3));
        g.setFont (juce::Font (24.0f, juce::Font::bold));
        g.drawText (message, 0, 46, w, h - 46, juce::Justification::centred, true);
    }
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xEF000000u), 0.0f, 24.0f, juce::Colour (0x00000000u), 0.0f, 31.0f, false));
    g.fillRect (0, 24, w, 7);
}

void CPKSeqView::resized()
{
    // The first setSize in the constructor comes here before there is a table.
    if (table == nullptr)
        return;
    // Leaves 7 pixels free above and to the right: at a width of 600 the button spans 580 to 593.
    closeButton->setBounds (getWidth() - 20, 7, 13, 13);
    table->setBounds (0, 24, getWidth(), getHeight() - 20);
}

void CPKSeqView::guiTick (CPKGuiManager*)
{
    // Reading and clearing in one step keeps a request that arrives during the look-up; it is
    // served at the next tick.
    if (reloadPending.exchange (false))
        lookUpSong();
}

void CPKSeqView::deferredUpdate (int)
{
    ++refreshCount;
    // Makes the table ask for the row count and refresh its cells; the view is repainted as well
    // because its message depends on that count.
    table->updateContent();
    table->repaint();
    repaint();
}

void CPKSeqView::itemRemoved (CPKLibraryManager*, CPKLibData*, CPKLibData* entry)
{
    // Matters when the song on show is deleted. The null test keeps an entry with a null ID from
    // matching while no song is loaded.
    if (entry != nullptr && entry->id == loadedSongId && ! loadedSongId.isNull())
    {
        loadedSongId = juce::Uuid::null();
        seqElementPresent = false;
        requestDeferredUpdate (0);
    }
}

void CPKSeqView::itemModified (CPKLibraryManager*, CPKLibData* item)
{
    const auto* xml = item != nullptr ? item->getXml() : nullptr;
    if (xml == nullptr)
        return;
    const auto type = xml->getStringAttribute ("Type");
    // A changed program matters because its name may stand in a row; without a marker list on show
    // there is nothing to renew.
    if ((type == "Music" && item->id == loadedSongId)
        || (seqElementPresent && plektra::markerdrag::programKindOf (type) != plektra::markerdrag::ProgramKind::none))
        requestDeferredUpdate (0);
}

void CPKSeqView::songUnloaded (CPKAudioPlayerManager* m)
{
    const auto id = m != nullptr ? m->getCurrentSongOriginalId() : juce::Uuid::null();
    {
        const juce::SpinLock::ScopedLockType guard (songIdLock);
        requestedSongId = id;
    }
    // As in setSong, the flag follows the ID, and the look-up is left to the next tick.
    reloadPending.store (true);
    // Forgets the old row, so that the next song's first marker counts as a change even if it has
    // the same index.
    currentRow.store (-1);
}

void CPKSeqView::songLoaded (CPKAudioPlayerManager*)
{
    currentRow.store (-1);
    requestDeferredUpdate (0);
}

void CPKSeqView::currentMarkerChanged (CPKAudioPlayerManager*, int index, juce::Uuid)
{
    // Swaps in the new index and compares it with the old one, so a repeated report of row 3
    // causes no refresh. The value serves this test; the status cell asks the player for the
    // current marker itself.
    if (currentRow.exchange (index) != index)
        requestDeferredUpdate (0);
}
