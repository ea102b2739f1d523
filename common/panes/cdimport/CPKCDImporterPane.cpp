/*
 * Imports tracks from an audio CD or a disc image in a window laid over the main one. The disc
 * watcher leaves its reports in two atomics, guiTick turns them into an import state, and a
 * deferred refresh lists the tracks and sets the controls. An import stops the watcher, switches
 * audio processing off and runs ripJob on its own thread, which reports back through messages and
 * deferred updates. After a rip that was not cancelled, a countdown of ticks leads to the library
 * entry and the closing question. driveLock keeps the watcher's probe, the listing, the eject and
 * the image check apart.
 */
#include "common/panes/cdimport/CPKCDImporterPane.h"

#include "common/app/CPKTextHelpers.h"
#include "common/audio/CPKAudioProcessor.h"
#include "common/gui/CPKCommandManager.h"
#include "common/gui/CPKDialogService.h"
#include "common/gui/CPKPostedMessage.h"
#include "common/panes/side/CPKSideHelpers.h"
#include "common/widgets/CPKLabel.h"
#include "common/widgets/CPKSkinCaption.h"
#include "common/widgets/CPKSlider.h"
#include "common/widgets/CPKTextButton.h"
#include "marlow_juce/common/CMBXResource.h"

#include <algorithm>

namespace
{
using CPKCoveredPane::loadPicture;
using CPKCoveredPane::setCommandsEnabled;

// Puts the track number in place of the first "***" of the localized text, so track 7 turns the
// marker into 7. A text without the marker is returned unchanged.
juce::String importingText (int trackNumber)
{
    auto text = CPKSide::text ("ImportCD_Message_Row1Row2_SongIsImporting_and_DontOpenCDDrive");
    const int at = text.indexOf ("***");
    if (at >= 0)
        text = text.replaceSection (at, 3, juce::String (trackNumber));
    return text;
}
} // namespace

//==================================================================================================
// The rip thread and its progress window

class CPKCDImporterPane::RipThread : public juce::ThreadWithProgressWindow
{
public:
    // Gives the window a progress bar and a cancel button, and centres it on the pane. After a
    // cancel the base class gives the job 10000 ms to stop, so the job has to poll shouldExit
    // often enough.
    explicit RipThread (CPKCDImporterPane& p)
        : juce::ThreadWithProgressWindow ({}, true, true, 10000, CPKSide::text ("Common_Action_Cancel"), &p), pane (p)
    {
    }

    // Runs on the rip thread, so it must not touch components. Track starts and progress carry a
    // number and are posted as messages; a track's end needs no number and asks for a deferred
    // update.
    void run() override
    {
        CPKCDRipJob::Events events;
        events.shouldExit = [this] { return threadShouldExit(); };
        events.trackStarted = [this] (int track) { pane.postMessage (new CPKPostedMessage (trackStartedMessage, track)); };
        events.progressChanged = [this] (int percent) { pane.postMessage (new CPKPostedMessage (progressChangedMessage, percent)); };
        events.trackEnded = [this] { pane.requestDeferredUpdate (trackEndedUpdate); };
        pane.ripJob.run (events);
    }
    // The base class calls this on the message thread once the thread has ended, so ripFinished
    // may open dialogs and change components.
    void threadComplete (bool userPressedCancel) override { pane.ripFinished (userPressedCancel); }

private:
    // The pane owns this thread and waits for it in its destructor, which keeps the reference
    // valid for as long as run can use it.
    CPKCDImporterPane& pane;
};

//==================================================================================================
// The Track cell

class CPKCDImporterPane::CPKCheckBoxComponent : public juce::Component, public juce::Button::Listener
{
public:
    // Builds the tick button and the small progress bar of one row. Without the check box picture
    // the button gets a fixed size, so there is still an area to click.
    explicit CPKCheckBoxComponent (CPKCDImporterPane& owner) : cellPane (owner)
    {
        cellButton.setWantsKeyboardFocus (false);
        cellButton.setMouseClickGrabsKeyboardFocus (false);
        if (owner.checkBoxImage.isValid())
            cellButton.setButtonImage (&owner.checkBoxImage, 2);
        else
            cellButton.setSize (13, 12);
        cellButton.addListener (this);
        addAndMakeVisible (cellButton);
        cellProgress.setRange (0.0, 100.0, 1.0);
        cellProgress.setSliderStyle (juce::Slider::LinearBar);
        cellProgress.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        cellProgress.setColour (juce::Slider::backgroundColourId, juce::Colour (0xFFC6C6C6u));
        // The look draws a bar slider's bar in the thumb colour.
        cellProgress.setColour (juce::Slider::thumbColourId, juce::Colour (0xFF7FFF00u));
        // Clicks on the bar go through to what lies beneath it.
        cellProgress.setInterceptsMouseClicks (false, false);
        addChildComponent (cellProgress);
    }

    // Fills the cell for a row; the table reuses cells, so this must replace everything that
    // belonged to the previous row. resized comes after cellRow and cellRipState because it reads
    // both, and before setValue because it sets the bar to 0 for a row without a rip state.
    void show (int row, const CellState& state)
    {
        cellRow = row;
        cellText = juce::String (row + 1);
        cellRipState = state.ripState;
        resized();
        cellProgress.setValue (state.barValue, juce::dontSendNotification);
        repaint();
    }

