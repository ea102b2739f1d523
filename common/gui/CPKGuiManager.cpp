/*
 * Keeps the view settings, runs the regular GUI tick and shows or hides the floating windows.
 * Callers only set request flags or positions; the next tick compares each request with what is on
 * screen and carries out the difference, then tells the listeners. Settings are read from the
 * preferences' View element at construction and written back from a retained copy. Window
 * positions are held as offsets from the main window and converted to screen coordinates at the
 * edges of the class. Most changes take the class lock, while the current list view has the
 * manager's own lock.
 */
#include "common/gui/CPKGuiManager.h"
#include "common/widgets/CPKFade.h"

#include "common/app/CPKPreferences.h"
#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKWindowHelpers.h"
#include "common/library/CPKXml.h"
#include "common/widgets/CPKWidgetClock.h"
#include "platform/X11Windows.h"

#include <algorithm>

namespace
{
// Normal windows (the window manager focuses and stacks them) without a title bar, tied to the main
// window below. The toolkit's temporary style would make them override-redirect windows, which a
// window manager leaves above every window opened later.
constexpr int markerListPeerStyle = juce::ComponentPeer::windowIsResizable;
// No flags at all, so this window is not resizable as the marker list is; its step opens it with
// the width and height it already has.
constexpr int pedalSettingsPeerStyle = 0;

constexpr int floatingFadeMs = 250;

// Tells an absent attribute from one stored as false: only the absent one takes `missing`.
bool readBool (const juce::XmlElement& e, const char* name, bool missing)
{
    return CPKXml::hasAttribute (e, name) ? CPKXml::getBool (e, name, missing) : missing;
}
} // namespace

CPKGuiManager::Hooks& CPKGuiManager::hooks()
{
    // Built on the first call and shared by every caller. Its functions start empty, so code that
    // uses them tests each one before calling.
    static Hooks h;
    return h;
}

CPKGuiManager::CPKGuiManager()
{
    // Settings come first, because the next call hands the engine the value they loaded.
    loadViewSettings();
    tellEngineAmpEditPanelShown();
    // The widgets' blink, hint and scroll timing runs on this tick, and they show hints only when the
    // View setting allows them.
    CPKWidgetClock::get().hintsShown = [this] { return showHints; };
    // `lastTickInterval` still holds its initial 20 here, which sets the timer's period. Later
    // ticks overwrite it with measured times without changing the timer.
    startTimer (lastTickInterval);
}

CPKGuiManager::~CPKGuiManager()
{
    CMBXScopedLock guard (getClassLock());
    // The program's shutdown has stored them already, before the preferences' last save.
    if (auto* prefs = CPKPreferences::instance(); prefs == nullptr || ! prefs->isClosedAfterShutdownSave())
        saveViewSettings();
    // Must follow the save above, which writes through this element and does nothing once it is
    // null.
    viewElement.reset();
    markerListWindow.reset();
    pedalSettingsWindow.reset();
    stopTimer();
    // The callback captured `this`, so it has to go before the manager does.
    CPKWidgetClock::get().hintsShown = nullptr;
    // The Sieve windows are borrowed, not owned: they are handed back through the function stored
    // when they were taken, and the pointer is only cleared.
    if (sieveEditModeManager != nullptr && releaseSieveEditWindows)
        releaseSieveEditWindows();
    sieveEditModeManager = nullptr;
}

