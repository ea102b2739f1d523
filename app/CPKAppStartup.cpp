#include "app/CPKApp.h"

#include "app/CPKAppKeyTargets.h"
#include "app/CPKAppMarkers.h"
#include "common/gui/CPKLibrarySaveAlert.h"
#include "app/CPKAppPedalCdWiring.h"
#include "app/CPKCommandLineHandOver.h"
#include "app/CPKDeviceDaemonStart.h"
#include "common/app/CPKCpuSelector.h"
#include "common/app/CPKDriverCheck.h"
#include "common/app/CPKKeyEventHandler.h"
#include "common/app/CPKPreferences.h"
#include "common/app/CPKTextHelpers.h"
#include "common/panes/shell/CPKMainWindow.h"
#include "common/app/CPKSoftwareUpdate.h"
#include "common/app/CPKTaskManager.h"
#include "common/player/SettingsUpdateChecker.h"
#include "common/audio/AudioFileTagReader.h"
#include "common/audio/CPKAudioDeviceManager.h"
#include "common/audio/CPKAudioIODevice.h"
#include "common/audio/CPKAudioProcessor.h"
#include "common/debug/CPKDebugWindow.h"
#include "common/engine/CPKEffectManager.h"
#include "common/engine/CPKTunerManager.h"
#include "common/gui/CPKAlerts.h"
#include "common/gui/CPKCommandManager.h"
#include "common/gui/CPKGuiManager.h"
#include "common/gui/CPKModalFocus.h"
#include "common/gui/CPKSplashScreen.h"
#include "common/import/CPKAutoloadManager.h"
#include "common/import/CPKSnapshotManager.h"
#include "common/library/CPKLibraryManager.h"
#include "common/online/CPKAccountValidator.h"
#include "common/online/CPKSearchManager.h"
#include "app/CPKAppPlayerWiring.h"
#include "common/player/CPKAudioPlayerManager.h"
#include "common/player/CPKAuditionManager.h"
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKImageManager.h"
#include "common/widgets/CPKLookAndFeel.h"
#include "externals/Kelpie/library/AudioFileFactory.h"
#include "marlow_juce/common/CMBXApplicationFolders.h"
#include "marlow_juce/common/CMBXLog.h"
#include "marlow_juce/common/CMBXResource.h"
#include "marlow_juce/common/CPKGuidManager.h"
#include "device/daemon/DaemonDeviceIo.h"
#include "device/daemon/DeviceDaemon.h"
#include "platform/Processes.h"
#include "platform/media/MediaLog.h"

#include <clocale>
#include <cstdio>
#include <dlfcn.h>
#include <fstream>

namespace marker = plektra::startup;

namespace
{
juce::String text (const char* key)
{
    auto* resources = CMBXResource::instance();
    return resources != nullptr ? resources->getString (key) : juce::String();
}

// The media layer decodes through FFmpeg, which needs no process-wide initialisation; the step
// stays so the start-up log keeps its shape.
void initialiseMediaLayer()
{
    // QuickTime's stand-in is asked once; files whose extension says nothing are typed by their bytes.
    initializeQuickTime();
    isQuickTimeAvailable();
    installAudioFileTypeDetector();
    // FFmpeg's messages (a damaged song's, at a bounded rate) go to the start-up log as well as the
    // standard error. They come from the threads that open and decode songs, never from the audio
    // callback; the log they append to is their own, so they may come after the program's is gone.
    if (auto* log = CMBXLog::instance())
    {
        auto mediaLog = std::make_shared<CMBXLog>();
        mediaLog->setPath (log->getPath());
        plektra::media::setMediaLogSink ([mediaLog] (const std::string& line) {
            std::fprintf (stderr, "%s\n", line.c_str());
            mediaLog->write ("Media decoder: " + juce::String::fromUTF8 (line.c_str()) + "\n");
        });
    }
}

juce::LookAndFeel& programLookAndFeel()
{
    // Lives until process exit, after every window that draws with it.
    static CPKLookAndFeel lookAndFeel;
    return lookAndFeel;
}
} // namespace