    void paint (juce::Graphics& g) override
    {
        g.setColour (juce::Colours::white);
        g.drawText (cellText, 0, 0, 18, getHeight(), juce::Justification::centredRight, true);
        g.setColour (juce::Colour (0x50000000u));
        g.drawLine ((float) getWidth() - 1.0f, 0.0f, (float) getWidth() - 1.0f, (float) getHeight());
    }

    void resized() override
    {
        // With a row height of 22 and a button 12 high, the top is (22 - 12) / 2 - 1 = 4.
        const int rowHeight = cellPane.table != nullptr ? cellPane.table->getRowHeight() : 22;
        cellButton.setTopLeftPosition (21, (rowHeight - cellButton.getHeight()) / 2 - 1);
        cellProgress.setBounds (38, 5, 26, 9);
        // The tick is read from trackList, which holds the real state; picture row 1 is ticked and
        // row 0 is not.
        cellButton.pictureRow = cellPane.trackList.isTrackChecked (cellRow) ? 1 : 0;
        cellButton.repaint();
        // The states come from getCellState: 1 is a ticked track still waiting, 2 the track being
        // read, 3 a track already passed. Any other value empties and hides the bar.
        switch (cellRipState)
        {
            case 1: cellProgress.setVisible (true); break;
            case 2:
                cellProgress.setColour (juce::Slider::thumbColourId, juce::Colour (0xFFFF9E25u));
                cellProgress.setVisible (true);
                break;
            case 3:
                cellProgress.setColour (juce::Slider::thumbColourId, juce::Colour (0xFF00D7FFu));
                cellProgress.setVisible (true);
                break;
            default:
                cellProgress.setValue (0.0, juce::dontSendNotification);
                cellProgress.setVisible (false);
                break;
        }
    }

    void buttonClicked (juce::Button*) override
    {
        // A cell left over from a longer list reads and writes nothing.
        if (cellRow < 0 || cellRow >= cellPane.trackList.getNumRows())
            return;
        // The new tick is the opposite of the picture on show. The list is toggled only if it
        // differs from that, so a list that already holds the new value is not switched back.
        const bool tick = cellButton.pictureRow == 0;
        cellButton.pictureRow = tick ? 1 : 0;
        cellButton.repaint();
        if (cellPane.trackList.isTrackChecked (cellRow) != tick)
            cellPane.trackList.toggleTrack (cellRow);
        // Makes the table refresh its cells from the list, and the buttons follow the new number
        // of ticks.
        cellPane.table->updateContent();
        cellPane.updateButtonStates();
    }

    CPKTextButton& getButton() noexcept { return cellButton; }
    CPKSlider& getProgress() noexcept { return cellProgress; }
    int getRipState() const noexcept { return cellRipState; }

private:
    CPKCDImporterPane& cellPane;
    CPKTextButton cellButton { {}, {} };
    CPKSlider cellProgress;
    juce::String cellText;
    int cellRipState = 0;
    int cellRow = 0;
};

//==================================================================================================
// Construction

CPKCDImporterPane::CPKCDImporterPane (int watchIntervalMs, plektra::cd::CdDiscWatcher::Probe probe)
    : juce::Component ("PKCDImporterPane"),
      guiManager (CPKGuiManager::instance()),
      watchInterval (watchIntervalMs),
      watchProbe (probe ? std::move (probe) : plektra::cd::CdDiscWatcher::Probe (&plektra::cd::CdDiscWatcher::probeDrives))
{
    // Lets the track list ask whether a rip is running without knowing the thread.
    trackList.isRipRunning = [this] { return isRipRunning(); };
    // Only created here; startImport launches it, and the same object serves each later import.
    ripThread = std::make_unique<RipThread> (*this);

    labelImportState = std::make_unique<CPKLabel> ("LabelImportState", "");
    labelImportState->setFont (juce::Font (15.0f));
    labelImportState->setJustificationType (juce::Justification::centredLeft);
    labelImportState->setEditable (false, false);
    labelImportState->setColour (juce::Label::textColourId, juce::Colours::white);
    labelCDName = std::make_unique<CPKLabel> ("LabelCDName", "");
    labelCDName->setFont (juce::Font ("Helvetica", 12.0f, juce::Font::bold));
    labelCDName->setJustificationType (juce::Justification::centred);
    labelCDName->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    // White: the window's ground is dark, where black on its light shadow read at 1.7 : 1.
    labelCDName->setColour (juce::Label::textColourId, juce::Colours::white);
    for (auto* l : { labelImportState.get(), labelCDName.get() })
    {
        l->setColour (juce::TextEditor::textColourId, juce::Colours::black);
        l->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        addAndMakeVisible (*l);
    }

    // Creates a button, makes it a visible child and registers the pane as its listener.
    // buttonClicked tells the buttons apart by pointer, so each needs its own member.
    auto makeButton = [this] (std::unique_ptr<CPKTextButton>& b, const char* name, const char* caption, juce::uint32 colour) {
        b = std::make_unique<CPKTextButton> (name, juce::String());
        b->setButtonText (caption);
        b->setColour (juce::TextButton::buttonColourId, juce::Colour (colour));
        b->addListener (this);
        addAndMakeVisible (*b);
    };
    // The white captions stand on a dark face: on the light grey of a face without its picture they
    // read at 1.3 : 1.
    constexpr juce::uint32 face = 0xff4a4a50u;
    makeButton (buttonCancel, "ButtonCancel", "Cancel", face);
    makeButton (buttonImport, "ButtonImport", "OK", face);
    makeButton (buttonSelectAll, "ButtonSelectAll", "All Select", face);
    makeButton (buttonDeselectAll, "ButtonDeselectAll", "All Select", face);
    for (auto* b : { buttonCancel.get(), buttonImport.get(), buttonSelectAll.get(), buttonDeselectAll.get() })
        b->setTextColour (0xffffffffu);
    makeButton (buttonEject, "ButtonEject", "^", 0xffe8e8e8u);
    makeButton (buttonOpenImage, "ButtonOpenImage", "Open Image...", face);
    buttonOpenImage->setTextColour (0xffffffffu);
    buttonEject->setTextColour (0xe3000000u);
    // The pane is also the table's model, so the table calls back into paintCell and
    // refreshComponentForCell.
    table = std::make_unique<juce::TableListBox> ("TableListBox", this);
    addAndMakeVisible (*table);
    makeButton (buttonClose, "ButtonClose", "", 0xffe8e8e8u);
    sliderPercent = std::make_unique<CPKSlider> ("SliderPercent");
    sliderPercent->setRange (0.0, 100.0, 0.0);
    sliderPercent->setSliderStyle (juce::Slider::LinearBar);
    sliderPercent->setTextBoxStyle (juce::Slider::TextBoxLeft, true, 0, 0);
    sliderPercent->setColour (juce::Slider::backgroundColourId, juce::Colour (0xff000000u));
    sliderPercent->setColour (juce::Slider::thumbColourId, juce::Colour (0xffbbbbbbu));
    sliderPercent->setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0x7fe9e9e9u));
    addAndMakeVisible (*sliderPercent);

    // Works on the labels, buttons, table and slider without null checks, so it must follow their
    // creation.
    setUpAppearance();
    setWantsKeyboardFocus (true);
    juce::Desktop::getInstance().addFocusChangeListener (this);
    // setSize calls resized, which places every control and then runs refreshControls. It
    // therefore has to come after the last control is made and set up.
    setSize (paneWidth, paneHeight);
    if (guiManager != nullptr)
        guiManager->addListener (this);
    // Commands stay off for the life of the pane; the destructor switches them on again.
    setCommandsEnabled (false);
    startWatching();
}