void CPKGuiManager::loadViewSettings()
{
    CMBXScopedLock guard (getClassLock());
    // A small display starts with the amp edit panel off; a stored value overrides this below.
    const bool ampDefault = ! isSmallDisplay();
    alwaysAmpEditPanelShown = ampDefault;
    bool found = false;
    if (auto* prefs = CPKPreferences::instance(); prefs != nullptr && prefs->getDocument() != nullptr)
    {
        // Each View element overwrites the values of the one before, so with several the last one
        // counts.
        for (auto* view : prefs->getDocument()->getChildWithTagNameIterator ("View"))
        {
            found = true;
            // The whole element is copied, so attributes this class does not know survive the next
            // save.
            viewElement = std::make_unique<juce::XmlElement> (*view);
            const auto& v = *viewElement;
            // Inside an existing View element an absent height reads as 0, not as the 432 and 248
            // the members start with. Those starting values stay only when there is no View
            // element at all.
            FxPaneHeight = CPKXml::getInt (v, "FxPaneHeight", 0);
            PlayerPaneHeight = CPKXml::getInt (v, "PlayerPaneHeight", 0);
            playerZoomEnabled = readBool (v, "PlayerZoomEnabled", false);
            pedalX = CPKXml::getInt (v, "PedalSettings_X", 0);
            pedalY = CPKXml::getInt (v, "PedalSettings_Y", 0);
            markerX = CPKXml::getInt (v, "EventList_X", 0);
            markerY = CPKXml::getInt (v, "EventList_Y", 0);
            markerW = CPKXml::getInt (v, "EventList_Width", 0);
            markerH = CPKXml::getInt (v, "EventList_Height", 0);
            alwaysAmpEditPanelShown = readBool (v, "AlwaysAmpEditPanelShown", ampDefault);
            viewedComponentOnSide = readBool (v, "ViewedComponentOnSide", false) ? 1 : 0;
            showHints = readBool (v, "ShowHints", false);
            libraryRelativeSize = CPKXml::getDouble (v, "LibraryLayoutRelativeSize_Library", -0.22);
            mainListRelativeSize = CPKXml::getDouble (v, "LibraryLayoutRelativeSize_MainList", -0.78);
            sieveX = CPKXml::getInt (v, "SieveEditWindow_X", 0);
            sieveY = CPKXml::getInt (v, "SieveEditWindow_Y", 0);
        }
    }
    // Only negative offsets are replaced; 0, which is also what an absent attribute gives, is
    // kept.
    if (markerX < 0)
        markerX = 600;
    if (markerY < 0)
        markerY = 70;
    // An absent size reads as 0 and so becomes 200, as does any smaller stored one.
    markerW = juce::jmax (200, markerW);
    markerH = juce::jmax (200, markerH);
    if (! found)
        viewElement = std::make_unique<juce::XmlElement> ("View");
    // Proportions near zero would collapse one of the two lists.
    if ((int) (libraryRelativeSize * 10.0) == 0 && (int) (mainListRelativeSize * 10.0) == 0)
    {
        // The casts cut towards zero: -0.22 gives -2 and passes, -0.09 gives 0. The pair is
        // replaced only when both give 0, so -0.05 with -0.95 is kept.
        libraryRelativeSize = -0.22;
        mainListRelativeSize = -0.78;
    }
}

// Updates the retained element and passes the preferences a fresh copy, so `viewElement` stays
// with the manager for later saves.
void CPKGuiManager::saveViewSettings()
{
    CMBXScopedLock guard (getClassLock());
    // Loading always leaves an element behind, even without preferences, so this is null only
    // after the destructor has dropped it.
    if (viewElement == nullptr)
        return;
    auto& v = *viewElement;
    v.setAttribute ("FxPaneHeight", FxPaneHeight);
    v.setAttribute ("PlayerPaneHeight", PlayerPaneHeight);
    v.setAttribute ("PlayerZoomEnabled", playerZoomEnabled ? 1 : 0);
    v.setAttribute ("PedalSettings_X", pedalX);
    v.setAttribute ("PedalSettings_Y", pedalY);
    v.setAttribute ("EventList_X", markerX);
    v.setAttribute ("EventList_Y", markerY);
    v.setAttribute ("EventList_Width", markerW);
    v.setAttribute ("EventList_Height", markerH);
    v.setAttribute ("AlwaysAmpEditPanelShown", alwaysAmpEditPanelShown ? 1 : 0);
    v.setAttribute ("ViewedComponentOnSide", viewedComponentOnSide);
    v.setAttribute ("ShowHints", showHints ? 1 : 0);
    v.setAttribute ("LibraryLayoutRelativeSize_Library", libraryRelativeSize);
    v.setAttribute ("LibraryLayoutRelativeSize_MainList", mainListRelativeSize);
    v.setAttribute ("SieveEditWindow_X", sieveX);
    v.setAttribute ("SieveEditWindow_Y", sieveY);
    if (auto* prefs = CPKPreferences::instance())
        prefs->setSectionElement (new juce::XmlElement (v));
}