namespace
{
// Whether the X server that DISPLAY names answers. Asked of Xlib itself, before any window: the
// toolkit carries on without a display and fails at the first window it makes. A busy server turns
// a new connection away now and then (it resets it, or its queue of connections is full), so one
// refusal is not taken for a missing server: it is asked again for about half a second.
bool displayOpens()
{
    auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY);
    if (x11 == nullptr)
        return false;
    using Open = void* (*) (const char*);
    using Close = int (*) (void*);
    auto open = reinterpret_cast<Open> (dlsym (x11, "XOpenDisplay"));
    auto close = reinterpret_cast<Close> (dlsym (x11, "XCloseDisplay"));
    if (open == nullptr)
        return false;
    for (int attempt = 0; attempt < 10; ++attempt)
    {
        if (attempt > 0)
            juce::Thread::sleep (50);
        if (void* display = open (nullptr); display != nullptr)
        {
            if (close != nullptr)
                close (display);
            return true;
        }
    }
    return false;
}
} // namespace

void CPKApp::initialise (const juce::String& arguments)
{
    if (! displayOpens())
    {
        const auto name = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
        std::fprintf (stderr, "Plektra: cannot open the display \"%s\"\n", name.toRawUTF8());
        setApplicationReturnValue (cannotOpenDisplayStatus);
        quit();
        return;
    }
    initialised = true;
    commandLine = arguments;
    // Signals only raise a flag; quitting happens on the message thread (timerCallback).
    startTimer (100);

    // Numbers in the settings and library files always use "." whatever the user's region.
    std::setlocale (LC_CTYPE, "");
    std::setlocale (LC_NUMERIC, "C");

    // Lines later starts handed over wait until the message loop runs; from now on they reach
    // anotherInstanceStarted on this thread.
    CPKCommandLineHandOver::program().open ([] (const juce::String& text) {
        if (auto* app = CPKApp::get(); app != nullptr && text.startsWith ("Plektra/"))
            app->anotherInstanceStarted (text.fromFirstOccurrenceOf ("/", false, false));
    });

    writeStartupLog (getApplicationName() + getApplicationVersion(), true);
    // Every modal box from here on, the start's own alerts among them, takes the keyboard focus once
    // it is on the screen.
    CPKModalFocus::watch();
    startupCoreServices();
    if (! startupDriverCheck())
    {
        endAfterFailedDriverCheck();
        return;
    }
    startupManagers();
    startupWiring();
    startupWindows();
    startupFinish();
}

void CPKApp::startupCoreServices()
{
    writeStartupLog (marker::quickTime, true);
    initialiseMediaLayer();

    writeStartupLog (marker::resources, true);
    CMBXResource::getInstance();

    writeStartupLog (marker::preferences, true);
    CPKPreferences::getInstance()->load();
    juce::LookAndFeel::setDefaultLookAndFeel (&programLookAndFeel());

    writeStartupLog (marker::stepOneDone, true);
}

bool CPKApp::startupDriverCheck()
{
    writeStartupLog (marker::driverCheck, true);
    const auto outcome = CPKDriverCheck::evaluate (CPKDriverCheck::systemEnvironment());
    if (CPKDriverCheck::allowsStart (outcome))
        return true;

    if (askInstallDriver())
    {
        const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
        const auto installer = folder.getChildFile (CPKDriverCheck::installer32);
        plektra::platform::processes::start (installer.getFullPathName().toStdString(), {},
                                             plektra::platform::processes::Wait::no, folder);
    }
    return false;
}

