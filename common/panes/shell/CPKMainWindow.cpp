#include "common/panes/shell/CPKMainWindow.h"

#include "common/app/CPKPreferences.h"
#include "common/audio/CPKAudioDeviceManager.h"
#include "common/gui/CPKCommandManager.h"
#include "common/gui/CPKDialogService.h"
#include "common/gui/CPKGuiManager.h"
#include "common/gui/CPKKeyPressAdapter.h"
#include "common/panes/shell/CPKMainPane.h"
#include "common/gui/CPKPostedMessage.h"
#include "common/gui/CPKWindowHelpers.h"
#include "common/widgets/CPKWidgetClock.h"
#include "platform/X11Windows.h"
#include "marlow_juce/common/CMBXResource.h"

#include <utility>

namespace
{
CPKMainWindow* currentWindow = nullptr;

juce::String text (const char* key)
{
    auto* r = CMBXResource::instance();
    return r != nullptr ? r->getString (key) : juce::String();
}
} // namespace

// Messages reach the window on the message thread: a dialog window is no message listener itself.
struct CPKMainWindow::Poster : juce::MessageListener
{
    explicit Poster (CPKMainWindow& w) : window (w) {}
    void handleMessage (const juce::Message& m) override { window.handleMessage (m); }
    CPKMainWindow& window;
};

CPKMainWindow* CPKMainWindow::getCurrent() noexcept { return currentWindow; }

CPKMainWindow::CPKMainWindow()
    // On the desktop only once its title bar, size and limits are set: each of those made while it
    // is there makes a new native window, and the toolkit shows that one at once (an empty
    // 128 x 128 window at the top left during start-up).
    : juce::DialogWindow ("PKMainWindow", juce::Colours::lightgrey, false, false),
      poster (std::make_unique<Poster> (*this)),
      backKeyCode (juce::KeyPress::createFromDescription (",").getKeyCode()),
      forwardKeyCode (juce::KeyPress::createFromDescription (".").getKeyCode())
{
    currentWindow = this;
    setOpaque (true);
    setTitleBarButtonsRequired (juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true);
    setUsingNativeTitleBar (true);
    auto* commands = CPKCommandManager::instance();
    if (commands != nullptr)
        setMenuBar (commands, 0);
    if (auto* gui = CPKGuiManager::instance())
        gui->titleBarHeight = getTitleBarHeight();
    setWantsKeyboardFocus (false);
    if (commands != nullptr)
    {
        auto& acm = commands->getApplicationCommandManager();
        acm.registerAllCommandsForTarget (this);
        acm.registerAllCommandsForTarget (juce::JUCEApplication::getInstance());
        acm.setFirstCommandTarget (this);
        addKeyListener (acm.getKeyMappings());
    }
    addKeyListener (this);
    setName (text ("Common_ApplicationName").isNotEmpty() ? text ("Common_ApplicationName") : juce::String ("Plektra"));
    setContentOwned (new CPKMainPane(), true);
    const int border = 8;
    const int menuHeight = getLookAndFeel().getDefaultMenuBarHeight();
    setResizable (true, true);
    setResizeLimits (970 + border, getTitleBarHeight() + menuHeight + border + 512, 970 + border, 980);
    addToDesktop();

    // A stored place is used when it lies on a display that is connected now; otherwise the
    // application centres the window.
    auto* prefs = CPKPreferences::instance();
    const auto stored = prefs != nullptr ? prefs->getStringValue ("Window", "Settings", "PosAndSize", {}) : juce::String();
    juce::Array<juce::Rectangle<int>> displays;
    for (auto& d : juce::Desktop::getInstance().getDisplays().displays)
        displays.add (d.totalArea);
    if (auto bounds = placeOnDisplays (stored, displays))
    {
        placeAt (*bounds);
        restoredBounds = true;
        // Maximised once the window manager has framed it in its place, to which it restores.
        if (stored.trimStart().startsWith ("fs"))
            placement.maximiseOnceFramed();
    }
    else
        setTopLeftPosition (0, 100);
    if (getWidth() < 970)
        setSize (970, getHeight());
    if (getHeight() < 512)
        setSize (getWidth(), 512);
    if (auto* device = CPKAudioDeviceManager::instance())
        device->addListener (this);
    // Hints show while this window is the active one, not while another window of the program is.
    CPKWidgetClock::get().mainWindowActive = [] {
        auto* w = currentWindow;
        return w != nullptr && juce::Process::isForegroundProcess() && w->isActiveWindow();
    };
}

CPKMainWindow::~CPKMainWindow()
{
    if (auto* device = CPKAudioDeviceManager::instance())
        device->removeListener (this);
    saveWindowBounds (this);
    if (auto* commands = CPKCommandManager::instance())
    {
        auto& acm = commands->getApplicationCommandManager();
        if (acm.getFirstCommandTarget (0) == this)
            acm.setFirstCommandTarget (nullptr);
        removeKeyListener (acm.getKeyMappings());
    }
    removeKeyListener (this);
    // The content goes first: without the menu bar it would be laid out taller, and its panes would
    // take that layout for the user's.
    clearContentComponent();
    setMenuBar (nullptr);
    if (currentWindow == this)
    {
        currentWindow = nullptr;
        CPKWidgetClock::get().mainWindowActive = nullptr;
    }
}

