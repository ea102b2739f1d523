// PKExec: an icon in the desktop's tray that shows whether the interface is plugged in, and starts
// Plektra when it arrives (when Plektra is installed, not running and its AutoStart preference is
// on) or on a double click. Its menu has About and Quit; SIGTERM quits without asking.
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKXEventReader.h"
#include "marlow_juce/common/CMBXResource.h"
#include "platform/Folders.h"
#include "platform/InstalledProducts.h"
#include "platform/Processes.h"
#include "platform/SingleInstance.h"
#include "tools/PKExec/StatusNotifierItem.h"
#include "tools/PKExec/SystemTrayHost.h"
#include "tools/PKExec/TrayLauncher.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <mutex>

namespace px = plektra::tools::pkexec;

namespace
{
const char* const appName = "Plektra Executer";
const char* const appVersion = "1.11.1";
const char* const mainProgram = "Plektra";
std::atomic<bool> terminateRequested { false };

juce::String text (const char* key)
{
    auto* r = CMBXResource::instance();
    return r != nullptr ? r->getString (key) : juce::String();
}

juce::File ownFolder()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
}

// Plektra as the system knows it installed (the package's record or the install manifest).
bool isMainProgramInstalled()
{
    std::vector<std::filesystem::path> prefixes { ownFolder().getParentDirectory().getParentDirectory().getFullPathName().toStdString() };
    for (const auto& p : plektra::platform::installedproducts::list (prefixes))
        if (p.name == mainProgram && std::filesystem::exists (std::filesystem::path (p.location) / mainProgram))
            return true;
    return false;
}

// Only the Plektra beside this program is started, and only when it is a program.
bool startMainProgram()
{
    const auto program = ownFolder().getChildFile (mainProgram);
    if (! program.existsAsFile() || ::access (program.getFullPathName().toRawUTF8(), X_OK) != 0)
        return false;
    return plektra::platform::processes::start (program.getFullPathName().toStdString(), {}, plektra::platform::processes::Wait::no).started;
}

// The boxes and the menu in the faces the main program uses: the toolkit's own default face has no
// Japanese, so Japanese texts drew as empty boxes.
class Faces : public juce::LookAndFeel_V4
{
public:
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override
    {
        if (auto face = CPKFontManager::faceForLanguage (CPKFontManager::languageIndexFor (text ("Common_Language")), font.isBold()))
            return face;
        return juce::LookAndFeel_V4::getTypefaceForFont (font);
    }
};

void showAbout()
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, appName, juce::String (appName) + " " + appVersion, text (px::textKeys::close));
}

void confirmQuit()
{
    juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, appName, text (px::textKeys::confirmQuit), text (px::textKeys::yes),
                                        text (px::textKeys::no), nullptr, juce::ModalCallbackFunction::create ([] (int result) {
                                            if (result == 1)
                                                juce::JUCEApplication::quit();
                                        }));
}

// The menu where this program draws it itself: the tray icon of its own, or a desktop that asks
// the item for it at a place on the screen.
void showMenu (juce::Rectangle<int> at = {})
{
    juce::PopupMenu menu;
    menu.addItem (1, text (px::textKeys::about));
    menu.addItem (2, text (px::textKeys::quit));
    auto options = juce::PopupMenu::Options();
    // Asked through the bus, no window of this program holds the focus, and the toolkit closes a
    // menu at once while none does: a tiny window at the place takes it for the menu's lifetime.
    std::shared_ptr<juce::Component> anchor;
    if (! at.isEmpty())
    {
        anchor = std::make_shared<juce::Component> ("PKExec menu place");
        anchor->setBounds (at.withSize (1, 1));
        anchor->setWantsKeyboardFocus (true);
        anchor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        anchor->setVisible (true);
        anchor->toFront (true);
        options = options.withTargetScreenArea (at);
    }
    menu.showMenuAsync (options, [anchor] (int chosen) {
        if (chosen == 1)
            showAbout();
        else if (chosen == 2)
            confirmQuit();
    });
}

// The icon in a tray of the older kind (an embedded window), for desktops without a watcher. The
// toolkit's icon asks the tray for a place when it gets its picture, and the tray reads the window's
// size then; two things it does around that make a tray of the GTK kind (trayer, for one) show the
// icon one pixel wide: it maps the window at once, before the tray has taken it, and its first
// drawing of a window replaces the size hints with ones without a minimum. So the window is drawn
// once unmapped and given its minimum before the picture is set, and shown only once the tray holds
// it. The picture is set once (each setting asks the tray again); changes are drawn here.
class CPKExecTaskbar : public juce::SystemTrayIconComponent
{
public:
    static constexpr int size = 22;

    CPKExecTaskbar (CMBXResource* store, const px::SystemTrayHost& trayHost) : resources (store), host (trayHost)
    {
        setName ("PKExec");
        setSize (size, size);
        if (resources != nullptr)
        {
            images[0] = resources->loadImage ("PKETaskIconDisconnected", "png");
            images[1] = resources->loadImage ("PKETaskIconConnected", "png");
        }
    }

