#pragma once

#include "common/app/CPKKeyEventHandlerListener.h"
#include "common/gui/CPKCommandManager.h"
#include "common/gui/CPKGuiManager.h"
#include "common/library/CPKLibraryListener.h"
#include "common/panes/marker/CPKMarkerComponent.h"
#include "common/player/CPKAudioPlayerManagerListener.h"
#include "common/player/CPKSeqPlayer.h"
#include "common/widgets/CPKTooltipCustomizer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class CMBXResource;
class CPKAudioPlayerManager;
class CPKEffectManager;
class CPKImageManager;
class CPKKeyEventHandler;
class CPKLibraryManager;
class CPKLookAndFeelMarker;

// The strip under the player's time bar on which the current song's markers sit at their times,
// the whole song spanning 308 pixels. Programs dragged from the library land on a marker or make
// one; markers are dragged to move (Alt: copy), snapping to the playback position close to it;
// menus, double clicks and keys act on the marker under the pointer or with the focus.
//
// The player reports some events from its own thread: those handlers only store the value and ask
// the GUI tick for an update. Marker records are only ever copies taken under the player lock, and
// every action looks its marker up by ID when it runs (the song may have changed meanwhile).
class CPKPlayerDisplayMarkerLinePane : public juce::Component,
                                       public juce::Button::Listener,
                                       public juce::KeyListener,
                                       public juce::DragAndDropTarget,
                                       public CPKMarkerComponentListener,
                                       public CPKAudioPlayerManagerListener,
                                       public CPKGuiManagerListener,
                                       public CPKLibraryListener,
                                       public CPKCommandManagerListener,
                                       public CPKKeyEventHandlerListener,
                                       public CPKTooltipCustomizer,
                                       public juce::SettableTooltipClient
{
public:
    static constexpr int componentCount = CPKSeqPlayer::maxMarkers;
    static constexpr int paneWidth = 319, paneHeight = 19;
    static constexpr int iconGroup = 34;

    // A marker record as the pane uses it: the copy, and whether the library holds its programs.
    struct MarkerInfo
    {
        CPKSeqPlayer::Marker record;
        bool hasGuitarProgram = false, hasSieveProgram = false;
        juce::String guitarName, sieveName;
        bool isLoopStart() const noexcept { return (record.flags & CPKSeqPlayer::loopStartFlag) != 0; }
        bool isLoopEnd() const noexcept { return (record.flags & CPKSeqPlayer::loopEndFlag) != 0; }
        bool isLoop() const noexcept { return isLoopStart() || isLoopEnd(); }
    };

    // One row of a menu table: command, text key, flags (1 separator after, 256 opens the submenu).
    struct MenuEntry
    {
        int id;
        const char* key;
        int flags;
    };

    CPKPlayerDisplayMarkerLinePane();
    ~CPKPlayerDisplayMarkerLinePane() override;

    // ---- structure and placement [message]
    void layoutMarkers();
    void paint (juce::Graphics&) override;
    void resized() override { layoutMarkers(); }
    static const char* getIconName (int kind) noexcept;
    static int getPictureKind (const MarkerInfo&) noexcept;

    // ---- shared operations [message]
    std::optional<MarkerInfo> lookupMarker (const juce::Uuid& id) const;
    void clearDragState();
    bool isLoopMarkerComponent (const CPKMarkerComponent*) const;
    int getMarkerKind (const CPKMarkerComponent*) const;
    CPKMarkerComponent* findOwnComponent (const juce::Component*) const noexcept;
    CPKMarkerComponent* findComponentById (const juce::Uuid&) const noexcept;
    CPKMarkerComponent* componentAt (int index) const noexcept { return markerComponents[(size_t) index].get(); }
    double xToTime (int x) const noexcept;
    int timeToX (double seconds) const noexcept;
    bool isInSnapWindow (double seconds) const noexcept { return snapWindowStart <= seconds && seconds <= snapWindowEnd; }
    bool isXInSnapWindow (int x) const noexcept { return isInSnapWindow (xToTime (x)); }
    static double snapHalfWidth (double songLength) noexcept;
    void refreshSnapWindow();
    void getSnapWindow (double& start, double& end) const noexcept { start = snapWindowStart; end = snapWindowEnd; }
    static int getTooltipTextWidth (const juce::String& text);
    void hideHint (juce::Component* c);
    void showHint (const juce::String& text, int dx, int dy, juce::Component* c);
    void reassignComponents();

    // ---- hints [message]
    juce::String getHintTitle (int kind) const;
    juce::String buildMarkerHint (int kind, const juce::String& timeText, CPKMarkerComponent* target, CPKMarkerComponent* source) const;
    void updateMarkerHint (CPKMarkerComponent*);
    void updateMarkerHint (CPKMarkerComponent*, const std::optional<MarkerInfo>&);
    juce::String composeMarkerHint (int kind, const juce::String& timeText, const MarkerInfo& target, const MarkerInfo* source) const;
    juce::String buildProgramDragHint (int kind, const juce::String& timeText, const juce::XmlElement& item,
                                       CPKMarkerComponent* target) const;

    // ---- menus and commands [message]
    static const MenuEntry* findMarkerMenuEntry (int kind, int commandId) noexcept;
    static int getMarkerMenuEntryCount (int kind) noexcept;
    static int getMarkerMenuCommandId (int kind, int index) noexcept;
    bool isMarkerCommandEnabled (int kind, int commandId, const MarkerInfo&) const;
    static bool isMarkerCommandTicked (int kind, int commandId, const MarkerInfo&) noexcept;
    juce::String getMarkerCommandText (int kind, int index, int commandId) const;
    void buildMarkerMenu (juce::PopupMenu&, int kind, const MarkerInfo&);
    void showMarkerMenu (const juce::MouseEvent&);
    void showLineMenu (const juce::MouseEvent&);
    void performMarkerCommand (int commandId, const juce::Uuid& markerId);
    void performLoopMarkerCommand (int commandId, const juce::Uuid& markerId);
    void createBlankMarkerAt (int x);
    // The last menu shown (tests read it and choose from it as the user would).
    juce::PopupMenu* getLastMenu() noexcept { return lastMenu.get(); }
    void chooseFromLastMenu (int result);

    // ---- mouse
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}
    void buttonClicked (juce::Button*) override {}

    // ---- keys
    using juce::Component::keyPressed;
    using juce::Component::keyStateChanged;
    bool keyPressed (const juce::KeyPress&, juce::Component* origin) override;
    bool keyStateChanged (bool isKeyDown, juce::Component* origin) override;

    // ---- drag and drop [message]
    bool isInterestedInDragSource (const SourceDetails&) override { return true; }
    void itemDragEnter (const SourceDetails&) override {}
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;
    bool shouldDrawDragImageWhenOver() override { return true; }
    bool isInterestedInMarkerDragSource (const juce::String&, CPKMarkerComponent*, juce::Component*) override { return true; }
    void markerItemDragMove (const juce::String&, CPKMarkerComponent*, juce::Component*, int x, int y) override;
    void markerItemDragExit (const juce::String&, CPKMarkerComponent*, juce::Component*) override;
    void markerItemDropped (const juce::String&, CPKMarkerComponent*, juce::Component*, int x, int y) override;
    void dragProgramOverLine (const juce::String&, int x);
    void dropProgramOnLine (const juce::String&, int x);
    void dragMarkerOverLine (CPKMarkerComponent*, int x);
    void dropMarkerOnLine (CPKMarkerComponent*, int x);

    // ---- player [any thread unless marked]
    void songUnloaded (CPKAudioPlayerManager*) override;
    void playStateChanged (CPKAudioPlayerManager*, int) override;
    void loopEnabledChanged (CPKAudioPlayerManager*, bool) override { requestDeferredUpdate (0); }
    void markerPlaybackChanged (CPKAudioPlayerManager*, bool) override { requestDeferredUpdate (0); }
    void songLoaded (CPKAudioPlayerManager*) override;
    void currentMarkerChanged (CPKAudioPlayerManager*, int index, juce::Uuid) override;
    void markerAdded (CPKAudioPlayerManager*, int, juce::Uuid) override { componentsChanged(); }
    void markerRemoved (CPKAudioPlayerManager*, int, juce::Uuid) override { componentsChanged(); }
    void markerMoved (CPKAudioPlayerManager*, int, juce::Uuid) override { requestDeferredUpdate (0); }
    void markerFlagsChanged (CPKAudioPlayerManager*, int, juce::Uuid) override { requestDeferredUpdate (0); }

    // ---- GUI manager, commands, keys [message]
    void guiTick (CPKGuiManager*) override;
    void deferredUpdate (int) override;
    void selectNextMarker (CPKCommandManager*) override { moveFocus (true); }
    void selectPreviousMarker (CPKCommandManager*) override { moveFocus (false); }
    void markerKeyPressed (CPKKeyEventHandler*, int markerIndex) override;
    juce::Component* getTooltipComponent() override { return this; }

    // ---- state, for tests and the marker list
    double getSongLength() const noexcept { return songLength; }
    double getPlaybackPosition() const noexcept { return playbackPosition.load(); }
    int getCurrentMarkerIndex() const noexcept { return currentMarkerIndex.load(); }
    int getLineWidth() const noexcept { return lineWidth; }
    bool isDropHighlightShown() const noexcept { return dropHighlightShown; }
    juce::Rectangle<int> getDropHighlightArea() const noexcept { return dropHighlightArea; }
    CPKMarkerComponent* getDraggedMarker() const noexcept { return draggedMarker; }
    bool isDragSnappingToPlayback() const noexcept { return dragSnapsToPlayback; }
    int getDragLeft() const noexcept { return dragLeft; }
    juce::Uuid getShownSongId() const noexcept { return shownSongId; }
    CPKLookAndFeelMarker* getMarkerLookAndFeel() const noexcept { return markerLookAndFeel.get(); }