int CPKGuiManager::getKnobMode (bool asSliderStyle)
{
    CMBXScopedLock guard (getClassLock());
    auto* prefs = CPKPreferences::instance();
    // The mode lives in the preferences alone and is read anew on each call; without preferences
    // it counts as 0.
    const int mode = prefs != nullptr ? prefs->getIntValue ("BasicOperation", "Settings", "KnobMode", 0) : 0;
    if (! asSliderStyle)
        return mode;
    if (mode == 0)
        return juce::Slider::RotaryVerticalDrag;
    if (mode == 1)
        return juce::Slider::Rotary;
    return mode;
}

void CPKGuiManager::setKnobMode (int mode)
{
    CMBXScopedLock guard (getClassLock());
    if (auto* prefs = CPKPreferences::instance())
        prefs->setIntValue ("BasicOperation", "Settings", "KnobMode", mode);
    // Listeners are told even when the mode is the same as before, or when there were no
    // preferences to store it in.
    notify ([this] (CPKGuiManagerListener& l) { l.knobModeChanged (this); });
}

void CPKGuiManager::setShowHints (bool show)
{
    CMBXScopedLock guard (getClassLock());
    // Listeners hear only of real changes. The member is set before they are called, so one that
    // asks `getShowHints` gets the new value.
    if (show == showHints)
        return;
    showHints = show;
    if (show)
        notify ([this] (CPKGuiManagerListener& l) { l.hintsShown (this); });
    else
        notify ([this] (CPKGuiManagerListener& l) { l.hintsHidden (this); });
}

void CPKGuiManager::setPlayerZoomEnabled (bool enabled, bool notifyListeners)
{
    CMBXScopedLock guard (getClassLock());
    playerZoomEnabled = enabled;
    if (notifyListeners)
        notify ([this, enabled] (CPKGuiManagerListener& l) { l.playerZoomChanged (this, enabled); });
}

void CPKGuiManager::toggleAlwaysAmpEditPanelShown()
{
    // The two heights keep their sum: 432 and 248 become 530 and 150 when the panel is switched
    // on, and go back when it is switched off.
    alwaysAmpEditPanelShown = ! alwaysAmpEditPanelShown;
    // The amp edit panel's 98 pixels move between the effect section and the player area.
    const int delta = alwaysAmpEditPanelShown ? 98 : -98;
    FxPaneHeight += delta;
    PlayerPaneHeight -= delta;
    // The engine's copy is brought up to date before the listeners run, so one that consults the
    // engine does not meet the old value.
    tellEngineAmpEditPanelShown();
    notify ([this] (CPKGuiManagerListener& l) { l.ampEditPanelShownChanged (this); });
}

void CPKGuiManager::tellEngineAmpEditPanelShown()
{
    // Without an engine the value is simply not passed on; nothing here tries again before the
    // next toggle.
    if (auto* engine = CPKEffectManager::instance())
        engine->setAlwaysAmpEditPanelShown (alwaysAmpEditPanelShown);
}

void CPKGuiManager::setCurrentListView (juce::Component* view)
{
    // The pointer is not owned and stays as set until the next call, so whoever sets it must
    // replace it before the component is deleted.
    CMBXScopedLock guard (ownLock);
    currentListView = view;
}

juce::Component* CPKGuiManager::getCurrentListView()
{
    CMBXScopedLock guard (ownLock);
    return currentListView;
}

void CPKGuiManager::setSieveEditPanelShown (bool shown)
{
    // Only records the request; `sieveEditPanelStep` acts on it in a tick.
    CMBXScopedLock guard (getClassLock());
    sieveEditPanelShown = shown;
}