    void setIconState (int state)
    {
        const auto& image = images[state != 0 ? 1 : 0];
        if (! image.isValid())
            return;
        current = image;
        if (! docked)
        {
            if (auto* peer = getPeer())
            {
                peer->repaint (getLocalBounds());
                peer->performAnyPendingRepaintsNow();
            }
            host.setIconSize (window(), size);
            docked = true;
            setIconImage (image, image);
        }
        setIconTooltip (tooltipOf (state));
        repaint();
    }

    // Shows the icon once the tray has taken its window.
    void showWhenEmbedded()
    {
        if (showPending && host.isEmbedded (window()))
        {
            showPending = false;
            juce::SystemTrayIconComponent::setVisible (true);
        }
    }

    void setVisible (bool shouldBeVisible) override
    {
        showPending = shouldBeVisible && ! host.isEmbedded (window());
        if (! showPending)
            juce::SystemTrayIconComponent::setVisible (shouldBeVisible);
    }

    void paint (juce::Graphics& g) override
    {
        g.drawImage (current, getLocalBounds().toFloat(), juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
    }

    static juce::String tooltipOf (int state) { return juce::String (appName) + ": " + (state != 0 ? "Connected" : "Disconnected"); }

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (e.mods.isPopupMenu())
            showMenu();
    }

    void mouseDoubleClick (const juce::MouseEvent& e) override
    {
        if (e.mods.isLeftButtonDown())
            startMainProgram();
    }

    // The closer's request to the icon's window ends the program without the question.
    void userTriedToCloseWindow() override { juce::JUCEApplication::quit(); }

private:
    unsigned long window() const { return (unsigned long) reinterpret_cast<std::uintptr_t> (getWindowHandle()); }

    CMBXResource* resources; // the process's store, not owned
    juce::Image images[2];   // by state: 0 disconnected, 1 connected; either may be missing
    const px::SystemTrayHost& host;
    juce::Image current;
    bool docked = false;
    bool showPending = false;
};

// Hands the item's events, told on its own thread, to the message thread.
class ItemEvents : private juce::AsyncUpdater
{
public:
    using Event = px::StatusNotifierItem::Event;
    explicit ItemEvents (std::function<void (Event, int, int)> h) : handler (std::move (h)) {}
    ~ItemEvents() override { cancelPendingUpdate(); }

    void post (Event e, int x, int y)
    {
        {
            const std::lock_guard<std::mutex> l (lock);
            waiting.push_back ({ e, x, y });
        }
        triggerAsyncUpdate();
    }

private:
    struct Waiting
    {
        Event event;
        int x, y;
    };
    void handleAsyncUpdate() override
    {
        std::vector<Waiting> now;
        {
            const std::lock_guard<std::mutex> l (lock);
            now.swap (waiting);
        }
        for (const auto& w : now)
            handler (w.event, w.x, w.y);
    }

    std::function<void (Event, int, int)> handler;
    std::mutex lock;
    std::vector<Waiting> waiting;
};

// The wait before an automatic start: the interface needs a moment before it can be used. Runs
// off the message thread, so the icon answers meanwhile and a quit ends the wait.
class AutoStartWait : public juce::Thread
{
public:
    AutoStartWait() : juce::Thread ("PKExec auto-start") {}
    void run() override
    {
        for (int pass = 0; pass < 10; ++pass)
        {
            if (wait (500), threadShouldExit())
                return;
            if (px::CPKExecDevice::isInterfacePresent())
                break;
            if (wait (1000), threadShouldExit())
                return;
        }
        if (! threadShouldExit())
            startMainProgram();
    }
};

class CPKExecApp : public juce::JUCEApplication, public juce::ChangeListener
{
public:
    const juce::String getApplicationName() override { return appName; }
    const juce::String getApplicationVersion() override { return appVersion; }
    // One icon per user, which the platform lock sees to before the library starts: the library's own
    // lock is one for the whole machine, so another user's icon would keep this user's from starting.
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        CMBXResource::getInstance();
        juce::LookAndFeel::setDefaultLookAndFeel (&faces);
        if (auto* r = CMBXResource::instance())
        {
            images[0] = r->loadImage ("PKETaskIconDisconnected", "png");
            images[1] = r->loadImage ("PKETaskIconConnected", "png");
        }
        mainProgramInstalled = isMainProgramInstalled();
        juce::ignoreUnused (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()); // the toolkit's display first
        trayHost = std::make_unique<px::SystemTrayHost>();
        watch = std::make_unique<px::CPKExecDevice>();
        watch->addChangeListener (this);
        // The desktop's watcher shows the item; until it answers no icon is shown, and where none
        // answers the icon of the older kind stands in.
        itemEvents = std::make_unique<ItemEvents> ([this] (ItemEvents::Event e, int x, int y) { itemEvent (e, x, y); });
        item = std::make_unique<px::StatusNotifierItem> (px::sessionBusAddress(),
                                                         px::StatusNotifierItem::Texts { "PKExec", appName, text (px::textKeys::about).toStdString(),
                                                                                         text (px::textKeys::quit).toStdString() },
                                                         [events = itemEvents.get()] (ItemEvents::Event e, int x, int y) { events->post (e, x, y); });
        setState (0);
        setState (px::CPKExecDevice::isInterfacePresent() ? 1 : 0);
        ticker.onTick = [this] { tick(); };
        ticker.startTimer (200);
    }

    void shutdown() override
    {
        ticker.stopTimer();
        if (wait != nullptr)
            wait->stopThread (3000);
        wait.reset();
        if (watch != nullptr)
            watch->removeChangeListener (this);
        watch.reset();
        item.reset();
        itemEvents.reset();
        tray.reset();
        trayHost.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        CMBXResource::releaseInstance();
    }

    virtual void deviceConnected()
    {
        setState (1);
        if (! mainProgramInstalled || px::isProgramRunning (mainProgram) || ! px::isAutoStartEnabled (px::preferencesFile()))
            return;
        if (wait != nullptr && wait->isThreadRunning())
            return;
        wait = std::make_unique<AutoStartWait>();
        wait->startThread();
    }

    virtual void deviceDisconnected() { setState (0); }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override
    {
        if (source != watch.get())
            return;
        if (watch->isConnected())
            deviceConnected();
        else
            deviceDisconnected();
    }

