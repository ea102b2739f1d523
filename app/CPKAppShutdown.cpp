#include "app/CPKApp.h"

#include "app/CPKAppMarkers.h"
#include "app/CPKCommandLineHandOver.h"
#include "common/app/CPKCpuSelector.h"
#include "common/app/CPKKeyEventHandler.h"
#include "common/app/CPKPreferences.h"
#include "common/panes/library/CPKLibraryTreeView.h"
#include "common/panes/prefs/CPKPreferencesWindow.h"
#include "common/panes/sieve/CPKSieveEditModeManager.h"
#include "common/app/CPKTaskManager.h"
#include "common/player/SettingsUpdateChecker.h"
#include "common/audio/CPKAudioDeviceManager.h"
#include "common/audio/CPKAudioProcessor.h"
#include "common/debug/CPKDebugWindow.h"
#include "common/engine/CPKEffectManager.h"
#include "common/engine/CPKTunerManager.h"
#include "common/gui/CPKCommandManager.h"
#include "common/gui/CPKGuiManager.h"
#include "common/panes/shell/CPKMainWindow.h"
#include "common/gui/CPKSplashScreen.h"
#include "common/import/CPKAutoloadManager.h"
#include "common/import/CPKSnapshotManager.h"
#include "common/library/CPKLibraryManager.h"
#include "common/online/CPKAccountValidator.h"
#include "common/online/CPKSearchManager.h"
#include "app/CPKAppPlayerWiring.h"
#include "common/player/CPKAudioPlayerManager.h"
#include "common/player/CPKAuditionManager.h"
#include "common/widgets/CPKFade.h"
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKImageManager.h"
#include "marlow_juce/common/CMBXLog.h"
#include "marlow_juce/common/CMBXResource.h"
#include "marlow_juce/common/CPKGuidManager.h"

namespace marker = plektra::startup;
namespace shutdownstep = plektra::shutdownstep;

bool saveLibraryAndPlayerState (CPKApp&, const juce::File& libraryFile)
{
    if (auto* player = CPKAudioPlayerManager::instance())
    {
        player->saveCurrentSongToItem();
    }
    auto* library = CPKLibraryManager::instance();
    return library != nullptr && library->saveToFile (libraryFile);
}

bool saveAutosaveState (CPKApp& app)
{
    const bool copyWritten = saveLibraryAndPlayerState (app, CPKLibraryManager::getAutosaveFilePath());
    // The edited programs live in the settings' Autoload section, which the next start applies to
    // the programs it finds in the library it loads: after a crash, the copy just written.
    if (auto* autoload = CPKAutoloadManager::instance())
        autoload->saveState (true);
    if (auto* prefs = CPKPreferences::instance())
        prefs->save();
    return copyWritten;
}

void saveWindowState (CPKApp& app)
{
    if (auto* prefsWindow = dynamic_cast<CPKPreferencesWindow*> (app.getPreferencesWindow()))
        prefsWindow->saveState();
    if (auto* main = dynamic_cast<CPKMainWindow*> (app.getMainWindow()))
    {
        main->saveWindowBounds();
        // The library tree keeps its open folders for the next start.
        std::function<void (juce::Component&)> saveTrees = [&saveTrees] (juce::Component& c) {
            if (auto* tree = dynamic_cast<CPKLibraryTreeView*> (&c))
                tree->saveState();
            for (auto* child : c.getChildren())
                saveTrees (*child);
        };
        saveTrees (*main);
    }
}

void saveEffectSettings()
{
    // Saved here rather than left to the engine's destructor: that runs after "Preferences.xml"
    // has been written, and a settings file written then could miss them if the later write of
    // the released store fails.
    auto* engine = CPKEffectManager::instance();
    if (engine == nullptr)
        return;
    engine->saveTunerSettings();
    engine->savePickupSelectorSettings();
    engine->saveMetronomeSettings();
    engine->saveSieveBypassSetting();
    engine->saveVocalEchoSettings();
    engine->saveLoudnessSettings();
    engine->saveMixerSettings();
    engine->saveCountInSettings();
}

void saveApplicationState (CPKApp& app)
{
    app.noteShutdownStep (shutdownstep::autoload);
    if (auto* autoload = CPKAutoloadManager::instance())
        autoload->saveState();

    app.noteShutdownStep (shutdownstep::windowState);
    saveWindowState (app);

    app.noteShutdownStep (shutdownstep::viewSettings);
    if (auto* gui = CPKGuiManager::instance())
        gui->saveViewSettings();
    if (auto* sieveModes = CPKSieveEditModeManager::instance())
        sieveModes->saveEditMode();
    if (auto* library = CPKLibraryManager::instance())
        library->saveSelectedLibrarySetting();
    if (auto* snapshots = CPKSnapshotManager::instance())
        snapshots->saveState();

    app.noteShutdownStep (shutdownstep::deviceAndPlayer);
    if (auto* device = CPKAudioDeviceManager::instance())
    {
        device->saveBufferSizeSetting();
        device->saveCalibrationSettings();
    }
    if (auto* player = CPKAudioPlayerManager::instance())
        player->saveSettings();
    if (auto* audition = CPKAuditionManager::instance())
        audition->saveSettings();

    app.noteShutdownStep (shutdownstep::effectSettings);
    saveEffectSettings();
}