// Does nothing while a watcher exists, so the constructor and ripFinished can both call it without
// making a second one.
void CPKCDImporterPane::startWatching()
{
    if (watcher != nullptr)
        return;
    watcher = std::make_unique<plektra::cd::CdDiscWatcher> (
        [this] (const std::vector<plektra::cd::CdDiscWatcher::DriveState>& drives) { discStatesChanged (drives); }, watchInterval,
        [this] {
            // Held for the whole probe, so the watcher does not read a drive while the pane lists,
            // ejects or checks an image.
            std::lock_guard<std::mutex> guard (driveLock);
            return watchProbe();
        });
}

// Leaves the pointer null, which is what allows startWatching to make a new watcher later.
void CPKCDImporterPane::stopWatching() { watcher.reset(); }

CPKCDImporterPane::~CPKCDImporterPane()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    // The watcher goes first, because its callbacks use the pane's lock, probe and atomics.
    watcher.reset();
    // The image was registered with CdDrive under this name and not with the pane, so the entry
    // would outlive the window if it were not removed.
    if (! imageDriveName.empty())
        plektra::cd::CdDrive::unregisterDrive (imageDriveName);
    if (ripThread != nullptr)
    {
        // The files written so far are completed by the job when it sees the request.
        ripThread->signalThreadShouldExit();
        // A negative timeout waits without limit and does not kill the thread, so the job gets to
        // its own end. The thread uses ripJob and posts to the pane, so neither may go before it.
        ripThread->stopThread (-1);
        ripThread.reset();
    }
    // Asked for again instead of using guiManager, since that pointer may be stale at shutdown.
    if (auto* gui = CPKGuiManager::instance())
        gui->removeListener (this);
    giveFloatingWindowsBack();
    // These controls belong to smart pointers and must be gone before releaseResources, whose
    // deleteAllChildren would otherwise delete them a second time.
    labelImportState.reset();
    labelCDName.reset();
    buttonCancel.reset();
    buttonImport.reset();
    buttonSelectAll.reset();
    buttonDeselectAll.reset();
    buttonEject.reset();
    buttonOpenImage.reset();
    table.reset();
    buttonClose.reset();
    sliderPercent.reset();
    releaseResources();
    // Comes after the rip thread has stopped, as the job works with its recorders while it runs.
    ripJob.deleteAllRecorders();
    // Has an effect only if a rip was still under way; after a normal end ripFinished has already
    // restored the setting.
    restoreProcessing();
    setCommandsEnabled (true);
}

