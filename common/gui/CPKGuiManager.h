#pragma once

#include "common/gui/CPKSieveEditWindows.h"
#include "common/widgets/CPKWidgetClock.h"
#include "marlow_juce/common/CMBXListenerOwner.h"
#include "marlow_juce/common/CMBXSingleton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

class CPKGuiManager;

// Every pane that takes part in the GUI tick. The repaint and cursor requests are written on the
// message thread; the deferred-update request may come from any thread. The next tick consumes them.
class CPKGuiManagerListener
{
public:
    virtual ~CPKGuiManagerListener() = default;
    virtual void guiTick (CPKGuiManager*) {}
    virtual void knobModeChanged (CPKGuiManager*) {}
    virtual void hintsShown (CPKGuiManager*) {}
    virtual void hintsHidden (CPKGuiManager*) {}
    virtual void pedalSettingsShownChanged (CPKGuiManager*) {}
    virtual void sieveEditPanelShownChanged (CPKGuiManager*) {}
    virtual void markerListShownChanged (CPKGuiManager*) {}
    virtual void playerZoomChanged (CPKGuiManager*, bool /*enabled*/) {}
    virtual void ampEditPanelShownChanged (CPKGuiManager*) {}
    virtual void deferredUpdate (int /*value*/) {}

    // [any] Asks the next tick for one deferredUpdate on the message thread; requests made before
    // that tick are merged, the last value winning. Player and engine threads call it.
    void requestDeferredUpdate (int value) noexcept
    {
        deferredUpdateValue.store (value, std::memory_order_relaxed);
        deferredUpdateRequested.store (true, std::memory_order_release);
    }

    bool repaintRequested = false;
    bool cursorRequested = false;
    juce::MouseCursor requestedCursor;
    std::atomic<bool> deferredUpdateRequested { false };
    std::atomic<int> deferredUpdateValue { 0 };
};

// The GUI's clock and view settings: a 20 ms tick that drives the panes, carries out what they
// requested for the next tick and shows or hides the three floating windows (pedal settings,
// marker list, Sieve editing) as requested. Panes never show those windows themselves.
class CPKGuiManager : public CMBXSingleton<CPKGuiManager>, public CMBXListenerOwner<CPKGuiManagerListener>, private juce::Timer
{
public:
    static constexpr int tickPeriodMs = 20;

    // Reads the View section and starts the tick.
    CPKGuiManager();
    // Stores the View section once more and deletes the floating windows.
    ~CPKGuiManager() override;

    CMBXCriticalSection& getLock() override { return ownLock; }

    // [message] One tick: what the timer does every 20 ms (tests drive it by hand).
    void tick();
    // Tests stop the timer so that only their own ticks run.
    void stopTicking() { stopTimer(); }

    // ---- view settings [message]
    void loadViewSettings();
    void saveViewSettings();

    // 0 linear, 1 rotary; with asSliderStyle the matching slider style (unknown values unchanged).
    int getKnobMode (bool asSliderStyle);
    void setKnobMode (int mode);

    bool getShowHints() const noexcept { return showHints; }
    void setShowHints (bool show);

    bool isPlayerZoomEnabled() const noexcept { return playerZoomEnabled; }
    void setPlayerZoomEnabled (bool enabled, bool notify);

    // "Always show the amp edit panel": both racks stay shown. The effect engine keeps a copy (it
    // decides whether Amp and Cabinet are selectable and cannot reach this layer): the manager hands
    // it the value at construction and on every toggle.
    bool isAlwaysAmpEditPanelShown() const noexcept { return alwaysAmpEditPanelShown; }
    void toggleAlwaysAmpEditPanelShown();

    int getViewedComponentOnSide() const noexcept { return viewedComponentOnSide; }
    void setViewedComponentOnSide (int v) noexcept { viewedComponentOnSide = v; }
    void getLibraryLayoutRelativeSizes (double& library, double& mainList) const noexcept
    {
        library = libraryRelativeSize;
        mainList = mainListRelativeSize;
    }
    void setLibraryLayoutRelativeSizes (double library, double mainList) noexcept
    {
        libraryRelativeSize = library;
        mainListRelativeSize = mainList;
    }

    int adjustTextOffset (int offset) const noexcept { return offset; }
    int getLastTickInterval() const noexcept { return lastTickInterval; }
    // The colour of drag-hover frames and focus marks: the one the widgets below this layer draw with.
    juce::Colour getDragHoverColour() const noexcept { return CPKWidgetClock::get().dragHoverColour; }

    // [message] The first tick listener of type T (a pane of the main window), or null.
    template <typename T>
    T* findListener()
    {
        T* found = nullptr;
        callListeners ([&found] (CPKGuiManagerListener& l) {
            if (found == nullptr)
                found = dynamic_cast<T*> (&l);
        });
        return found;
    }

    void setCurrentListView (juce::Component* view);
    juce::Component* getCurrentListView();

    // Heights and widths the panes publish when they are built; the main pane's layout reads them.
    int titleBarHeight = 0;
    int mainPaneWidth = 0;
    int fxHeaderHeight = 0;
    int transportPaneHeight = 0;
    int statusPaneHeight = 0;
    int FxPaneHeight = 432;
    int PlayerPaneHeight = 248;