void CPKApp::endAfterFailedDriverCheck()
{
    // Nothing is saved: the user's files stay as this start found them.
    endedByDriverCheck = true;
    if (auto* prefs = CPKPreferences::instance())
        prefs->setSavingEnabled (false);
    CPKPreferences::releaseInstance();
    CMBXResource::releaseInstance();
    CMBXLog::releaseInstance();
    setApplicationReturnValue (CPKDriverCheck::exitStatusOnFailure);
    quit();
}

void CPKApp::showSplashMessage (const char* markerText, const char* textKey)
{
    if (splash == nullptr)
        return;
    writeStartupLog (markerText, true);
    splash->showMessage (text (textKey));
}

void CPKApp::startupManagers()
{
    writeStartupLog (marker::fontManager, true);
    CPKFontManager::getInstance();

    writeStartupLog (marker::splashScreen, true);
    splash = std::make_unique<CPKSplashScreen>();
    splash->show (text ("StartUpMessage_StartingPlektra"), CMBXResource::instance()->getImage ("PaneBack_About", "png"));

    showSplashMessage (marker::splashAudioEngine, "StartUpMessage_InitializingAudioEngine");
    startupDeviceDaemon();
    writeStartupLog (marker::guidManager, true);
    CPKGuidManager::getInstance();
    showSplashMessage (marker::splashEffectEngine, "StartUpMessage_InitializingEffectEngine");
    writeStartupLog (marker::cpuSelector, true);
    CPKCpuSelector::getInstance();
    writeStartupLog (marker::taskManager, true);
    CPKTaskManager::getInstance();

    writeStartupLog (marker::audioProcessor, true);
    CPKAudioProcessor::getInstance();
    writeStartupLog (marker::effectManager, true);
    CPKEffectManager::getInstance();
    writeStartupLog (marker::playerManager, true);
    CPKAudioPlayerManager::getInstance();
    writeStartupLog (marker::auditionManager, true);
    CPKAuditionManager::getInstance();
    writeStartupLog (marker::audioDeviceManager, true);
    CPKAudioDeviceManager::getInstance();
    writeStartupLog (marker::tunerManager, true);
    CPKTunerManager::getInstance();
    writeStartupLog (marker::snapshotManager, true);
    CPKSnapshotManager::getInstance();
    showSplashMessage (marker::splashLibrary, "StartUpMessage_UpdatingLibrary");

    writeStartupLog (marker::searchManager, true);
    CPKSearchManager::getInstance();
    writeStartupLog (marker::libraryManager, true);
    libraryLoadResult = CPKLibraryManager::getInstance()->initialise();
    writeStartupLog (marker::imageManager, true);
    CPKImageManager::getInstance();
    writeStartupLog (marker::guiManager, true);
    CPKGuiManager::getInstance();
    writeStartupLog (marker::commandManager, true);
    CPKCommandManager::getInstance();
    writeStartupLog (marker::accountValidator, true);
    CPKAccountValidator::getInstance();
    writeStartupLog (marker::revalidate, true);
    CPKAccountValidator::instance()->revalidate();
}

namespace
{
void tellSound (const juce::String& line)
{
    std::fprintf (stderr, "Plektra: %s\n", line.toRawUTF8());
}

// What the daemon publishes beside its socket: "key=value" lines.
bool readDaemonLatency (const std::string& socket, int& in, int& out)
{
    std::ifstream file (socket + ".sound");
    std::string line;
    bool lost = false, any = false;
    while (std::getline (file, line))
    {
        const auto equals = line.find ('=');
        if (equals == std::string::npos)
            continue;
        const auto key = line.substr (0, equals);
        const int value = std::atoi (line.c_str() + equals + 1);
        if (key == "inputLatency")
            in = std::clamp (value, 0, 1 << 20), any = true;
        else if (key == "outputLatency")
            out = std::clamp (value, 0, 1 << 20), any = true;
        else if (key == "lost")
            lost = value != 0;
    }
    return any && ! lost;
}
} // namespace