void CPKGuiManager::toggleSieveEditPanelShown()
{
    CMBXScopedLock guard (getClassLock());
    sieveEditPanelShown = ! sieveEditPanelShown;
}

juce::Component* CPKGuiManager::getSieveEditPane() const
{
    return sieveEditModeManager != nullptr ? sieveEditModeManager->getCurrentPane() : nullptr;
}

// With (0, 0) as the fallback, the stored offsets act as plain screen coordinates until the main
// window is on the desktop.
juce::Point<int> CPKGuiManager::mainWindowOrigin() const
{
    auto* main = findMainWindow();
    return main != nullptr && main->isOnDesktop() ? main->getScreenPosition() : juce::Point<int>();
}

void CPKGuiManager::getPedalSettingsPosition (int& x, int& y) const
{
    const auto o = mainWindowOrigin();
    x = pedalX + o.x;
    y = pedalY + o.y;
}

// Takes screen coordinates and stores the offset: with the main window at (100, 200), a window at
// (150, 260) is kept as (50, 60). `getPedalSettingsPosition` adds the origin again, so the window
// follows the main one to a new place when it next opens.
void CPKGuiManager::setPedalSettingsPosition (int x, int y)
{
    const auto o = mainWindowOrigin();
    pedalX = x - o.x;
    pedalY = y - o.y;
    if (pedalSettingsWindow != nullptr)
        pedalSettingsWindow->setTopLeftPosition (x, y);
}

void CPKGuiManager::getMarkerListPosition (int& x, int& y) const
{
    const auto o = mainWindowOrigin();
    x = markerX + o.x;
    y = markerY + o.y;
}

void CPKGuiManager::setMarkerListPosition (int x, int y)
{
    const auto o = mainWindowOrigin();
    markerX = x - o.x;
    markerY = y - o.y;
    // Applies the stored size together with the position, so a caller wanting other bounds has to
    // set them after this call.
    if (markerListWindow != nullptr)
        markerListWindow->setBounds (x, y, markerW, markerH);
}

void CPKGuiManager::setMarkerListSize (int w, int h)
{
    // No minimum is applied here; the lower limit of 200 is enforced when the settings are loaded.
    markerW = w;
    markerH = h;
    if (markerListWindow != nullptr)
        markerListWindow->setSize (markerW, markerH);
}

void CPKGuiManager::getSieveEditWindowPosition (int& x, int& y) const
{
    const auto o = mainWindowOrigin();
    x = sieveX + o.x;
    y = sieveY + o.y;
}

void CPKGuiManager::setSieveEditWindowPosition (int x, int y)
{
    const auto o = mainWindowOrigin();
    sieveX = x - o.x;
    sieveY = y - o.y;
    if (sieveEditModeManager != nullptr)
        sieveEditModeManager->setPanesPosition (x, y);
}

// Chooses where a window opens without storing the result; the callers do that. `window` is the
// one being opened, so that it is not treated as an obstacle to itself.
juce::Rectangle<int> CPKGuiManager::openingBounds (juce::Rectangle<int> stored, const juce::Component* window, bool& opened) const
{
    auto* main = findMainWindow();
    const auto mainBounds = main != nullptr && main->isOnDesktop() ? main->getScreenBounds() : juce::Rectangle<int>();
    // The main window decides which screen is used; the stored place does so only while the main
    // window is not on the desktop.
    const auto screen = screenAreaFor (mainBounds.isEmpty() ? stored : mainBounds);
    // From the second opening on the user's own placement is respected, even over other windows,
    // and only corrected to lie on the screen. Nothing resets `opened` during the manager's life.
    if (opened)
        return pullOntoScreen (stored, screen);
    opened = true;
    juce::Array<juce::Rectangle<int>> earlier;
    for (const auto* other : { pedalSettingsWindow.get(), markerListWindow.get(), getSieveEditPane() })
        if (other != nullptr && other != window && other->isVisible() && other->isOnDesktop())
            earlier.add (other->getScreenBounds());
    // The main window's title bar lies above its top left; its menu bar is the top of the window.
    const auto bars = mainBounds.isEmpty() ? juce::Rectangle<int>()
                                           : juce::Rectangle<int> (mainBounds.getX(), mainBounds.getY() - 30, mainBounds.getWidth(), 30 + 24);
    // `bars` is a strip to keep clear: for a main window at (100, 200) and 900 wide it is (100,
    // 170), 900 by 54. It is empty when there is no main window on the desktop.
    return placeFloatingWindow (stored, screen, earlier, bars);
}

