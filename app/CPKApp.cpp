#include "app/CPKApp.h"

#include "app/CPKAppMarkers.h"
#include "app/CPKAppPedalCdWiring.h"
#include "app/CPKCommandLineHandOver.h"
#include "common/player/SettingsUpdateChecker.h"
#include "common/panes/shell/CPKMainWindow.h"
#include "common/gui/CPKSplashScreen.h"
#include "common/panes/prefs/CPKPreferencesWindow.h"
#include "common/widgets/CPKTooltipWindow.h"
#include "common/library/CPKLibraryManager.h"
#include "common/library/CPKVersion.h"
#include "common/player/CPKAudioPlayerManager.h"
#include "marlow_juce/common/CMBXLog.h"
#include "marlow_juce/common/CMBXResource.h"
#include "platform/Termination.h"
#include "platform/X11Windows.h"

CPKApp::CPKApp() = default;
CPKApp::~CPKApp() = default;

const juce::String CPKApp::getApplicationName() { return "Plektra"; }
const juce::String CPKApp::getApplicationVersion() { return applicationVersionText; }
// One instance per user is enforced before JUCE starts (platform/SingleInstance, see Main.cpp).
// JUCE's own check would take a lock in /var/tmp shared by every user of the machine, so a second
// user could never start the program; it is therefore not asked to check again.
bool CPKApp::moreThanOneInstanceAllowed() { return true; }

// A later start hands its command line over. A CD image on it opens this program's CD importer on
// that image, as it would have opened the later start's; anything else is ignored on purpose.
void CPKApp::anotherInstanceStarted (const juce::String& handedOver)
{
    const auto image = CPKCommandLineHandOver::cdImageIn (handedOver, juce::File::getCurrentWorkingDirectory());
    if (image == juce::File())
        return;
    openCdImportWindow (image);
}

void CPKApp::systemRequestedQuit()
{
    // Asked again before the loop has ended (Ctrl+Q pressed twice, or a busy program slow to end),
    // there is nothing left to save: the first one's check wrote or kept the library, and each
    // further one wrote the whole library text again, some seconds each with 200,000 songs, while
    // the quit waited behind it.
    if (quitAsked)
        return;
    // A library file that its last write could not reach is tried once more, and said again while
    // the user can still read it: after quit() no box can be shown.
    // The player's place in the song is part of the tree the quit's write must hold.
    if (auto* player = CPKAudioPlayerManager::instance())
        player->saveCurrentSongToItem();
    if (auto* library = CPKLibraryManager::instance())
        library->saveBeforeQuit();
    quitAsked = true;
    quit();
}

void CPKApp::writeStartupLog (const juce::String& text, bool appendLineEnd)
{
    auto* log = CMBXLog::instance();
    if (log == nullptr)
    {
        log = CMBXLog::getInstance();
        const auto folder = CMBXResource::getApplicationDataFolder (true, true, "ALDOR", "Plektra");
        log->setPath (juce::File (folder).getChildFile ("Startup.log"));
    }
    log->write (appendLineEnd ? text + "\n" : text);
}

juce::Component* CPKApp::getMainPane() const
{
    if (auto* w = dynamic_cast<CPKMainWindow*> (mainWindow.get()))
        return w->getContentComponent();
    return nullptr;
}

void CPKApp::createMainWindow()
{
    auto window = std::make_unique<CPKMainWindow>();
    // A place stored on a display that is connected now is kept; otherwise the window is centred
    // on the first monitor, its title bar never above the top edge.
    if (! window->hasRestoredBounds())
    {
        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        const auto area = display != nullptr ? display->totalArea : juce::Rectangle<int> (0, 0, 1280, 1024);
        const int x = area.getX() + (area.getWidth() - window->getWidth()) / 2;
        const int y = area.getY() + std::max (0, (area.getHeight() - window->getHeight()) / 2);
        window->placeAt ({ x, y, window->getWidth(), window->getHeight() });
    }
    window->setVisible (true);
    mainWindow = std::move (window);
}

void CPKApp::deleteMainWindow() { mainWindow.reset(); }

void CPKApp::showTooltipWindow()
{
    if (tooltipWindow == nullptr)
    {
        // The hint window places and shows itself on the GUI tick when a control asks for a hint.
        tooltipWindow = std::make_unique<CPKTooltipWindow> (nullptr);
        tooltipWindow->setName ("Tooltip");
    }
}

void CPKApp::deleteTooltipWindow() { tooltipWindow.reset(); }

juce::Component* CPKApp::getPreferencesPane() const
{
    if (auto* w = dynamic_cast<juce::DocumentWindow*> (preferencesWindow.get()))
        return w->getContentComponent();
    return nullptr;
}

void CPKApp::showPreferencesWindow()
{
    if (preferencesWindow == nullptr)
    {
        auto window = std::make_unique<CPKPreferencesWindow>();
        // Asked for from a modal box (Ctrl+, in Item Information or Save As), the window is modal
        // over it, and a window manager keeps it above the box as the box's own: opened as an
        // ordinary window, it came up behind the box (or the box took the front back at the first
        // click into it), and its keys, Escape too, went to the box, which Escape cancelled.
        auto* box = juce::Component::getCurrentlyModalComponent();
        auto* boxWindow = box != nullptr ? box->getTopLevelComponent() : nullptr;
        if (boxWindow != nullptr && boxWindow->getPeer() != nullptr)
            plektra::platform::x11::keepAboveOwnerOnly ((unsigned long) (juce::pointer_sized_uint) window->getWindowHandle(),
                                                        (unsigned long) (juce::pointer_sized_uint) boxWindow->getWindowHandle());
        window->setVisible (true);
        if (box != nullptr)
            window->enterModalState (true);
        preferencesWindow = std::move (window);
    }
    preferencesWindow->toFront (true);
}

void CPKApp::closePreferencesWindow() { preferencesWindow.reset(); }

void CPKApp::timerCallback()
{
    // Signals only raise a flag; quitting happens here on the message thread.
    if (plektra::platform::terminationRequested())
    {
        stopTimer();
        systemRequestedQuit();
    }
}