// Loads the column description, fonts, texts and pictures, and gives the controls their final
// look. It replaces the plain captions and fonts from the constructor.
void CPKCDImporterPane::setUpAppearance()
{
    if (auto* resources = CMBXResource::instance())
        document = resources->loadXml ("RippingTest", "xml");
    // An empty element stands in for a document that cannot be loaded. Both column sets are then
    // null, and the table simply gets no columns.
    if (document == nullptr)
        document = std::make_unique<juce::XmlElement> ("CDImport");
    // These point into document and are valid only as long as it lives.
    columns = document->getChildByName ("Columns");
    columnsEx = document->getChildByName ("ColumnsEx");
    addColumnsOfSet (columns);
    auto& header = table->getHeader();
    header.setPopupMenuActive (false);
    table->setColour (juce::ListBox::backgroundColourId, juce::Colour (0x00000000u));
    table->setColour (juce::ListBox::outlineColourId, juce::Colour (0x00000000u));
    table->setColour (juce::ListBox::textColourId, juce::Colour (0xffffffffu));
    table->setOutlineThickness (1);
    table->setMultipleSelectionEnabled (true);

    labelCDName->setFont (CPKSide::font (41));
    labelImportState->setFont (CPKSide::font (42));
    for (auto* b : { buttonSelectAll.get(), buttonDeselectAll.get(), buttonImport.get(), buttonCancel.get(), buttonOpenImage.get() })
        b->setFont (CPKSide::font (30));
    // Used both to paint the cells and to measure them in getColumnAutoSizeWidth, so the measured
    // widths match the drawn text.
    cellFont = CPKSide::font (13);
    labelCDName->textShadow = true;
    buttonSelectAll->setButtonText (CPKSide::text ("ImportCD_SelectAllButton"));
    buttonDeselectAll->setButtonText (CPKSide::text ("ImportCD_DeselectAllButton"));
    buttonImport->setButtonText (CPKSide::text ("Common_Action_Import"));
    buttonCancel->setButtonText (CPKSide::text ("Common_Action_Cancel"));
    buttonOpenImage->setButtonText (CPKSide::text ("ImportCD_OpenImageButton"));
    titleText = CPKSide::text ("ImportCD_WindowTitle");
    for (auto* b : { buttonSelectAll.get(), buttonDeselectAll.get(), buttonImport.get(), buttonCancel.get(), buttonOpenImage.get() })
    {
        b->setTextOffset (0, 1);
        b->repaint();
    }
    trackList.checkedTracks.clear();
    // A cell looks at this picture only in its constructor, so it has to be loaded before setSize
    // lays out the table and the first cells are made.
    checkBoxImage = loadPicture ("Button_RippingCheckBox");
    backgroundImage = loadPicture ("PaneBack_Ripping");
    buttonClose->setButtonImage (CPKSide::image (29, "Button_ClosePane"), 1);
    for (auto* b : { buttonClose.get(), buttonSelectAll.get(), buttonDeselectAll.get(), buttonCancel.get(), buttonImport.get(),
                     buttonEject.get(), buttonOpenImage.get() })
    {
        b->setWantsKeyboardFocus (false);
        b->setMouseClickGrabsKeyboardFocus (false);
    }
    // The slider only displays progress; it takes no input from the user.
    sliderPercent->operable = false;
    sliderPercent->setInterceptsMouseClicks (false, false);
}

void CPKCDImporterPane::releaseResources()
{
    deleteAllChildren();
    trackList.cdReader.reset();
    // Cleared before document, so neither is left pointing at a deleted element.
    columns = columnsEx = nullptr;
    document.reset();
    checkBoxImage = {};
    backgroundImage = {};
}

juce::ThreadWithProgressWindow* CPKCDImporterPane::getRipThread() const noexcept { return ripThread.get(); }

// Searches the direct children only and returns the first with that name, or null.
juce::Component* CPKCDImporterPane::findChild (const juce::String& name) const
{
    for (auto* c : getChildren())
        if (c->getName() == name)
            return c;
    return nullptr;
}

//==================================================================================================
// Column sets

const juce::XmlElement* CPKCDImporterPane::activeColumnSet() const
{
    // The recognition's answer from the last listing: it reads the drive, so it is not asked again
    // while painting. Without a reader the extended set names the columns (both agree on 1 to 3).
    const bool recognised = trackList.cdReader == nullptr || trackList.albumRecognised[0] || trackList.albumRecognised[1];
    // The plain set is used only when a reader exists and neither recognition flag is set.
    return recognised ? columnsEx : columns;
}

// Prefers the localized title and falls back on the element's Name when there is no text for the
// key. An unknown column gives an empty string.
juce::String CPKCDImporterPane::getColumnTitle (int columnId) const
{
    if (const auto* set = activeColumnSet())
        for (auto* c : set->getChildIterator())
            if (c->getIntAttribute ("ColumnId") == columnId)
            {
                const auto title = CPKSide::text (c->getStringAttribute ("LocalizedKey").toRawUTF8());
                return title.isNotEmpty() ? title : c->getStringAttribute ("Name");
            }
    return {};
}

// The name is also the attribute under which a track's element stores the value, so paintCell and
// getColumnAutoSizeWidth use it to read the rows.
juce::String CPKCDImporterPane::getColumnName (int columnId) const
{
    if (const auto* set = activeColumnSet())
        for (auto* c : set->getChildIterator())
            if (c->getIntAttribute ("ColumnId") == columnId)
                return c->getStringAttribute ("Name");
    return {};
}

void CPKCDImporterPane::addColumnsOfSet (const juce::XmlElement* set)
{
    if (set == nullptr)
        return;
    auto& header = table->getHeader();
    for (auto* c : set->getChildIterator())
    {
        const int id = c->getIntAttribute ("ColumnId");
        // The user can drag a column between 50 and 400 pixels; the starting width comes from the
        // set.
        header.addColumn (getColumnTitle (id), id, c->getIntAttribute ("Width"), 50, 400, juce::TableHeaderComponent::visible);
    }
}

//==================================================================================================
// States and refreshing

bool CPKCDImporterPane::isRipRunning() const { return ripThread != nullptr && ripThread->isThreadRunning(); }