int CPKGuiManager::getSieveEditMode() const
{
    return sieveEditModeManager != nullptr ? sieveEditModeManager->getEditMode() : 0;
}

void CPKGuiManager::setSieveEditMode (int mode)
{
    if (sieveEditModeManager == nullptr)
        return;
    // The panel keeps its place when the mode changes.
    if (auto* pane = sieveEditModeManager->getCurrentPane())
        setSieveEditWindowPosition (pane->getX(), pane->getY());
    // The switch comes last, so that the position above is read from the pane being left.
    sieveEditModeManager->setEditMode (mode);
}

// Any mode other than 0 goes back to 0. Without the Sieve windows the call has no effect.
void CPKGuiManager::toggleSieveEditMode() { setSieveEditMode (getSieveEditMode() == 0 ? 1 : 0); }

void CPKGuiManager::suspendFloatingWindows()
{
    CMBXScopedLock guard (getClassLock());
    // Marks only windows that were requested. A second suspend finds the requests already off and
    // leaves the marks alone, so nothing is forgotten.
    auto park = [] (bool& request, bool& suspended) {
        if (request)
        {
            suspended = true;
            request = false;
        }
    };
    // They come back in the order they are stacked now, the lowest first: the screen's stack holds
    // what the user raised since they opened.
    const std::array<std::pair<Floating, juce::Component*>, 3> windows { { { Floating::markerList, markerListWindow.get() },
                                                                            { Floating::pedalSettings, pedalSettingsWindow.get() },
                                                                            { Floating::sieveEditPanel, getSieveEditPane() } } };
    // One entry per window, in the order of `windows`; 0 stands for one that is absent or hidden.
    std::vector<unsigned long> handles;
    for (const auto& [which, w] : windows)
        handles.push_back (w != nullptr && w->isOnDesktop() && w->isVisible() ? (unsigned long) (juce::pointer_sized_uint) w->getWindowHandle() : 0ul);
    const auto places = plektra::platform::x11::stackingPlaces (handles);
    std::array<size_t, 3> byPlace { 0, 1, 2 };
    // Sorts indices, not windows: places 5, 2, 9 give 1, 0, 2, that is pedal settings, marker
    // list, Sieve panel. Being stable, it leaves equal places in the order of the table.
    std::stable_sort (byPlace.begin(), byPlace.end(), [&places] (size_t a, size_t b) { return places[a] < places[b]; });
    for (size_t i = 0; i < byPlace.size(); ++i)
        stepOrder[i] = windows[byPlace[i]].first;
    // Only the request flags change here; the windows themselves go in the following tick, which
    // is why the stacking had to be read first.
    park (pedalSettingsShown, pedalSettingsSuspended);
    park (markerListShown, markerListSuspended);
    park (sieveEditPanelShown, sieveEditPanelSuspended);
}

// Brings back only what was parked, so a window that was closed before the suspend stays closed.
// The next ticks show them in the saved `stepOrder`.
void CPKGuiManager::resumeFloatingWindows()
{
    CMBXScopedLock guard (getClassLock());
    auto unpark = [] (bool& request, bool& suspended) {
        if (suspended)
        {
            suspended = false;
            request = true;
        }
    };
    unpark (pedalSettingsShown, pedalSettingsSuspended);
    unpark (markerListShown, markerListSuspended);
    unpark (sieveEditPanelShown, sieveEditPanelSuspended);
}

bool CPKGuiManager::mainWindowExists() const
{
    auto& h = hooks();
    // An unset hook counts as no main window, and then no floating window is created.
    return h.hasMainWindow ? h.hasMainWindow() : false;
}