// Users start the program from a menu: it reaches its interface without a setup step. When no
// device daemon answers, one is started that ends by itself once the last program has gone.
void CPKApp::startupDeviceDaemon()
{
    std::string socketError;
    const auto socket = plektra::daemon::DeviceDaemon::defaultPath (socketError);
    if (socket.empty())
        tellSound ("sound: " + juce::String (socketError));
    std::vector<std::string> arguments;
    for (const auto& a : juce::StringArray::fromTokens (commandLine, true))
        arguments.push_back (a.unquoted().toStdString());
    std::string warning;
    const auto* prefs = CPKPreferences::instance();
    const auto stored = prefs != nullptr ? prefs->getStringValue ("AudioDevice", "SoundSystem", "Port", {}).toStdString() : std::string();
    const auto sound = plektra::app::chooseSoundArgument (arguments, stored.empty() ? "auto" : stored, warning);
    if (! warning.empty())
        tellSound ("sound: " + juce::String (warning));
    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    const auto logFile = juce::File (CMBXResource::getApplicationDataFolder (true, true, "ALDOR", "Plektra")).getChildFile ("plekdrvd.log");
    const auto outcome = plektra::app::startDeviceDaemon (socket, folder.getFullPathName().toStdString(), sound,
                                                          logFile.getFullPathName().toStdString());
    tellSound (outcome.message);
    // Started from the desktop's menu the program has no terminal: that the daemon keeps a sound
    // system of its own, which only the user can change, also goes to the start log.
    if (outcome.outcome == plektra::app::DaemonStart::Outcome::keptOther)
        writeStartupLog ("sound: " + juce::String (outcome.message), true);
    if (outcome.outcome == plektra::app::DaemonStart::Outcome::failed)
        juce::MessageManager::callAsync ([message = juce::String (outcome.message)] {
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Plektra", message, text ("Common_Action_OK"));
        });
    // A user who chose a sound system and gets another is told which, and how to get the one chosen,
    // once the main window is up.
    if (outcome.outcome == plektra::app::DaemonStart::Outcome::keptOther && plektra::app::soundWasAsked (arguments, stored))
    {
        soundNoticeTitle = text ("AlertDialogWindow_DaemonKeepsItsSoundSystem_Title");
        soundNoticeMessage = text ("AlertDialogWindow_DaemonKeepsItsSoundSystem_Message")
                                 .replaceFirstOccurrenceOf ("***", juce::String (outcome.runningSound))
                                 .replaceFirstOccurrenceOf ("***", juce::String (sound));
    }
    // The device goes through the daemon from now on; while none answers, the program has no
    // interface, and the arrival notice opens it once one does.
    plektra::daemon::DaemonDeviceIo::useDaemon();
    CPKAudioIODevice::setLatencySource ([socket] (int& in, int& out) { return readDaemonLatency (socket, in, out); });
}

void CPKApp::startupWiring()
{
    writeStartupLog (marker::dataProviders, true);
    CPKDataProvider* provider = CPKLibraryManager::instance();
    // Songs imported or dropped get their names, artists and lengths from their tags.
    CPKLibraryManager::instance()->setTagReader (readMusicFileTags);
    CPKEffectManager::instance()->dataProvider = provider;
    CPKAudioPlayerManager::instance()->setDataProvider (provider);

    writeStartupLog (marker::processorLinks, true);
    auto* player = CPKAudioPlayerManager::instance();
    auto* processor = CPKAudioProcessor::instance();
    processor->setLinks (player, CPKAuditionManager::instance(), CPKEffectManager::instance(),
                         static_cast<CPKAudioProcessRecorder*> (player));
    wirePlayerManager();
    // Each song opened names itself in a note until it has played its first blocks; a note left
    // over names the song the last run ended on, which the autoload then does not load again.
    const auto dataFolder = juce::File (CMBXResource::getApplicationDataFolder (true, true, "ALDOR", "Plektra"));
    auto songOpenNote = std::make_shared<CPKSongOpenNote> (dataFolder.getChildFile ("SongBeingOpened.xml"));
    if (const auto& left = songOpenNote->getLeftOver(); ! left.isEmpty())
        writeStartupLog ("The last run ended while it opened or first played the song " + left.path
                             + "; this start does not load it again",
                         true);
    player->setSongOpenNote (songOpenNote);
    auto* deviceManager = CPKAudioDeviceManager::instance();
    deviceManager->setAudioProcessor (processor);
    // Blocks are processed once the main pane has laid out the views that show and steer them.
    // A device that cannot open or start is written to the log and shown; the alert never holds
    // up the thread that met the failure.
    deviceManager->setFailureReporter ([] (const juce::String& title, const juce::String& message) {
        const auto line = "Plektra: " + title + ". " + message;
        std::fprintf (stderr, "%s\n", line.toRawUTF8());
        if (auto* log = CMBXLog::instance())
            log->write (line + "\n");
        juce::MessageManager::callAsync ([title, message] {
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, text ("Common_Action_OK"));
        });
    });
}