// Records the state, passes it to the track list and requests a deferred refresh; nothing is
// redrawn at once. The same state again is ignored unless forced, which guiTick needs when one
// disc replaces another and the state stays DiscReady.
void CPKCDImporterPane::setImportState (ImportState state, bool force)
{
    if (state == importState && ! force)
        return;
    importState = state;
    trackList.setImportState (state);
    if (state == ImportState::Importing)
    {
        requestDeferredUpdate (updateControls);
        return;
    }
    repaintRequested = true;
    requestDeferredUpdate (updateControls);
}

void CPKCDImporterPane::updateStatusText()
{
    juce::String text;
    switch (importState)
    {
        case ImportState::NoDisc: text = CPKSide::text ("ImportCD_Message_Row1Row2_NotFoundCD_and_InsertCD"); break;
        case ImportState::DiscReady:
            text = CPKSide::text ("ImportCD_Message_Row1Row2_ClearCheckBoxes_and_ClickImport");
            // Without a recognised album a second message is added, telling the user that names
            // will not appear by themselves.
            if (! trackList.albumRecognised[0] && ! trackList.albumRecognised[1])
                text += CPKSide::text ("ImportCD_Message_Row1Row2_NamesWillNotBeShownAutomatically");
            break;
        case ImportState::Importing: text = importingText (shownTrackNumber); break;
        // No message for this state, so the label is cleared.
        case ImportState::Finished: break;
    }
    labelImportState->setText (text, false);
}

// The track list decides which actions are allowed, and this copies its answer to the buttons. It
// has to be called after each change of ticks, rows or state.
void CPKCDImporterPane::updateButtonStates()
{
    const auto b = trackList.getButtonStates();
    buttonSelectAll->setEnabled (b.selectAll);
    buttonDeselectAll->setEnabled (b.deselectAll);
    buttonImport->setEnabled (b.import);
    buttonEject->setEnabled (b.eject);
    // Follows the cancel button's rule, but also goes off once the window has begun to close.
    buttonOpenImage->setEnabled (b.cancel && ! coverGuard.isClosing());
    buttonCancel->setEnabled (b.cancel);
    buttonClose->setEnabled (b.close);
}

void CPKCDImporterPane::refreshTrackList()
{
    // The table must keep its rows and ticks during a rip, since the progress display is built
    // from them, and listing would read the drive in use.
    if (isRipRunning())
        return;
    table->setEnabled (importState == ImportState::DiscReady);
    bool listed = false;
    {
        // The lock covers only the listing, so the watcher is not held up by the drawing work that
        // follows.
        std::lock_guard<std::mutex> guard (driveLock);
        listed = trackList.refreshTrackList();
    }
    // The columns are rebuilt only after a new listing, as recognition may have changed which set
    // applies. Otherwise the widths the user has set are kept.
    if (listed)
    {
        table->getHeader().removeAllColumns();
        addColumnsOfSet (trackList.albumRecognised[0] || trackList.albumRecognised[1] ? columnsEx : columns);
    }
    labelCDName->setText (trackList.getCdNameLabel(), false);
    updateStatusText();
    table->updateContent();
    table->repaint();
}

// Brings the whole window in line with the import state. The buttons are set twice: before the
// listing, which reads the drive, and after it, because new rows and ticks change what is allowed.
void CPKCDImporterPane::refreshControls()
{
    updateStatusText();
    updateButtonStates();
    refreshTrackList();
    updateButtonStates();
    sliderPercent->setVisible (importState == ImportState::Importing);
}

void CPKCDImporterPane::selectAllTracks()
{
    if (trackList.getNumRows() == 0)
        return;
    trackList.selectAllTracks();
    table->updateContent();
    updateButtonStates();
}

void CPKCDImporterPane::deselectAllTracks()
{
    if (trackList.getNumRows() == 0)
        return;
    trackList.deselectAllTracks();
    table->updateContent();
    updateButtonStates();
}

// Derives a row's display from the track being ripped. With track 4 in progress, row 3 gives state
// 2 with the current percentage, a ticked row 1 gives 3 with 100, and a ticked row 5 gives 1 with
// 0. Unticked rows, and rows outside an import, get an empty state.
CPKCDImporterPane::CellState CPKCDImporterPane::getCellState (int row) const
{
    if (importState != ImportState::Importing || ! trackList.isTrackChecked (row))
        return {};
    if (row + 1 == shownTrackNumber)
        return { 2, shownProgress };
    return row + 1 < shownTrackNumber ? CellState { 3, 100 } : CellState { 1, 0 };
}

//==================================================================================================
// The table

void CPKCDImporterPane::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    g.setColour (juce::Colours::white);
    g.setFont (cellFont);
    // A row the list does not have draws no text, only the separator.
    if (const auto* item = trackList.getRow (row))
        g.drawText (item->getStringAttribute (getColumnName (columnId)), 2, 0, width - 4, height, juce::Justification::centredLeft, true);
    g.setColour (juce::Colours::black.withAlpha (0.2f));
    g.fillRect (width - 1, 0, 1, height);
}

// The table hands over the component it had at this position and takes ownership of the one
// returned. A component that is not returned must be deleted here, or it leaks.
juce::Component* CPKCDImporterPane::refreshComponentForCell (int row, int columnId, bool, juce::Component* existing)
{
    updateButtonStates();
    // Only column 1 holds a component; the others are drawn by paintCell.
    if (columnId != 1)
    {
        delete existing;
        return nullptr;
    }
    // An existing cell is kept and refilled by show; one of another type, or none, leads to a new
    // cell.
    auto* cell = dynamic_cast<CPKCheckBoxComponent*> (existing);
    if (cell == nullptr)
    {
        delete existing;
        cell = new CPKCheckBoxComponent (*this);
    }
    cell->show (row, getCellState (row));
    return cell;
}