void CPKGuiManager::tick()
{
    const auto now = juce::Time::getMillisecondCounter();
    // Unsigned subtraction stays right when the millisecond counter wraps: from 4294967290 to 5 it
    // gives 11.
    lastTickInterval = (int) (now - lastTickTime);
    lastTickTime = now;
    {
        CMBXScopedLock guard (getClassLock());
        // Runs before the requests are carried out below, so a repaint or cursor asked for in
        // `guiTick` takes effect in the same tick.
        notify ([this] (CPKGuiManagerListener& l) { l.guiTick (this); });
        CPKWidgetClock::get().tick (lastTickInterval);
        // Flags are cleared before they are acted on, so a new request made meanwhile is not lost.
        // Repaint and cursor need a listener that is also a component; the deferred update does
        // not. The acquiring exchange pairs with the releasing store in `requestDeferredUpdate`,
        // which makes the value written before the flag visible here.
        notify ([] (CPKGuiManagerListener& l) {
            if (auto* c = dynamic_cast<juce::Component*> (&l))
            {
                if (l.repaintRequested)
                {
                    l.repaintRequested = false;
                    c->repaint();
                }
                if (l.cursorRequested)
                {
                    l.cursorRequested = false;
                    c->setMouseCursor (l.requestedCursor);
                }
            }
            // A request made inside deferredUpdate waits for the next tick.
            if (l.deferredUpdateRequested.exchange (false, std::memory_order_acquire))
                l.deferredUpdate (l.deferredUpdateValue.load (std::memory_order_relaxed));
        });
    }
    // Outside the lock's scope above; each step takes the class lock for itself.
    for (auto which : stepOrder)
        floatingStep (which);
}

void CPKGuiManager::floatingStep (Floating which)
{
    switch (which)
    {
        case Floating::markerList: markerListStep(); break;
        case Floating::pedalSettings: pedalSettingsStep(); break;
        case Floating::sieveEditPanel: sieveEditPanelStep(); break;
    }
}

// Takes a window one stage further per tick: created hidden, then shown or hidden when `shown`
// differs from its visibility. `create` runs once, whether or not the window was requested;
// `place` runs before every showing; `changed` names the listener method to call afterwards.
void CPKGuiManager::floatingWindowStep (std::unique_ptr<juce::Component>& window, bool shown, int peerStyle,
                                        const std::function<std::unique_ptr<juce::Component>()>& create,
                                        const std::function<void (juce::Component&)>& place,
                                        void (CPKGuiManagerListener::*changed) (CPKGuiManager*))
{
    CMBXScopedLock guard (getClassLock());
    auto* w = window.get();
    if (w == nullptr)
    {
        // Created hidden once the main window exists; a pending request waits for the next tick.
        if (! mainWindowExists())
            return;
        // Placed when it first shows: by then the windows it must leave clear are known.
        window = create();
        // Showing is left to a later tick, so a request made before creation takes at least two
        // ticks to appear.
        window->setVisible (false);
        return;
    }
    // A request switched on and off again between two ticks ends here, with no window touched and
    // no listener called.
    if (w->isVisible() == shown)
        return;
    if (shown)
    {
        // Position and size are settled before the desktop window is made, so it does not appear
        // elsewhere first and then jump.
        place (*w);
        // The window was faded out when it last closed.
        CPKFade::showAgain (*w);
        // Asked for before the window exists: X cannot change it on a live window, so the library
        // would make the window once more, a brief flash of a first one that then goes.
        w->setAlwaysOnTop (true);
        w->addToDesktop (peerStyle);
        // Needs the native window that `addToDesktop` has just made. Raising without focus and
        // then taking the focus are separate steps.
        keepAboveMainWindow (*w);
        w->toFront (false);
        w->grabKeyboardFocus();
    }
    else
    {
        // The component is kept, not deleted, so the next showing reuses it along with its state.
        CPKFade::fadeOut (*w, floatingFadeMs);
    }
    notify ([this, changed] (CPKGuiManagerListener& l) { (l.*changed) (this); });
}