void CPKApp::startupWindows()
{
    writeStartupLog (marker::autoloadManager, true);
    CPKAutoloadManager::getInstance();

    auto* prefs = CPKPreferences::instance();
    writeStartupLog (marker::processPriority, true);
    const int priority = prefs->getIntValue ("Performance", "Settings", "ProcessPriority", 3);
    if (! setProcessPriority (priority))
        std::fprintf (stderr, "Plektra: the system refused process priority %d; the priority stays as it was\n", priority);

    writeStartupLog (marker::processorAffinity, true);
    auto* cpus = CPKCpuSelector::instance();
    const auto stored = prefs->getStringValue ("Performance", "Settings", "CpuSelect", {});
    const auto mask = stored.isNotEmpty() ? (CPKCpuSelector::Mask) stored.getLargeIntValue() : cpus->getProcessAffinityMask();
    if (! cpus->setAffinityMask (mask))
        std::fprintf (stderr, "Plektra: processor mask %llu not applied\n", (unsigned long long) mask);

    showSplashMessage (marker::splashGraphicEngine, "StartUpMessage_InitializingGraphicEngine");

    writeStartupLog (marker::keyHandler, true);
    CPKKeyEventHandler::getInstance()->setTargets (createApplicationKeyTargets());

    writeStartupLog (marker::mainWindow, true);
    wireGuiHooks (*this);
    createMainWindow();
    writeStartupLog (marker::tooltipWindow, true);
    showTooltipWindow();
    if (isDebugWindowShown())
    {
        writeStartupLog (marker::debugWindow, true);
        setDebugWindowShown (true);
    }

    writeStartupLog (marker::autoSave, true);
    settingsUpdateChecker = std::make_unique<SettingsUpdateChecker> (
        SettingsUpdateChecker::periodFromEnvironment(), CPKLibraryManager::instance(), CPKAudioPlayerManager::instance(),
        [this] { return saveAutosaveState (*this); });
    settingsUpdateChecker->listenToEngine (CPKEffectManager::instance());
}