void CPKCDImporterPane::cellClicked (int row, int, const juce::MouseEvent&) { toggleTrack (row); }

void CPKCDImporterPane::toggleTrack (int row)
{
    // Ticks change here only while a disc is listed, so a click on a row during an import has no
    // effect.
    if (importState != ImportState::DiscReady)
        return;
    trackList.toggleTrack (row);
    table->updateContent();
    updateButtonStates();
}

// Measures the widest text of the column and adds 8 pixels: 100.6 gives 100 + 8 = 108. An empty
// column gives 32 + 8 = 40, which is also the lower limit.
int CPKCDImporterPane::getColumnAutoSizeWidth (int columnId)
{
    if (columnId == 1)
        return 1;
    float widest = 32.0f;
    const auto name = getColumnName (columnId);
    for (int r = trackList.getNumRows() - 1; r >= 0; --r)
        if (const auto* item = trackList.getRow (r))
            widest = std::max (widest, cellFont.getStringWidthFloat (item->getStringAttribute (name)));
    return std::max (40, (int) widest + 8);
}

//==================================================================================================
// GUI tick, deferred updates and the rip thread's messages

void CPKCDImporterPane::discStatesChanged (const std::vector<plektra::cd::CdDiscWatcher::DriveState>& drives)
{
    const bool any = std::any_of (drives.begin(), drives.end(), [] (const auto& d) { return d.discPresent; });
    // The counter is raised before the release store below. guiTick reads discPresent with acquire
    // first, so once it sees this report it also sees the new counter.
    discGeneration.fetch_add (1, std::memory_order_relaxed);
    discPresent.store (any ? 1 : 0, std::memory_order_release);
}

// Moves the import forward on each tick of the GUI manager. It rests during a rip, while the
// completion question is open and once the window is closing.
void CPKCDImporterPane::guiTick (CPKGuiManager*)
{
    if (isRipRunning() || completionShowing || coverGuard.isClosing())
        return;
    // After a rip the ticks only count down: from 3, the third tick reaches 0 and enters the
    // tracks. Disc reports wait until then.
    if (ripJob.libraryEntryCountdown > 0)
    {
        if (--ripJob.libraryEntryCountdown == 0)
            enterRippedTracks();
        return;
    }
    const int disc = discPresent.load (std::memory_order_acquire);
    // A negative value means that no report has come in yet, so the state is left alone.
    if (disc < 0)
        return;
    if (disc == 0)
    {
        setImportState (ImportState::NoDisc);
        return;
    }
    const int generation = discGeneration.load (std::memory_order_relaxed);
    // listedGeneration holds the report last acted upon: with 5 stored, a report numbered 6 counts
    // as a change. Setting it to -1 elsewhere makes the next tick list again.
    const bool changed = generation != listedGeneration;
    listedGeneration = generation;
    // A report of a disc while one is listed is another disc (or the same one back): list it anew.
    setImportState (ImportState::DiscReady, changed && importState == ImportState::DiscReady);
}

// Handles the requested updates. updateControls refreshes everything; the two rip updates redraw
// only the table, status text and slider, and ripOverUpdate also leads to the completion question.
void CPKCDImporterPane::deferredUpdate (int value)
{
    if (value == updateControls)
        refreshControls();
    else if (value == trackEndedUpdate || value == ripOverUpdate)
    {
        table->updateContent();
        table->repaint();
        updateStatusText();
        sliderPercent->setValue (shownProgress, juce::dontSendNotification);
        if (value == ripOverUpdate)
        {
            // The alert's own message loop must not run inside the GUI manager's tick.
            juce::Component::SafePointer<CPKCDImporterPane> self (this);
            // Set before the call is queued, so no tick can list the disc between now and the
            // answer.
            completionShowing = true;
            juce::MessageManager::callAsync ([self] {
                if (self != nullptr)
                    self->showCompletion();
            });
        }
    }
}

// Receives the rip thread's reports on the message thread, where the controls may be changed.
// Messages of another type or id are ignored.
void CPKCDImporterPane::handleMessage (const juce::Message& message)
{
    const auto* m = dynamic_cast<const CPKPostedMessage*> (&message);
    if (m == nullptr || (m->id != trackStartedMessage && m->id != progressChangedMessage))
        return;
    if (m->id == trackStartedMessage)
    {
        // From here getCellState shows this track as the one in progress. The percentage is reset
        // with it, so the new row does not start with the previous track's value.
        shownTrackNumber = m->a;
        shownProgress = 0;
        if (ripThread != nullptr)
            ripThread->setStatusMessage (replaceLineBreakMarkers (importingText (m->a)));
        updateStatusText();
        table->updateContent();
        table->repaint();
        return;
    }
    shownProgress = m->a;
    // The job counts in percent and the progress window from 0 to 1, so 45 becomes 0.45.
    if (ripThread != nullptr)
        ripThread->setProgress (m->a * 0.01);
    sliderPercent->setValue (m->a, juce::dontSendNotification);
    table->updateContent();
    table->repaint();
    updateStatusText();
}

//==================================================================================================
// Buttons, the rip and its end