void CPKGuiManager::markerListStep()
{
    floatingWindowStep (
        markerListWindow, markerListShown, markerListPeerStyle,
        [] {
            // The hook is looked up when the window is created, not earlier. If it is still empty
            // then, a bare component takes the window's place for good, as creation is not
            // repeated.
            auto& make = hooks().createMarkerListWindow;
            return make ? make() : std::make_unique<juce::Component>();
        },
        [this] (juce::Component& w) {
            int x, y;
            getMarkerListPosition (x, y);
            const auto placed = openingBounds ({ x, y, markerW, markerH }, &w, markerListOpened);
            setMarkerListPosition (placed.getX(), placed.getY());
            // Comes after the position is stored, because `setMarkerListPosition` applies
            // `markerW` and `markerH`; this line gives the window the size `openingBounds` settled
            // on.
            w.setBounds (placed);
        },
        &CPKGuiManagerListener::markerListShownChanged);
}

void CPKGuiManager::pedalSettingsStep()
{
    floatingWindowStep (
        pedalSettingsWindow, pedalSettingsShown, pedalSettingsPeerStyle,
        [] {
            auto& make = hooks().createPedalSettingsWindow;
            return make ? make() : std::make_unique<juce::Component>();
        },
        [this] (juce::Component& w) {
            int x, y;
            getPedalSettingsPosition (x, y);
            const auto placed = openingBounds ({ x, y, w.getWidth(), w.getHeight() }, &w, pedalSettingsOpened);
            // Stores the place and moves the window in one call; the size needs no setting, as it
            // came from the window itself.
            setPedalSettingsPosition (placed.getX(), placed.getY());
        },
        &CPKGuiManagerListener::pedalSettingsShownChanged);
}

// Does the work of `floatingWindowStep` for windows that belong to someone else: they are acquired
// instead of created, and shown and hidden through their own interface.
void CPKGuiManager::sieveEditPanelStep()
{
    CMBXScopedLock guard (getClassLock());
    if (sieveEditModeManager == nullptr)
    {
        if (mainWindowExists() && hooks().acquireSieveEditWindows)
        {
            sieveEditModeManager = hooks().acquireSieveEditWindows();
            // Taken together with the windows, so the destructor releases them the matching way
            // even if the hooks have changed since.
            releaseSieveEditWindows = hooks().releaseSieveEditWindows;
        }
        // Returns even after a successful acquisition, so the panel shows in a later tick at the
        // earliest.
        return;
    }
    if (sieveEditModeManager->isCurrentPaneVisible() == sieveEditPanelShown)
        return;
    auto* pane = sieveEditModeManager->getCurrentPane();
    if (sieveEditPanelShown && pane != nullptr)
    {
        int x, y;
        getSieveEditWindowPosition (x, y);
        // No place of its own yet: centred over the main window, or on the first display without one.
        if (sieveX == 0 && sieveY == 0)
        {
            auto* main = findMainWindow();
            const auto centre = main != nullptr && main->isOnDesktop()
                                    ? main->getScreenBounds().getCentre()
                                    : juce::Point<int> (getMainDisplayWidth() / 2, getTotalDisplayHeight() / 2);
            // With the centre at (600, 400), a pane of 300 by 200 starts at (450, 300).
            x = centre.x - pane->getWidth() / 2;
            y = centre.y - pane->getHeight() / 2;
        }
        const auto placed = openingBounds ({ x, y, pane->getWidth(), pane->getHeight() }, pane, sieveEditPanelOpened);
        // Turns the centred place into stored offsets as well, so the next opening starts from
        // there unless both come out as 0.
        setSieveEditWindowPosition (placed.getX(), placed.getY());
    }
    sieveEditModeManager->setCurrentPaneVisible (sieveEditPanelShown);
    // Tying the pane to the main window waits until it has been shown and is known to be on the
    // desktop.
    if (sieveEditPanelShown && pane != nullptr && pane->isOnDesktop())
        keepAboveMainWindow (*pane);
    notify ([this] (CPKGuiManagerListener& l) { l.sieveEditPanelShownChanged (this); });
}
