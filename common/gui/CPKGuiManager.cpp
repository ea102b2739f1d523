#include "common/gui/CPKGuiManager.h"
#include "common/widgets/CPKFade.h"

#include "common/app/CPKPreferences.h"
#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKWindowHelpers.h"
#include "common/library/CPKXml.h"
#include "common/widgets/CPKWidgetClock.h"
#include "platform/X11Windows.h"

namespace
{
// A normal window (the window manager focuses and stacks it), held above the others below.
constexpr int markerListPeerStyle = juce::ComponentPeer::windowIsResizable;
constexpr int pedalSettingsPeerStyle = juce::ComponentPeer::windowIsTemporary;

// JUCE keeps no window above the others on Linux: the window manager is told, transient for the
// main window.
void keepAboveMainWindow (juce::Component& w)
{
    void* owner = nullptr;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* c = juce::Desktop::getInstance().getComponent (i); c != &w && dynamic_cast<juce::DocumentWindow*> (c) != nullptr)
        {
            owner = c->getWindowHandle();
            break;
        }
    plektra::platform::x11::keepAboveAndTransientFor ((unsigned long) (juce::pointer_sized_uint) w.getWindowHandle(),
                                                       (unsigned long) (juce::pointer_sized_uint) owner);
}

constexpr int floatingFadeMs = 250;

bool readBool (const juce::XmlElement& e, const char* name, bool missing)
{
    return CPKXml::hasAttribute (e, name) ? CPKXml::getBool (e, name, missing) : missing;
}
} // namespace

CPKGuiManager::Hooks& CPKGuiManager::hooks()
{
    static Hooks h;
    return h;
}

CPKGuiManager::CPKGuiManager()
{
    loadViewSettings();
    tellEngineAmpEditPanelShown();
    // The widgets' blink, hint and scroll timing runs on this tick, and they show hints only when the
    // View setting allows them.
    CPKWidgetClock::get().hintsShown = [this] { return showHints; };
    startTimer (lastTickInterval);
}

CPKGuiManager::~CPKGuiManager()
{
    CMBXScopedLock guard (getClassLock());
    // The program's shutdown has stored them already, before the preferences' last save.
    if (auto* prefs = CPKPreferences::instance(); prefs == nullptr || ! prefs->isClosedAfterShutdownSave())
        saveViewSettings();
    viewElement.reset();
    markerListWindow.reset();
    pedalSettingsWindow.reset();
    stopTimer();
    CPKWidgetClock::get().hintsShown = nullptr;
    if (sieveEditModeManager != nullptr && releaseSieveEditWindows)
        releaseSieveEditWindows();
    sieveEditModeManager = nullptr;
}