void CPKCDImporterPane::buttonClicked (juce::Button* button)
{
    if (button == buttonCancel.get() || button == buttonClose.get())
        close();
    else if (button == buttonImport.get())
        startImport();
    else if (button == buttonSelectAll.get())
        selectAllTracks();
    else if (button == buttonDeselectAll.get())
        deselectAllTracks();
    else if (button == buttonOpenImage.get())
        chooseImage();
    else if (button == buttonEject.get())
    {
        // Ejecting needs a reader and a state in which no import is running. The lock makes it
        // wait for a probe already under way.
        if (trackList.cdReader != nullptr && (importState == ImportState::DiscReady || importState == ImportState::Finished))
        {
            std::lock_guard<std::mutex> guard (driveLock);
            trackList.cdReader->ejectDisc();
        }
    }
}

// Hands the cover to the guard that later closes it, and takes the keyboard if the window is
// already on screen.
void CPKCDImporterPane::setCover (juce::Component* cover)
{
    coverGuard.setCover (cover);
    if (isShowing())
        grabKeyboardFocus();
}

void CPKCDImporterPane::globalFocusChanged (juce::Component* focused)
{
    // The main window gives the focus back to the control beneath the cover that had it before a
    // menu or the file chooser took it: the keys typed while the window is open are its own.
    if (focused == nullptr || focused == this || isParentOf (focused) || coverGuard.isClosing() || ! isShowing()
        || focused->getTopLevelComponent() != getTopLevelComponent())
        return;
    // This call reports a focus change again, but then the pane itself has the focus and the check
    // above ends it. Other top-level windows, such as dialogs, keep their focus.
    grabKeyboardFocus();
}

// Escape acts as a click on the close button, but only while that button is enabled. The key
// counts as handled either way, so it does not reach the window beneath; other keys are passed on.
bool CPKCDImporterPane::keyPressed (const juce::KeyPress& key)
{
    if (! key.isKeyCode (juce::KeyPress::escapeKey))
        return false;
    if (buttonClose != nullptr && buttonClose->isEnabled())
        buttonClicked (buttonClose.get());
    return true;
}

// The flag pairs each suspend with exactly one resume, however often either method is called.
void CPKCDImporterPane::takeFloatingWindows()
{
    if (floatingWindowsTaken || guiManager == nullptr)
        return;
    guiManager->suspendFloatingWindows();
    floatingWindowsTaken = true;
}

void CPKCDImporterPane::giveFloatingWindowsBack()
{
    if (! floatingWindowsTaken)
        return;
    // close and the destructor both come here; with the flag cleared, the second call does
    // nothing.
    floatingWindowsTaken = false;
    // At shutdown the manager may be gone before the pane.
    if (auto* gui = CPKGuiManager::instance())
        gui->resumeFloatingWindows();
}

// Asks the guard to close the window later. If the guard declines, nothing else happens, so a
// repeated call does not go through the steps below.
void CPKCDImporterPane::close()
{
    if (! coverGuard.closeLater())
        return;
    giveFloatingWindowsBack();
    // Nothing more is done in this window: the cover goes from the message loop.
    setEnabled (false);
}

// Puts back the value saved by startImport instead of simply switching processing on, so
// processing that was off before the import stays off. The flag makes a second call harmless.
void CPKCDImporterPane::restoreProcessing()
{
    if (! processingTaken)
        return;
    processingTaken = false;
    if (auto* processor = CPKAudioProcessor::instance())
        processor->processingEnabled.store (processingWasEnabled);
}

// Starts a rip of the ticked tracks. It requires a listed disc, no rip in progress and a window
// that is not closing.
void CPKCDImporterPane::startImport()
{
    if (importState != ImportState::DiscReady || isRipRunning() || coverGuard.isClosing())
        return;
    if (std::none_of (trackList.checkedTracks.begin(), trackList.checkedTracks.end(), [] (bool b) { return b; }))
    {
        // Nothing is ripped, so no folder is made for it either.
        CPKDialogService::get().showMessage (juce::MessageBoxIconType::InfoIcon, CPKSide::text ("Common_Action_Import"),
                                             CPKSide::text ("AlertDialogWindow_ImportingCDNoTrackTicked_Message"),
                                             CPKSide::text ("Common_Action_OK"));
        return;
    }
    ripJob.prepareRipping();
    if (auto* processor = CPKAudioProcessor::instance())
    {
        // The old value has to be saved before false is stored, as restoreProcessing returns to
        // it.
        processingWasEnabled = processor->processingEnabled.load();
        processingTaken = true;
        processor->processingEnabled.store (false);
    }
    shownTrackNumber = 0;
    shownProgress = 0;
    // Stopped before the thread starts, so the probe does not use the drive during the rip;
    // ripFinished starts it again.
    stopWatching();
    setImportState (ImportState::Importing);
    // setImportState only requests a refresh, so this one is done at once and the controls are
    // right before the thread starts.
    refreshControls();
    ripThread->setStatusMessage ({});
    ripThread->setProgress (0.0);
    // Returns immediately; the end of the rip arrives through threadComplete.
    ripThread->launchThread (juce::Thread::Priority::highest);
}

void CPKCDImporterPane::chooseImage()
{
    if (importState == ImportState::Importing || isRipRunning() || coverGuard.isClosing())
        return;
    // The dialog title is the menu text without its trailing dots.
    const auto image = CPKDialogService::get().chooseFileToOpen (juce::File::getSpecialLocation (juce::File::userHomeDirectory),
                                                                 "*.cue", CPKSide::text ("Menu_System_File_ImportCD").trim().trimCharactersAtEnd ("."));
    // An empty File means that nothing was chosen.
    if (image != juce::File())
        openImage (image);
}