    // ---- floating windows
    bool isPedalSettingsShown() const noexcept { return pedalSettingsShown; }
    void setPedalSettingsShown (bool shown) noexcept { pedalSettingsShown = shown; }
    void togglePedalSettingsShown() noexcept { pedalSettingsShown = ! pedalSettingsShown; }
    bool isMarkerListShown() const noexcept { return markerListShown; }
    void setMarkerListShown (bool shown) noexcept { markerListShown = shown; }
    void toggleMarkerListShown() noexcept { markerListShown = ! markerListShown; }
    bool isSieveEditPanelShown() const noexcept { return sieveEditPanelShown; }
    void setSieveEditPanelShown (bool shown);
    void toggleSieveEditPanelShown();

    juce::Component* getPedalSettingsWindow() const noexcept { return pedalSettingsWindow.get(); }
    juce::Component* getMarkerListWindow() const noexcept { return markerListWindow.get(); }
    juce::Component* getSieveEditPane() const;

    // The floating windows' places on the screen. They are kept (and stored in the View section)
    // from the main window's top left, so that they open over the main window wherever it is.
    void getPedalSettingsPosition (int& x, int& y) const;
    void setPedalSettingsPosition (int x, int y);
    void getMarkerListPosition (int& x, int& y) const;
    void setMarkerListPosition (int x, int y);
    void getMarkerListSize (int& w, int& h) const noexcept { w = markerW; h = markerH; }
    void setMarkerListSize (int w, int h);
    void getSieveEditWindowPosition (int& x, int& y) const;
    void setSieveEditWindowPosition (int x, int y);

    int getSieveEditMode() const;
    void setSieveEditMode (int mode);
    void toggleSieveEditMode();

    void suspendFloatingWindows();
    void resumeFloatingWindows();

    // How the floating windows come to be: the real panes once they exist; placeholders until then.
    // The panes live above this library and hand themselves in (`installFloatingWindowPanes`).
    // The main-window question is the application's (`CPKApp::hasMainWindow`).
    struct Hooks
    {
        std::function<std::unique_ptr<juce::Component>()> createPedalSettingsWindow;
        std::function<std::unique_ptr<juce::Component>()> createMarkerListWindow;
        // The Sieve editing windows, taken once the main window exists and given back by the manager's
        // end (through the release it took them with, whatever the hooks hold by then).
        std::function<CPKSieveEditWindows*()> acquireSieveEditWindows;
        std::function<void()> releaseSieveEditWindows;
        std::function<bool()> hasMainWindow;
    };
    static Hooks& hooks();

private:
    void timerCallback() override { tick(); }
    void tellEngineAmpEditPanelShown();
    // One floating window's step of the tick: created hidden, shown at its stored place, or faded out.
    void floatingWindowStep (std::unique_ptr<juce::Component>& window, bool shown, int peerStyle,
                             const std::function<std::unique_ptr<juce::Component>()>& create,
                             const std::function<void (juce::Component&)>& place,
                             void (CPKGuiManagerListener::*changed) (CPKGuiManager*));
    void markerListStep();
    void pedalSettingsStep();
    void sieveEditPanelStep();
    // The floating windows, in the order the tick runs their steps: one shown later lies above one
    // shown before it, so windows given back together come back stacked as they were.
    enum class Floating { markerList, pedalSettings, sieveEditPanel };
    void floatingStep (Floating which);
    bool mainWindowExists() const;
    // The main window's top left on the screen: (0, 0) before it exists.
    juce::Point<int> mainWindowOrigin() const;
    // A floating window's screen bounds as it opens: `stored` (screen coordinates) on the screen
    // it opens on; at its first opening of the run also clear of the floating windows open already.
    juce::Rectangle<int> openingBounds (juce::Rectangle<int> stored, const juce::Component* window, bool& opened) const;
    template <typename Fn>
    void notify (Fn&& fn)
    {
        callListeners ([&] (CPKGuiManagerListener& l) { fn (l); });
    }

    CMBXCriticalSection ownLock;
    std::unique_ptr<juce::XmlElement> viewElement;
    juce::Component* currentListView = nullptr;
    std::unique_ptr<juce::Component> pedalSettingsWindow;
    std::unique_ptr<juce::Component> markerListWindow;
    CPKSieveEditWindows* sieveEditModeManager = nullptr;
    std::function<void()> releaseSieveEditWindows;
    juce::uint32 lastTickTime = juce::Time::getMillisecondCounter();
    int pedalX = 0, pedalY = 0;
    int markerX = 0, markerY = 0, markerW = 0, markerH = 0;
    int sieveX = 0, sieveY = 0;
    int lastTickInterval = tickPeriodMs;
    int viewedComponentOnSide = 0;
    bool alwaysAmpEditPanelShown = true;
    bool playerZoomEnabled = true;
    bool pedalSettingsShown = false;
    bool markerListShown = false;
    bool sieveEditPanelShown = false;
    bool showHints = true;
    bool pedalSettingsSuspended = false, markerListSuspended = false, sieveEditPanelSuspended = false;
    bool pedalSettingsOpened = false, markerListOpened = false, sieveEditPanelOpened = false;
    std::array<Floating, 3> stepOrder { Floating::markerList, Floating::pedalSettings, Floating::sieveEditPanel };
    double libraryRelativeSize = -0.22, mainListRelativeSize = -0.78;
};