private:
    void createMarkerComponents();
    void deleteMarkerComponents();
    void componentsChanged();
    void moveFocus (bool next);
    void moveMarkerBy (CPKMarkerComponent*, double step);
    void previewWithLoop (const MarkerInfo&);
    // What a command acts on: the marker as it is now, its index and its neighbours' IDs.
    struct CommandTarget
    {
        MarkerInfo info;
        int index;
        juce::Uuid next, previous;
    };
    std::optional<CommandTarget> commandTarget (const juce::Uuid& markerId) const;
    void goToMarker (const juce::Uuid& other, bool focus, bool locate);
    void moveMarkerOnto (const juce::Uuid& markerId, const juce::Uuid& other);
    void showMenu (std::unique_ptr<juce::PopupMenu>, juce::Component* target, std::function<void (int)> action);
    juce::String text (const char* key) const;
    juce::Uuid readCurrentSongId() const;

    CMBXResource* resource = nullptr;
    CPKGuiManager* guiManager = nullptr;
    CPKEffectManager* effectManager = nullptr;
    CPKLibraryManager* libraryManager = nullptr;
    CPKAudioPlayerManager* playerManager = nullptr;
    CPKCommandManager* commandManager = nullptr;
    CPKImageManager* imageManager = nullptr;
    CPKKeyEventHandler* keyEventHandler = nullptr;
    std::unique_ptr<CPKLookAndFeelMarker> markerLookAndFeel;
    std::vector<std::unique_ptr<CPKMarkerComponent>> markerComponents;
    std::vector<juce::Image*> markerIcons;
    juce::Rectangle<int> dropHighlightArea;
    int lineWidth = 0;
    bool dropHighlightShown = false;
    CPKMarkerComponent* draggedMarker = nullptr;
    bool dragSnapsToPlayback = false;
    juce::String dragTimeText;
    int dragLeft = -1;
    int dragShift = -1;
    juce::Uuid shownSongId { juce::Uuid::null() };
    // Written by the player's thread, read by the tick: one small lock for the 16 bytes.
    mutable juce::SpinLock songIdLock;
    juce::Uuid currentSongId { juce::Uuid::null() };
    std::atomic<double> playbackPosition { 0.0 };
    double songLength = 0.0;
    std::atomic<bool> reloadPending { false };
    std::atomic<bool> reassignPending { false };
    double snapWindowStart = 0.0, snapWindowEnd = 0.0;
    std::atomic<int> currentMarkerIndex { -1 };
    juce::Image* backgroundImage = nullptr;
    std::map<const CPKMarkerComponent*, std::pair<juce::String, int>> hintWidths;
    // Filled during one layout only: the texts and program names its 22 hints share.
    bool layingOut = false;
    mutable std::map<const char*, juce::String> layoutTexts;
    mutable std::map<juce::Uuid, std::optional<juce::String>> layoutProgramNames;
    std::unique_ptr<juce::PopupMenu> lastMenu;
    std::function<void (int)> lastMenuAction;
};
