/*
 * Plugs the shell's hook tables into the application object, the importers and the alert
 * functions, so that panes and menu commands reach them without knowing the application.
 * wireGuiHooks fills the GUI and command tables and lets the other wiring functions add their own
 * entries; unwireGuiHooks empties the tables again. Several callbacks hold a plain reference to
 * the application object, so they must be removed before that object goes. Files dropped on the
 * library take one of two ways: ordinary import or the CD importer window.
 */
#include "app/CPKApp.h"
#include "app/CPKAppPrefsWiring.h"
#include "app/CPKAppPedalCdWiring.h"

#include "common/gui/CPKAlerts.h"
#include "common/gui/CPKCommandManager.h"
#include "common/gui/CPKDialogService.h"
#include "common/gui/CPKGuiManager.h"
#include "common/gui/CPKLibrarySaveAlert.h"
#include "common/import/CPKHardwareProgramImporter.h"
#include "common/import/CPKImportAlerts.h"
#include "common/import/CPKItunesLibraryImporter.h"
#include "common/import/CPKPathListImporter.h"
#include "common/panes/library/CPKLibraryImports.h"
#include "common/panes/library/CPKLibraryListViewBase.h"
#include "common/panes/shell/CPKShellPanes.h"
#include "common/widgets/CPKModalBasePane.h"
#include "marlow_juce/common/CMBXApplicationFolders.h"
#include "marlow_juce/common/CMBXResource.h"

// Declared here by hand, so a change to the parameter list of either definition shows up when
// linking, not when compiling this file.
void wireItemInfoHooks (bool wire);
void wireSoftwareUpdateHook();

// The shell's questions that only the application object answers: whether its main window exists,
// quitting, and the preferences window.
void wireGuiHooks (CPKApp& app)
{
    CPKGuiManager::hooks().hasMainWindow = [&app] { return app.hasMainWindow(); };
    installFloatingWindowPanes (CPKGuiManager::hooks());
    // A reference to the shared table, not a copy: wirePrefsHooks and wirePedalAndCdHooks below
    // add further entries to the same one.
    auto& commands = CPKCommandManager::hooks();
    commands.quit = [&app] { app.systemRequestedQuit(); };
    commands.isPreferencesWindowOpen = [&app] { return app.isPreferencesWindowOpen(); };
    commands.showPreferencesWindow = [&app] { app.showPreferencesWindow(); };
    commands.closePreferencesWindow = [&app] { app.closePreferencesWindow(); };
    commands.command9092 = [&app] { app.handleCommand9092(); };
    commands.listViewCommand = [] (int commandId) { CPKLibraryListViewBase::performListViewCommand (commandId); };
    wireSoftwareUpdateHook();
    wireItemInfoHooks (true);
    wirePrefsHooks (app);
    wirePedalAndCdHooks (app);
    wireDebugWindowHooks (&app);
    CPKImportAlerts::get().incompatibleProgram = [] { showIncompatibleProgramAlert(); };
    CPKImportAlerts::get().filesNotTaken = [] (const juce::String& title, const juce::String& message) {
        auto* strings = CMBXResource::instance();
        CPKDialogService::get().showMessage (juce::MessageBoxIconType::WarningIcon, title, message,
                                             strings != nullptr ? strings->getString ("Common_Action_OK") : juce::String ("OK"));
    };
    // The teller is set on the manager object itself, so the library manager has to exist before
    // this function runs.
    if (auto* library = CPKLibraryManager::instance())
        library->setSaveFailureTeller (tellLibraryNotSaved);

    // Files dropped on the library tree or a library view.
    // A CD image among them opens the CD importer window on it; the rest is imported as files.
    CPKLibraryImports::hook() = [] (const juce::StringArray& paths, CPKLibData* target) {
        // Three dropped paths, a song and two existing CD images, give one entry in `files` and
        // the first image in `image`; the second image is passed over. An image path that names no
        // existing file goes to the importer with the rest.
        juce::StringArray files;
        juce::File image;
        for (const auto& path : paths)
        {
            const juce::File f (path);
            if (! isCdImageFile (f) || ! f.existsAsFile())
                files.add (path);
            else if (image == juce::File())
                image = f; // one window, so the first image
        }
        if (! files.isEmpty())
        {
            CPKPathListImporter importer (files, target);
            importer.runImport();
        }
        // Comes after the file import has returned. openCdImportWindow does nothing with the image
        // while the commands are switched off.
        if (image != juce::File())
            openCdImportWindow (image);
    };

    // The importers run their jobs under their own progress window and select what they added.
    commands.addFileToLibrary = [] (const juce::File& file, CPKLibData* target) {
        CPKPathListImporter importer (juce::StringArray (file.getFullPathName()), target);
        importer.runImport();
    };
    commands.importItunes = [] { CPKItunesLibraryImporter::runMenuImport (CPKItunesLibraryImporter::getDefaultExportFile()); };
    commands.importSundialFile = [] (const juce::File& file) {
        // Success is silent here; an unreadable file gets an alert titled with its name.
        const auto result = importHardwareProgramFile (file);
        if (! result.readable)
            CPKDialogService::get().showMessage (juce::MessageBoxIconType::WarningIcon, file.getFileName(), result.error, "OK");
    };
}

void unwireGuiHooks()
{
    CPKGuiManager::hooks() = {};
    CPKModalNativeWindow::suspendFloatingWindows = {};
    CPKModalNativeWindow::resumeFloatingWindows = {};
    CPKModalNativeWindow::forwardKey = {};
    // Also drops the login, audio settings and CD import commands, which other wiring functions
    // put in this table.
    CPKCommandManager::hooks() = {};
    CPKLibraryImports::hook() = {};
    CPKImportAlerts::get() = {};
    if (auto* library = CPKLibraryManager::instance())
        library->setSaveFailureTeller ({});
    forgetUnshownLibrarySaveAlerts();
    // Passing false gives the Sieve panes back their own save-as.
    wireItemInfoHooks (false);
    unwirePrefsHooks();
    wireDebugWindowHooks (nullptr);
}
