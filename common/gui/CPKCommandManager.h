#pragma once

#include "marlow_juce/common/CMBXListenerOwner.h"
#include "marlow_juce/common/CMBXSingleton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class CPKCommandManager;
class CPKLibData;

class CPKCommandManagerListener
{
public:
    virtual ~CPKCommandManagerListener() = default;
    virtual void selectNextMarker (CPKCommandManager*) {}
    virtual void selectPreviousMarker (CPKCommandManager*) {}
};

// The program's one command table, built from the MenuBar resource: every menu item and shortcut
// is an integer command. It is the main window's menu-bar model, answers the command targets'
// questions and carries the commands out (message thread; postCommandMessage from any thread).
class CPKCommandManager : public CMBXSingleton<CPKCommandManager>,
                          public CMBXListenerOwner<CPKCommandManagerListener>,
                          public juce::MenuBarModel,
                          public juce::MessageListener
{
public:
    CPKCommandManager();
    ~CPKCommandManager() override;

    CMBXCriticalSection& getLock() override { return getClassLock(); }
    // The command listeners (the menu-bar model has listeners of its own).
    using CMBXListenerOwner<CPKCommandManagerListener>::addListener;
    using CMBXListenerOwner<CPKCommandManagerListener>::removeListener;

    juce::ApplicationCommandManager& getApplicationCommandManager() noexcept { return commandManager; }
    juce::XmlElement* getMenu() const noexcept { return menu.get(); }

    // ---- the command targets' three questions
    void getCommandInfo (juce::XmlElement* element, int commandId, juce::ApplicationCommandInfo& info);
    void collectCommandIds (juce::XmlElement* element, juce::Array<int>& ids);
    bool performCommand (int commandId, bool isKeyDown);

    // ---- command states
    void setCommandEnabled (int commandId, bool enabled);
    bool isCommandEnabled (int commandId);
    bool isCommandTicked (int commandId);
    void enableSongNavigation();
    // The menus and bound buttons ask for the states again.
    void commandStatusChanged() { commandManager.commandStatusChanged(); }
    // The text key attribute that names the command in the current state.
    juce::String getTextKeyAttribute (int commandId);

    // [any thread] The command runs later on the message thread.
    void postCommandMessage (int commandId);
    void handleMessage (const juce::Message& message) override;

    // ---- menu bar
    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int, int) override {}

    void closeCdImportWindow();

    // Off while a long-running window (CD import, pedal calibration) is shown: every command is
    // inactive, greyed in the menus and ignored as a shortcut.
    bool commandsEnabled = true;

    // ---- handlers
    void play();
    void newPlaylist();
    void newFolder();
    void goToNextMarker();
    void goToPreviousMarker (bool isKeyDown);
    void showCurrentSong();
    void showCurrentProgram (bool sieve);
    void openUrlText (const juce::String& textKey);
    void openPdfManual (const juce::String& fileName, const juce::String& alertTitle, const juce::String& alertMessage);
    void overwriteEasyEditPreset (int instPart, int pan);
    void addToLibrary();
    void importItunesLibrary();
    void importSundialPrograms();
    void loadGuitarProgramFile() { loadProgramFile (false); }
    void saveGuitarProgramFile() { saveProgramFile (false); }
    void loadSieveProgramFile() { loadProgramFile (true); }
    void saveSieveProgramFile() { saveProgramFile (true); }

    // The easy-edit preset file the Sieve mode picks: 0 Reduction, any other value Extraction.
    static juce::String easyEditPresetFileName (int sieveMode);

    // Where the commands reach work that is not part of this layer: the application, the list views,
    // the importers and windows that arrive with their own work. Each is optional; an empty hook
    // makes its command do nothing (quit falls back to the toolkit's request).
    struct Hooks
    {
        std::function<void()> quit;
        std::function<void (int commandId)> listViewCommand;        // 101 new list from selection, 111 item info
        std::function<void()> importCd;
        std::function<bool()> isPreferencesWindowOpen;
        std::function<void()> showPreferencesWindow, closePreferencesWindow;
        std::function<void()> showLoginWindow;
        std::function<void()> showAudioSettings;
        std::function<void()> softwareUpdate;
        std::function<void()> importItunes;
        std::function<void (const juce::File&)> importSundialFile;
        std::function<void (const juce::File&, CPKLibData* target)> addFileToLibrary;
        std::function<bool (int& instPart, int& pan)> currentEasyEditPreset;
        std::function<void()> command9092;
    };
    static Hooks& hooks();

private:
    void loadProgramFile (bool sieve);
    void saveProgramFile (bool sieve);
    CPKLibData* applyTargetLibraryRule (const juce::String& type, bool keepMasterAsTarget);
    juce::File chooseFile (const char* folderKey, const juce::String& patterns, bool save, const char* menuKey);
    static void storeFolder (const char* folderKey, const juce::File& folder);
    juce::String text (const juce::String& key) const;
    juce::String localizedAttribute (const juce::XmlElement& e, const juce::String& keyAttribute) const;
    void addMenuItems (juce::PopupMenu& menu, const juce::XmlElement& parent);
    int getFlags (int commandId);

    juce::ApplicationCommandManager commandManager;
    std::unique_ptr<juce::XmlElement> menu;
    std::unique_ptr<juce::Component> cdImportPane, cdImportWindow;
};