void CPKApp::startupFinish()
{
    writeStartupLog (marker::removeSplash, true);
    splash.reset();

    writeStartupLog (marker::libraryWarnings, true);
    // A damaged file names what was kept aside and why, whichever file it was.
    const auto libraryDamage = [] (const char* messageKey) {
        auto* library = CPKLibraryManager::instance();
        return damagedFileNotice (text (messageKey), library != nullptr ? library->getDamagedFileBackup() : juce::File(),
                                  library != nullptr ? library->getLoadError() : juce::String());
    };
    if (libraryLoadResult == CPKLibraryManager::damagedFileReplacedByTemplate)
        showStartupWarning (libraryDamage ("AlertDialogWindow_DamagedLibrary_Message"));
    else if (libraryLoadResult == CPKLibraryManager::loadedFromAutosaveCopy)
        showStartupWarning (text ("AlertDialogWindow_DataHasBeenLoadedFromCache_Message"));
    else if (libraryLoadResult == CPKLibraryManager::damagedAutosaveCopyKeptAside)
        showStartupWarning (libraryDamage ("AlertDialogWindow_DamagedAutosaveCopy_Message"));
    else if (libraryLoadResult == CPKLibraryManager::loadedFromKeptCopy)
        if (auto* library = CPKLibraryManager::instance())
            showStartupWarning (describeKeptCopyLoaded (library->getKeptCopyNotes(), library->getLoadedCopy()));
    // What a quit kept in a copy goes into the library file as soon as it can: now, and if that
    // fails, the failure is said and every later save tries again. (A copy left by a crash is
    // written by the next save or the quit, as before.)
    if (libraryLoadResult == CPKLibraryManager::loadedFromKeptCopy)
        if (auto* library = CPKLibraryManager::instance())
            library->saveUserChange();

    // A damaged settings file was kept aside at load; say so once, without holding up the start.
    if (auto* prefs = CPKPreferences::instance(); prefs->getDamagedFileBackup() != juce::File())
    {
        auto message = damagedFileNotice (text ("AlertDialogWindow_DamagedPreferences_Message"), prefs->getDamagedFileBackup(),
                                          prefs->getLoadError());
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Plektra", message, text ("Common_Action_OK"));
    }

    // The last song's file is there but did not open (damaged, no audio, a FIFO, a folder that does
    // not answer): said once the window is up. A file that is gone is left to the library view.
    if (auto* autoload = CPKAutoloadManager::instance())
        if (const auto failure = autoload->getSongLoadFailure();
            failure == SongOpenFailure::unreadable || failure == SongOpenFailure::flacWithoutAudio
            || failure == SongOpenFailure::timedOut || failure == SongOpenFailure::damaged)
        {
            const auto said = describeSongOpenFailure (failure, autoload->getFailedSongPath(), autoload->getSongLoadRefusal());
            std::fprintf (stderr, "Plektra: %s\n", said.message.toRawUTF8());
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, text ("AlertDialogWindow_AutoloadSongFailed_Title"),
                                                    said.message, text ("Common_Action_OK"));
        }

    // The song the last run ended on (while it opened or first played it) was not loaded: the user
    // is told which file and why, once the window is up; the song stays in the library.
    if (auto* player = CPKAudioPlayerManager::instance())
        if (const auto note = player->getSongOpenNote(); note != nullptr && ! note->getLeftOver().isEmpty())
        {
            const auto message = text ("AlertDialogWindow_SongEndedProgram_Message").replace ("***", note->getLeftOver().path);
            std::fprintf (stderr, "Plektra: %s\n", message.toRawUTF8());
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, text ("AlertDialogWindow_SongEndedProgram_Title"),
                                                    message, text ("Common_Action_OK"));
        }

    if (soundNoticeMessage.isNotEmpty())
        juce::MessageManager::callAsync ([title = soundNoticeTitle, message = soundNoticeMessage] {
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, title, message, text ("Common_Action_OK"));
        });

    // A CD image on the command line ("Plektra disc.cue") opens the CD importer on it once the
    // main window is up.
    if (const auto image = CPKCommandLineHandOver::cdImageIn (commandLine, juce::File::getCurrentWorkingDirectory());
        image != juce::File())
        juce::MessageManager::callAsync ([image] { openCdImportWindow (image); });

    writeStartupLog (marker::softwareUpdate, true);
    // The update program's start (a fork and exec, then its own start beside ours) waits until the
    // main window has been drawn, so that it does not hold up the first picture.
    if (auto* window = CPKMainWindow::getCurrent())
        window->whenDrawn ([] { launchSoftwareUpdate (false); });
    else
        launchSoftwareUpdate (false);

    writeStartupLog (marker::complete, true);
}