private:
    struct Ticker : juce::Timer
    {
        std::function<void()> onTick;
        void timerCallback() override { onTick(); }
    };

    void setState (int state)
    {
        const auto& image = images[state != 0 ? 1 : 0];
        if (! image.isValid())
            return;
        iconState = state;
        item->setIcon (image, CPKExecTaskbar::tooltipOf (state).toStdString());
        if (tray != nullptr)
            tray->setIconState (state);
    }

    void itemEvent (ItemEvents::Event e, int x, int y)
    {
        using Event = ItemEvents::Event;
        switch (e)
        {
            case Event::shown:
                embeddedIconWanted = false;
                followTray();
                break;
            case Event::notShown:
                embeddedIconWanted = true;
                followTray();
                break;
            case Event::activate:
                startMainProgram();
                break;
            case Event::contextMenu:
                showMenu ({ x, y, 1, 1 });
                break;
            case Event::about:
                showAbout();
                break;
            case Event::quit:
                confirmQuit();
                break;
        }
    }

    // The embedded icon lives in the tray there is now: a tray that starts later, or starts again
    // (a panel restart), gets a new icon, as the toolkit's asks for a place only once. Without a
    // tray there is no icon window at all: it would stand on the desktop as a bare window.
    // A tray is told apart from the one before it by the host's count of trays, not by its window:
    // a panel restarted between two looks can own the selection through a window of the same id,
    // and the icon left at the desktop by the tray that ended would never go into the new one.
    void followTray()
    {
        const auto owner = embeddedIconWanted ? trayHost->owner() : 0;
        const auto trays = trayHost->traysSeen();
        if (tray != nullptr && owner == trayOwner && trays == traysAtIcon)
            return;
        tray.reset();
        trayOwner = owner;
        traysAtIcon = trays;
        if (owner == 0)
            return;
        tray = std::make_unique<CPKExecTaskbar> (CMBXResource::instance(), *trayHost);
        tray->setIconState (iconState);
    }

    // SIGTERM (logout, the driver installer's closer) quits at once, without the question.
    void tick()
    {
        if (terminateRequested.load())
        {
            quit();
            return;
        }
        if (tray != nullptr)
            tray->showWhenEmbedded();
        if (embeddedIconWanted && ++ticksSinceTrayLook >= 5)
        {
            ticksSinceTrayLook = 0;
            followTray();
        }
    }

    // X events read along with the toolkit's own replies are handled at once (CPKXEventReader.h).
    CPKXEventReader xEvents;
    std::unique_ptr<px::CPKExecDevice> watch;
    std::unique_ptr<CPKExecTaskbar> tray;
    bool mainProgramInstalled = false;
    Faces faces;
    juce::Image images[2];
    int iconState = 0;
    std::unique_ptr<ItemEvents> itemEvents;
    std::unique_ptr<px::StatusNotifierItem> item;
    std::unique_ptr<px::SystemTrayHost> trayHost; // opened after the toolkit's display, which sets Xlib up for threads
    unsigned long trayOwner = 0;
    unsigned long traysAtIcon = 0; // the host's count of trays when the icon was made
    bool embeddedIconWanted = false;
    int ticksSinceTrayLook = 0;
    std::unique_ptr<AutoStartWait> wait;
    Ticker ticker;
};

juce::JUCEApplicationBase* createApp()
{
    return new CPKExecApp();
}
} // namespace

int main (int argc, char** argv)
{
    std::signal (SIGTERM, [] (int) { terminateRequested = true; });
    plektra::platform::SingleInstance single (plektra::platform::defaultInstanceSocketPath ("pkexec"));
    if (single.handOverOrListen ("PKExec", [] (const std::string&) {}))
        return 0;
    juce::JUCEApplicationBase::createInstance = &createApp;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