std::optional<juce::Rectangle<int>> CPKMainWindow::placeOnDisplays (const juce::String& stateText,
                                                                    const juce::Array<juce::Rectangle<int>>& displays)
{
    auto tokens = juce::StringArray::fromTokens (stateText, false);
    tokens.removeEmptyStrings();
    if (tokens.size() > 0 && tokens[0] == "fs")
        tokens.remove (0);
    if (tokens.size() != 4 || ! tokens[0].containsOnly ("-0123456789"))
        return std::nullopt;
    const juce::Rectangle<int> r (tokens[0].getIntValue(), tokens[1].getIntValue(), tokens[2].getIntValue(), tokens[3].getIntValue());
    if (r.getWidth() <= 0 || r.getHeight() <= 0)
        return std::nullopt;
    // The top strip must be on a display so that the window can be reached and moved.
    const auto grip = r.withHeight (24);
    for (auto& d : displays)
        if (d.contains (grip.getTopLeft()) && d.getIntersection (grip).getWidth() >= 100)
            return r;
    return std::nullopt;
}

void CPKMainWindow::saveWindowBounds (juce::ResizableWindow* window)
{
    auto* prefs = CPKPreferences::instance();
    if (prefs == nullptr || window == nullptr)
        return;
    // The content's place and the window's own size, without the frame the window manager adds, so
    // a restore puts it back where it was; a maximised main window keeps the place it restores to.
    auto* main = dynamic_cast<CPKMainWindow*> (window);
    // One quit before the window manager has been asked to maximise it keeps the mark too.
    const bool maximised = main != nullptr && ! main->normalBounds.isEmpty() && (main->isMaximised() || main->placement.isMaximiseDue());
    const auto b = maximised ? main->normalBounds : window->getBounds();
    prefs->setStringValue ("Window", "Settings", "PosAndSize",
                           juce::String (window->isFullScreen() || maximised ? "fs " : "") + juce::String (b.getX()) + " "
                               + juce::String (b.getY()) + " " + juce::String (b.getWidth()) + " " + juce::String (b.getHeight()));
}

int CPKMainWindow::getTitleBarHeight()
{
    if (currentWindow != nullptr)
        if (auto* peer = currentWindow->getPeer())
            if (auto frame = peer->getFrameSizeIfPresent())
                return (*frame).getTop();
    return 0;
}

CPKMainPane* CPKMainWindow::getMainPane() const { return dynamic_cast<CPKMainPane*> (getContentComponent()); }

void CPKMainWindow::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

void CPKMainWindow::placeAt (juce::Rectangle<int> bounds) { placement.placeAt (bounds); }

bool CPKMainWindow::isMaximised() const
{
    return isOnDesktop() && plektra::platform::x11::isMaximised ((unsigned long) (juce::pointer_sized_uint) getWindowHandle());
}

void CPKMainWindow::whenDrawn (std::function<void()> action)
{
    if (drawn)
        juce::MessageManager::callAsync (std::move (action));
    else
        afterFirstDrawing = std::move (action);
}

void CPKMainWindow::paintOverChildren (juce::Graphics& g)
{
    juce::DialogWindow::paintOverChildren (g);
    sizeLimits.painted();
    if (drawn)
        return;
    drawn = true;
    placement.drawnOnce();
    if (afterFirstDrawing)
        juce::MessageManager::callAsync (std::exchange (afterFirstDrawing, nullptr));
}

void CPKMainWindow::noteNormalBounds()
{
    if (isMaximised())
        return;
    // While the window waits for its place, the window manager may have it a frame's size off that
    // place: maximised before the program has put it back (a slow start, a quick user), it restores
    // to the place it was given, not to the window manager's.
    const auto& waiting = placement.waitingFor();
    normalBounds = waiting ? *waiting : getBounds();
}

void CPKMainWindow::moved()
{
    juce::DialogWindow::moved();
    noteNormalBounds();
}

void CPKMainWindow::resized()
{
    juce::DialogWindow::resized();
    noteNormalBounds();
    if (auto* pane = getMainPane())
        pane->closeCatalogPane();
}

void CPKMainWindow::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    if (auto* c = CPKCommandManager::instance())
        c->collectCommandIds (c->getMenu(), commands);
}

void CPKMainWindow::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& result)
{
    if (auto* c = CPKCommandManager::instance())
        c->getCommandInfo (c->getMenu(), id, result);
}

bool CPKMainWindow::perform (const InvocationInfo& info)
{
    auto* c = CPKCommandManager::instance();
    return c != nullptr && c->performCommand (info.commandID, info.isKeyDown);
}

bool CPKMainWindow::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    const bool ctrl = key.getModifiers().isCtrlDown();
    if (focused != nullptr && ! ctrl && (key.getKeyCode() == backKeyCode || key.getKeyCode() == forwardKeyCode))
    {
        const bool backwards = key.getKeyCode() == backKeyCode;
        // Recorded before the move: the panes that hand the focus on read them while it happens.
        focusMoveOrigin = focused;
        focusMovedBackwards = backwards;
        focused->moveKeyboardFocusToSibling (! backwards);
        return true;
    }
    // The main window passes no originating component: Escape here is the main window's own.
    return passKeyToShortcuts (key, nullptr);
}

void CPKMainWindow::deviceRemoved (CPKAudioDeviceManager*) { poster->postMessage (new CPKPostedMessage (deviceRemovedMessage)); }

void CPKMainWindow::handleMessage (const juce::Message& m)
{
    if (CPKPostedMessage::idOf (m) != deviceRemovedMessage || questionOpen)
        return;
    questionOpen = true;
    const bool quit = CPKDialogService::get().askOkCancel (juce::MessageBoxIconType::WarningIcon,
                                                           text ("AlertDialogWindow_DisconnectedPlektra_Title"), {},
                                                           text ("Common_Action_Yes"), text ("Common_Action_No"));
    questionOpen = false;
    if (quit)
        userTriedToCloseWindow();
}
