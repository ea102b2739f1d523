#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <atomic>
#include <functional>
#include <string>

// The tray launcher's parts: the auto-start rule over the main program's preferences, and the
// watch for the real interface (the virtual one the daemon serves without hardware never counts
// as plugged in).
namespace plektra::tools::pkexec
{
// "AutoStart" of Start/Settings in the preferences file (names matched ignoring case, the root
// element whatever its name). A missing or broken file, element or attribute counts as on; a value
// is on when it begins, after leading blanks, with 1, t, T, y or Y.
bool isAutoStartEnabled (const juce::File& preferences);
bool autoStartValueIsOn (const juce::String& value);

// The keys of the tray's own texts in the string tables. The tray keeps them apart from the main
// program's Quit and Close, whose translations it does not share: its menu and About box read in
// English in German and French too.
namespace textKeys
{
inline constexpr const char* about = "Common_TrayLauncher_About";
inline constexpr const char* quit = "Common_TrayLauncher_Quit";
inline constexpr const char* close = "Common_TrayLauncher_Close";
inline constexpr const char* confirmQuit = "Common_TrayLauncher_ConfirmQuit";
inline constexpr const char* yes = "Common_ButtonYes";
inline constexpr const char* no = "Common_ButtonNo";
} // namespace textKeys

// The main program's preferences file.
juce::File preferencesFile();

// Whether a process named exactly `name` runs (the name the system gives it, as in /proc/N/comm).
bool isProgramRunning (const juce::String& name);

// The device watcher: the system's USB devices for the interface, present at start, arrivals and
// removals. Its thread starts with it and ends with it.
class CPKExecDevice : public juce::ChangeBroadcaster, public juce::Thread
{
public:
    CPKExecDevice();
    ~CPKExecDevice() override;

    // [any] Whether the interface is plugged in, as the system last told.
    bool isConnected() const noexcept { return connected.load(); }
    // [any] Asks the system afresh.
    static bool isInterfacePresent();

private:
    void run() override;
    std::atomic<bool> connected { false };
    int wakeFd = -1;
};
} // namespace plektra::tools::pkexec