void CPKGuiManager::loadViewSettings()
{
    CMBXScopedLock guard (getClassLock());
    const bool ampDefault = ! isSmallDisplay();
    alwaysAmpEditPanelShown = ampDefault;
    bool found = false;
    if (auto* prefs = CPKPreferences::instance(); prefs != nullptr && prefs->getDocument() != nullptr)
    {
        for (auto* view : prefs->getDocument()->getChildWithTagNameIterator ("View"))
        {
            found = true;
            viewElement = std::make_unique<juce::XmlElement> (*view);
            const auto& v = *viewElement;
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
    if (markerX < 0)
        markerX = 600;
    if (markerY < 0)
        markerY = 70;
    markerW = juce::jmax (200, markerW);
    markerH = juce::jmax (200, markerH);
    if (! found)
        viewElement = std::make_unique<juce::XmlElement> ("View");
    // Proportions near zero would collapse one of the two lists.
    if ((int) (libraryRelativeSize * 10.0) == 0 && (int) (mainListRelativeSize * 10.0) == 0)
    {
        libraryRelativeSize = -0.22;
        mainListRelativeSize = -0.78;
    }
}

void CPKGuiManager::saveViewSettings()
{
    CMBXScopedLock guard (getClassLock());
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
    notify ([this] (CPKGuiManagerListener& l) { l.knobModeChanged (this); });
}

void CPKGuiManager::setShowHints (bool show)
{
    CMBXScopedLock guard (getClassLock());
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
    alwaysAmpEditPanelShown = ! alwaysAmpEditPanelShown;
    // The amp edit panel's 98 pixels move between the effect section and the player area.
    const int delta = alwaysAmpEditPanelShown ? 98 : -98;
    FxPaneHeight += delta;
    PlayerPaneHeight -= delta;
    tellEngineAmpEditPanelShown();
    notify ([this] (CPKGuiManagerListener& l) { l.ampEditPanelShownChanged (this); });
}

void CPKGuiManager::tellEngineAmpEditPanelShown()
{
    if (auto* engine = CPKEffectManager::instance())
        engine->setAlwaysAmpEditPanelShown (alwaysAmpEditPanelShown);
}

void CPKGuiManager::setCurrentListView (juce::Component* view)
{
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

void CPKGuiManager::setPedalSettingsPosition (int x, int y)
{
    pedalX = x;
    pedalY = y;
    if (pedalSettingsWindow != nullptr)
        pedalSettingsWindow->setTopLeftPosition (x, y);
}

void CPKGuiManager::setMarkerListPosition (int x, int y)
{
    markerX = x;
    markerY = y;
    if (markerListWindow != nullptr)
        markerListWindow->setBounds (markerX, markerY, markerW, markerH);
}

void CPKGuiManager::setMarkerListSize (int w, int h)
{
    markerW = w;
    markerH = h;
    if (markerListWindow != nullptr)
        markerListWindow->setBounds (markerX, markerY, markerW, markerH);
}

void CPKGuiManager::setSieveEditWindowPosition (int x, int y)
{
    sieveX = x;
    sieveY = y;
    if (sieveEditModeManager != nullptr)
        sieveEditModeManager->setPanesPosition (x, y);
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
    {
        sieveX = pane->getX();
        sieveY = pane->getY();
    }
    sieveEditModeManager->setPanesPosition (sieveX, sieveY);
    sieveEditModeManager->setEditMode (mode);
}

void CPKGuiManager::toggleSieveEditMode() { setSieveEditMode (getSieveEditMode() == 0 ? 1 : 0); }

void CPKGuiManager::suspendFloatingWindows()
{
    CMBXScopedLock guard (getClassLock());
    auto park = [] (bool& request, bool& suspended) {
        if (request)
        {
            suspended = true;
            request = false;
        }
    };
    park (pedalSettingsShown, pedalSettingsSuspended);
    park (markerListShown, markerListSuspended);
    park (sieveEditPanelShown, sieveEditPanelSuspended);
}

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
    return h.hasMainWindow ? h.hasMainWindow() : false;
}

void CPKGuiManager::tick()
{
    const auto now = juce::Time::getMillisecondCounter();
    lastTickInterval = (int) (now - lastTickTime);
    lastTickTime = now;
    {
        CMBXScopedLock guard (getClassLock());
        notify ([this] (CPKGuiManagerListener& l) { l.guiTick (this); });
        CPKWidgetClock::get().tick (lastTickInterval);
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
    markerListStep();
    pedalSettingsStep();
    sieveEditPanelStep();
}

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
        window = create();
        place (*window);
        window->setVisible (false);
        return;
    }
    if (w->isVisible() == shown)
        return;
    if (shown)
    {
        place (*w);
        // The window was faded out when it last closed.
        CPKFade::showAgain (*w);
        w->addToDesktop (peerStyle);
        w->setAlwaysOnTop (true);
        if ((peerStyle & juce::ComponentPeer::windowIsTemporary) == 0)
            keepAboveMainWindow (*w);
        w->toFront (false);
        w->grabKeyboardFocus();
    }
    else
    {
        CPKFade::fadeOut (*w, floatingFadeMs);
    }
    notify ([this, changed] (CPKGuiManagerListener& l) { (l.*changed) (this); });
}

void CPKGuiManager::markerListStep()
{
    floatingWindowStep (
        markerListWindow, markerListShown, markerListPeerStyle,
        [] {
            auto& make = hooks().createMarkerListWindow;
            return make ? make() : std::make_unique<juce::Component>();
        },
        [this] (juce::Component& w) { w.setBounds (markerX, markerY, markerW, markerH); },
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
        [this] (juce::Component& w) { w.setTopLeftPosition (pedalX, pedalY); },
        &CPKGuiManagerListener::pedalSettingsShownChanged);
}

void CPKGuiManager::sieveEditPanelStep()
{
    CMBXScopedLock guard (getClassLock());
    if (sieveEditModeManager == nullptr)
    {
        if (mainWindowExists() && hooks().acquireSieveEditWindows)
        {
            sieveEditModeManager = hooks().acquireSieveEditWindows();
            releaseSieveEditWindows = hooks().releaseSieveEditWindows;
        }
        return;
    }
    if (sieveEditModeManager->isCurrentPaneVisible() == sieveEditPanelShown)
        return;
    if (sieveX == 0 && sieveY == 0)
    {
        const auto* pane = sieveEditModeManager->getCurrentPane();
        const int w = pane != nullptr ? pane->getWidth() : 0;
        const int h = pane != nullptr ? pane->getHeight() : 0;
        sieveX = getMainDisplayWidth() / 2 - w / 2;
        sieveY = getTotalDisplayHeight() / 2 - h / 2;
    }
    sieveEditModeManager->setPanesPosition (sieveX, sieveY);
    sieveEditModeManager->setCurrentPaneVisible (sieveEditPanelShown);
    notify ([this] (CPKGuiManagerListener& l) { l.sieveEditPanelShownChanged (this); });
}
