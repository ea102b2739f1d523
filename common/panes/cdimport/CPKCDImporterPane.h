#pragma once

#include "common/gui/CPKGuiManager.h"
#include "common/import/CPKCDRipJob.h"
#include "common/import/CPKCDTrackList.h"
#include "common/panes/pedal/CPKModalCoverGuard.h"
#include "common/widgets/CPKTableListBox.h"
#include "platform/cd/CdDiscWatcher.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <mutex>

class CPKLabel;
class CPKSlider;
class CPKTextButton;

// The window in which the user imports an audio CD: it lists the tracks of the disc in the drive
// with a check box each, and rips the ticked ones into the library as songs, with a progress window
// whose Cancel stops the rip. Shown on a modal cover over the main pane; while it exists the menu
// commands are off, and during a rip the audio processing too; both come back on every way out.
//
// The track list and the rip are the import layer's (CPKCDTrackList, CPKCDRipJob); this window
// draws them, forwards the user's clicks and runs the rip on its own thread. Discs going in and out
// are seen by a watcher thread, so the GUI tick never opens a drive.
class CPKCDImporterPane : public juce::Component,
                          public juce::MessageListener,
                          public CPKGuiManagerListener,
                          public CPKTableListBoxModel,
                          public juce::Button::Listener,
                          private juce::FocusChangeListener
{
public:
    using ImportState = CPKCDTrackList::ImportState;
    static constexpr int paneWidth = 661, paneHeight = 481;
    // The rip thread's messages: type and value.
    static constexpr int trackStartedMessage = 0x11223345;
    static constexpr int progressChangedMessage = 0x11223344;
    // Deferred-update values.
    static constexpr int updateControls = 0, trackEndedUpdate = 2, ripOverUpdate = 3;

    // intervalMs: how often the watcher looks at the drives; probe: tests give their own.
    explicit CPKCDImporterPane (int watchIntervalMs = 250, plektra::cd::CdDiscWatcher::Probe probe = {});
    ~CPKCDImporterPane() override;

    // The cover that holds the window; closing deletes it after the present call has returned.
    // The window takes the keyboard focus then, so that its keys (Escape) reach it.
    void setCover (juce::Component* cover);
    void close();
    // The window lies in the main window, which the floating windows stay above: they leave the
    // screen while it is open and come back, stacked as they were, when it closes.
    void takeFloatingWindows();

    void setImportState (ImportState state, bool force = false);
    ImportState getImportState() const noexcept { return importState; }
    void updateStatusText();
    void refreshControls();
    void refreshTrackList();
    void selectAllTracks();
    void deselectAllTracks();
    // A click on a row, in any column: its tick is inverted (only while a disc is listed).
    void toggleTrack (int row);
    // The Import button: prepares the files, silences the audio and starts the rip. With no track
    // ticked nothing is made and the user is told so.
    void startImport();
    // "Open Image...": the user picks a ".cue" disc image, which the window then lists.
    void chooseImage();
    // Lists a disc image as if it were a disc in a drive, for as long as the window is open; false
    // (and the user told) when it cannot be read.
    bool openImage (const juce::File& image);
    bool isRipRunning() const;

    // Column sets of the "RippingTest" document.
    const juce::XmlElement* activeColumnSet() const;
    juce::String getColumnTitle (int columnId) const;
    juce::String getColumnName (int columnId) const;
    void addColumnsOfSet (const juce::XmlElement* set);

    // What a Track cell shows: 0 not taking part, 1 waiting, 2 being ripped, 3 ripped; the bar.
    struct CellState
    {
        int ripState = 0;
        int barValue = 0;
    };
    CellState getCellState (int row) const;

    CPKCDTrackList& getTrackList() noexcept { return trackList; }
    CPKCDRipJob& getRipJob() noexcept { return ripJob; }
    juce::TableListBox& getTable() noexcept { return *table; }
    juce::Component* findChild (const juce::String& name) const;
    juce::ThreadWithProgressWindow* getRipThread() const noexcept;
    const juce::Image& getCheckBoxImage() const noexcept { return checkBoxImage; }
    const juce::Font& getCellFont() const noexcept { return cellFont; }

    // ---- juce::TableListBoxModel (the rows' background is the program's common one)
    int getNumRows() override { return trackList.getNumRows(); }
    void paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell (int row, int columnId, bool selected, juce::Component* existing) override;
    void cellClicked (int row, int columnId, const juce::MouseEvent&) override;
    int getColumnAutoSizeWidth (int columnId) override;

    // ---- the rest
    void guiTick (CPKGuiManager*) override;
    void deferredUpdate (int value) override;
    void handleMessage (const juce::Message& message) override;
    void buttonClicked (juce::Button* button) override;
    void mouseDown (const juce::MouseEvent&) override {}
    // Escape is the close box's key: it closes the window whenever the box would, and does nothing
    // while the box is off (a rip running).
    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // The Track column's cell: the check box and the track's rip progress.
    class CPKCheckBoxComponent;

private:
    class RipThread;
    // Keeps the main window's keyboard focus inside the window while it is open.
    void globalFocusChanged (juce::Component* focused) override;
    void setUpAppearance();
    void releaseResources();
    void updateButtonStates();
    void ripFinished (bool cancelled);
    void enterRippedTracks();
    void showCompletion();
    void restoreProcessing();
    void discStatesChanged (const std::vector<plektra::cd::CdDiscWatcher::DriveState>& drives);
    // The watcher runs except during a rip; its probes and the window's own drive work never overlap
    // (the CD layer's image readers are not safe to open on two threads at once).
    void startWatching();
    void stopWatching();

    CPKGuiManager* guiManager = nullptr;
    CPKCDTrackList trackList;
    CPKCDRipJob ripJob { trackList };
    std::unique_ptr<juce::XmlElement> document;
    const juce::XmlElement* columns = nullptr;
    const juce::XmlElement* columnsEx = nullptr;
    juce::Image checkBoxImage, backgroundImage;
    // The window's title, which the background's plate carries at its top left.
    juce::String titleText;
    juce::Font cellFont { 12.5f };
    ImportState importState = ImportState::NoDisc;
    // What the rip thread's messages said, for the cells (the model's own fields are the thread's).
    int shownTrackNumber = 0, shownProgress = 0;
    bool completionShowing = false;
    bool processingTaken = false, processingWasEnabled = false;
    bool floatingWindowsTaken = false;
    void giveFloatingWindowsBack();

    // Written by the watcher's thread: -1 not yet known, 0 no disc, 1 a disc; the generation
    // changes with every report of a disc, so a disc swapped between two ticks is listed anew.
    std::atomic<int> discPresent { -1 };
    std::atomic<int> discGeneration { 0 };
    int listedGeneration = -1;
    const int watchInterval;
    plektra::cd::CdDiscWatcher::Probe watchProbe;
    std::mutex driveLock;

    std::unique_ptr<CPKLabel> labelImportState, labelCDName;
    std::unique_ptr<CPKTextButton> buttonCancel, buttonImport, buttonSelectAll, buttonDeselectAll, buttonEject, buttonOpenImage;
    // The drive name an opened image is listed under; it goes with the window.
    std::string imageDriveName;
    std::unique_ptr<juce::TableListBox> table;
    std::unique_ptr<CPKTextButton> buttonClose;
    std::unique_ptr<CPKSlider> sliderPercent;
    std::unique_ptr<RipThread> ripThread;
    CPKModalCoverGuard coverGuard;
    // Last: it calls back until it is gone, and goes first.
    std::unique_ptr<plektra::cd::CdDiscWatcher> watcher;
};