// Registers a disc image as a drive and has it listed on the next tick. Returns false when the
// pane is busy or closing, or when the file cannot be read, in which case a warning is shown.
bool CPKCDImporterPane::openImage (const juce::File& image)
{
    if (importState == ImportState::Importing || isRipRunning() || coverGuard.isClosing())
        return false;
    const auto path = image.getFullPathName().toStdString();
    bool readable = false;
    if (plektra::cd::isImagePath (path) && image.existsAsFile())
    {
        // The probe reads the sheet and its data files the way the listing will.
        std::lock_guard<std::mutex> guard (driveLock);
        // The probe and the lock end with this block, so neither is held while the warning is open
        // or the image is being registered.
        plektra::cd::CdDrive probe;
        readable = probe.open (path, false) && probe.isDiscPresent();
    }
    if (! readable)
    {
        CPKDialogService::get().showMessage (juce::MessageBoxIconType::WarningIcon, CPKSide::text ("Common_Action_Import"),
                                             image.getFileName() + " cannot be read as an audio CD image.",
                                             CPKSide::text ("Common_Action_OK"));
        return false;
    }
    // One image at a time: a new one takes the place of the last.
    if (! imageDriveName.empty())
        plektra::cd::CdDrive::unregisterDrive (imageDriveName);
    // The drive is named after the file without its folder; the track list finds the image under
    // this name.
    imageDriveName = image.getFileName().toStdString();
    plektra::cd::CdDrive::registerImageDrive (imageDriveName, path);
    trackList.preferredDrive = imageDriveName;
    // Listed afresh on the next tick, even when another disc is listed now.
    listedGeneration = -1;
    // If no disc was reported, the image stands in for a report, in the same order as in
    // discStatesChanged. With a disc already present, the reset of listedGeneration is enough.
    if (discPresent.load (std::memory_order_acquire) != 1)
    {
        discGeneration.fetch_add (1, std::memory_order_relaxed);
        discPresent.store (1, std::memory_order_release);
    }
    return true;
}

// Ends a rip on the message thread, whether it was cancelled or not. Processing and the watcher
// come back in both cases.
void CPKCDImporterPane::ripFinished (bool cancelled)
{
    restoreProcessing();
    startWatching();
    // Both conditions are needed: if cancel was pressed but the job had not been stopped by it,
    // the rip counts as complete and its tracks are still entered.
    if (! (cancelled && ripJob.wasStopped()))
        return; // a rip that ended by itself enters its files after the countdown
    ripJob.deleteAllRecorders();
    CPKDialogService::get().showMessage (juce::MessageBoxIconType::InfoIcon, CPKSide::text ("Common_Action_Import"),
                                         ripJob.describeOutcome(), CPKSide::text ("Common_Action_OK"));
    close();
}

// Called by guiTick when the countdown reaches 0. The completion question follows through
// ripOverUpdate and not directly from the tick.
void CPKCDImporterPane::enterRippedTracks()
{
    ripJob.enterRippedTracks();
    setImportState (ImportState::Finished);
    requestDeferredUpdate (ripOverUpdate);
}

// Tells the user how the rip went and asks whether to go on with another import or close the
// window.
void CPKCDImporterPane::showCompletion()
{
    auto message = CPKSide::text ("AlertDialogWindow_ImportingCDCompleted_Mesasge");
    const auto outcome = ripJob.describeOutcome();
    // The job's own report, when it has one, is placed above the general message.
    if (outcome.isNotEmpty())
        message = outcome + "\n\n" + message;
    const bool again = CPKDialogService::get().askOkCancel (juce::MessageBoxIconType::NoIcon,
                                                           CPKSide::text ("AlertDialogWindow_ImportingCDCompleted_Title"), message,
                                                           CPKSide::text ("Common_Action_Continue"),
                                                           CPKSide::text ("Common_Action_Close"));
    // Cleared only after the answer, because the dialog lets messages run and ticks must stay idle
    // until then.
    completionShowing = false;
    if (! again)
        close();
    else
        listedGeneration = -1; // the next tick lists the disc again, every track ticked
}

//==================================================================================================
// Layout

void CPKCDImporterPane::paint (juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.drawImageAt (backgroundImage, 0, 0);
    CPKSkinCaption::draw (g, titleText, { 51, 14, 400, 12 }, juce::Justification::topLeft, 10.0f);
}

// Places the controls at fixed positions on the background picture; only the status label, close
// button and slider depend on the width. At a width of 600 the label is 510 wide, the close button
// starts at 543 and the slider at 330.
void CPKCDImporterPane::resized()
{
    const int w = getWidth();
    labelImportState->setBounds (50, 56, juce::roundToInt (w * 0.85), 38);
    labelCDName->setBounds (51, 32, 226, 24);
    buttonCancel->setBounds (390, 406, 110, 26);
    buttonImport->setBounds (501, 406, 110, 26);
    buttonSelectAll->setBounds (48, 406, 110, 26);
    buttonDeselectAll->setBounds (159, 406, 110, 26);
    buttonOpenImage->setBounds (275, 406, 110, 26);
    buttonEject->setBounds (568, 480, 40, 24);
    table->setBounds (49, 93, 561, 306);
    buttonClose->setBounds (w - 57, 30, 13, 13);
    sliderPercent->setBounds (w / 2 + 30, 504, 70, 8);
    // Each resize therefore refreshes the list and controls as well, including the first one from
    // the constructor.
    refreshControls();
}
