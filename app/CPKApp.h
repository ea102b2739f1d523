#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SettingsUpdateChecker;
class CPKSplashScreen;

// The application object: owner of the top-level windows and of the settings auto-save, and the
// one holder of a reference on each application-wide singleton between start-up and shutdown.
class CPKApp : public juce::JUCEApplication, private juce::Timer
{
public:
    CPKApp();
    ~CPKApp() override;

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    // The exit status of a start whose DISPLAY names no X server that answers.
    static constexpr int cannotOpenDisplayStatus = 4;

    juce::Component* getMainWindow() const { return mainWindow.get(); }
    bool hasMainWindow() const { return mainWindow != nullptr; }
    juce::Component* getMainPane() const;
    void createMainWindow();
    void deleteMainWindow();

    juce::Component* getTooltipWindow() const { return tooltipWindow.get(); }
    bool hasTooltipWindow() const { return tooltipWindow != nullptr; }
    void showTooltipWindow();
    void deleteTooltipWindow();

    bool isPreferencesWindowOpen() const { return preferencesWindow != nullptr; }
    juce::Component* getPreferencesWindow() const { return preferencesWindow.get(); }
    juce::Component* getPreferencesPane() const;
    void showPreferencesWindow();
    void closePreferencesWindow();

    // The developer debug window: the command shows it, its close button hides it (app/CPKAppDebugWiring.cpp).
    void handleCommand9092();
    void setDebugWindowShown (bool shown);

    // Appends a line to "Startup.log" (creating the log on first use).
    void writeStartupLog (const juce::String& text, bool appendLineEnd);

    // The shutdown steps in the order they ran (names from plektra::shutdownstep); empty until
    // shutdown runs. Kept so that a shutdown that stopped part way shows how far it came.
    const juce::StringArray& getShutdownSteps() const { return shutdownSteps; }
    void noteShutdownStep (const char* name) { shutdownSteps.add (name); }

    static CPKApp* get() { return dynamic_cast<CPKApp*> (juce::JUCEApplicationBase::getInstance()); }

private:
    void timerCallback() override;

    // Start-up steps, in order.
    void startupCoreServices();
    bool startupDriverCheck();
    void startupManagers();
    void startupDeviceDaemon();
    void startupWiring();
    void startupWindows();
    void startupFinish();
    void showSplashMessage (const char* marker, const char* textKey);
    void endAfterFailedDriverCheck();

    // Shutdown steps.
    void releaseSingletons();

    std::unique_ptr<juce::DocumentWindow> mainWindow;
    std::unique_ptr<juce::Component> preferencesWindow;
    std::unique_ptr<juce::Component> tooltipWindow;
    std::unique_ptr<SettingsUpdateChecker> settingsUpdateChecker;
    std::unique_ptr<CPKSplashScreen> splash;
    int libraryLoadResult = 0;
    bool initialised = false;
    bool endedByDriverCheck = false;
    // The quit's check of the library has run and the message loop is told to end.
    bool quitAsked = false;
    juce::StringArray shutdownSteps;
    juce::String commandLine;
    // The notice of a running daemon that keeps another sound system than the one asked for, shown
    // once the main window is up; empty when there is none.
    juce::String soundNoticeTitle, soundNoticeMessage;

    friend bool saveLibraryAndPlayerState (CPKApp& app, const juce::File& libraryFile);
    friend void saveApplicationState (CPKApp& app);
};

// Connects the GUI and command managers to the application object, and undoes it at shutdown.
void wireGuiHooks (CPKApp& app);
void unwireGuiHooks();
void wireDebugWindowHooks (CPKApp* app);

// The named steps of shutdown, in their order.
namespace plektra::shutdownstep
{
inline constexpr const char* library = "library";
inline constexpr const char* autoload = "autoload";
inline constexpr const char* windowState = "window state";
inline constexpr const char* viewSettings = "view settings";
inline constexpr const char* deviceAndPlayer = "device and player settings";
inline constexpr const char* effectSettings = "effect settings";
inline constexpr const char* preferencesFile = "preferences file";
inline constexpr const char* autosaveCopy = "auto-save copy";
inline constexpr const char* playbackStopped = "playback stopped";
inline constexpr const char* windows = "windows";
inline constexpr const char* singletons = "singletons";
} // namespace plektra::shutdownstep

// The settings-saving list of shutdown: autoload choices, window state, GUI layout, selected
// library, snapshots, device, player, audition and effect settings.
void saveApplicationState (CPKApp& app);
// The main window's place and size (and the preferences window's state once it keeps one).
void saveWindowState (CPKApp& app);
// The effect engine's settings sections, into the preferences store.
void saveEffectSettings();
// Stores the player state into the current song, then writes the library to `libraryFile`; true
// when the library file was written.
bool saveLibraryAndPlayerState (CPKApp& app, const juce::File& libraryFile);
// One auto-save tick: the library with the player state into the auto-save copy, then the current
// programs' edited state into the settings file, so that a start after a crash has both; true when
// the copy was written.
bool saveAutosaveState (CPKApp& app);
// Removes the auto-save copy of the library.
bool deleteLibraryAutosaveFile();