bool deleteLibraryAutosaveFile() { return CPKLibraryManager::getAutosaveFilePath().deleteFile(); }

void CPKApp::shutdown()
{
    // JUCE calls shutdown also when a second start ends before initialise, and after a start the
    // driver check ended: there is nothing to save then.
    stopTimer();
    CPKCommandLineHandOver::program().close();
    if (! initialised || endedByDriverCheck)
        return;

    writeStartupLog (marker::shutdownBegin, true);
    applicationQuitting.store (true);
    settingsUpdateChecker.reset();
    splash.reset();
    fileTakeAtQuit();

    // A start that failed part way has not created every manager: each step checks.
    noteShutdownStep (shutdownstep::library);
    const bool libraryWritten = CPKLibraryManager::instance() != nullptr
                                && saveLibraryAndPlayerState (*this, CPKLibraryManager::instance()->getLibraryFilePath (false));
    saveApplicationState (*this);
    // Its place, size and tab reach the store as it goes.
    CPKDebugWindow::destroyShared();
    noteShutdownStep (shutdownstep::preferencesFile);
    bool settingsWritten = false;
    if (auto* prefs = CPKPreferences::instance())
    {
        settingsWritten = prefs->save();
        // What is written here is the last word: nothing laid out or released later is stored.
        prefs->closeAfterShutdownSave();
    }

    // The auto-save copy is the only copy of this run's changes until the library file holds them.
    noteShutdownStep (shutdownstep::autosaveCopy);
    if (libraryWritten)
        deleteLibraryAutosaveFile();

    CPKAutoloadManager::releaseInstance();

    noteShutdownStep (shutdownstep::playbackStopped);

    // Every thread that calls listeners ends before the windows go, so no pane is called from
    // another thread while it is being deleted. The engine's recording thread goes first: it may
    // start the player.
    if (auto* engine = CPKEffectManager::instance())
        engine->stopRecordingThread();
    unwirePlayerManager();
    if (auto* player = CPKAudioPlayerManager::instance())
    {
        player->stopThread (-1);
        player->stop();
        player->unloadSong();
        // The marker programs its effect changer holds ready are the library's items: they go back
        // while the library is there, which is released before the player.
        player->setDataProvider (nullptr);
    }
    if (auto* processor = CPKAudioProcessor::instance())
        processor->setOutputSilenced (true);
    // The stream ends here: once this returns no block runs, so nothing released below can be in
    // use by the audio thread.
    if (auto* deviceManager = CPKAudioDeviceManager::instance())
        deviceManager->stopDevice();
    if (auto* audition = CPKAuditionManager::instance())
        audition->stopAudition();

    noteShutdownStep (shutdownstep::windows);
    // A floating window closed just before the quit is still fading out as a picture in a window
    // of its own.
    CPKFade::endAll();
    closePreferencesWindow();
    deleteTooltipWindow();
    deleteMainWindow();

    noteShutdownStep (shutdownstep::singletons);
    // The song-open note names a song while it opens or plays its first blocks, and the player's
    // decoder reads the song until the player is released: the note is held past that.
    const auto songOpenNote = CPKAudioPlayerManager::instance() != nullptr ? CPKAudioPlayerManager::instance()->getSongOpenNote()
                                                                         : nullptr;
    releaseSingletons();
    unwireGuiHooks();
    // The program has ended normally: no song ended it, whatever the note still names. When the
    // settings file could not be written, the one on disk may still name the song the note names
    // (the one this start left out), and the next start must leave it out again.
    if (songOpenNote != nullptr && settingsWritten)
        songOpenNote->remove();

    writeStartupLog (marker::shutdownEnd, true);
    CMBXLog::releaseInstance();
}

void CPKApp::releaseSingletons()
{
    // The device goes before everything its callback uses; the store, the identifiers, the
    // resources and the key handler after every other manager.
    CPKSearchManager::releaseInstance();
    // Its worker reads the preferences and the account while a check runs: it ends before they go.
    CPKAccountValidator::releaseInstance();
    CPKCommandManager::releaseInstance();
    CPKGuiManager::releaseInstance();
    CPKImageManager::releaseInstance();
    CPKLibraryManager::releaseInstance();
    CPKSnapshotManager::releaseInstance();
    CPKFontManager::releaseInstance();
    CPKTunerManager::releaseInstance();
    CPKAudioDeviceManager::releaseInstance();
    CPKAudioPlayerManager::releaseInstance();
    CPKAuditionManager::releaseInstance();
    CPKEffectManager::releaseInstance();
    CPKAudioProcessor::releaseInstance();
    CPKTaskManager::releaseInstance();
    CPKPreferences::releaseInstance();
    CPKGuidManager::releaseInstance();
    CMBXResource::releaseInstance();
    CPKKeyEventHandler::releaseInstance();
    // The processor selector holds nothing that outlives the process, but is released too so that
    // every reference start-up took is given back.
    CPKCpuSelector::releaseInstance();
}
