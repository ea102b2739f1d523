#pragma once

#include "tools/AldorSetup/SetupConfig.h"
#include "tools/AldorSetup/SetupLayout.h"
#include "tools/AldorSetup/SetupState.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <atomic>
#include <functional>
#include <memory>

namespace plektra::tools::aldorsetup
{
// A program the run started: it is watched, never waited for on the message thread.
struct StartedProgram
{
    std::atomic<bool> ended { false };
    std::atomic<int> exitCode { 0 };
    std::atomic<int> signal { 0 };
};

// What a package's installer runs as: a program and its arguments (never a shell line).
struct Command
{
    std::string program;
    std::vector<std::string> arguments;
    juce::File workingFolder;
};

// The command for an item's installer: a Debian package goes to apt-get, with the system's rights
// through pkexec (or sudo when no polkit agent answers, none needed as root); anything else runs as
// named with its option split into arguments.
struct Rights
{
    bool root = false;
    bool polkitAgent = false;
};
Command installerCommand (const PackageItem& item, const Rights& rights);
// Starts a command through the process layer, watched on its reaping thread; nullptr when it could
// not be started.
std::shared_ptr<StartedProgram> startWatched (const Command& command);
Rights currentRights();
bool isDebianPackage (const std::string& path);

// The setup's light look, in the faces its language needs (the toolkit finds no CJK face by name).
class SetupLook : public juce::LookAndFeel_V4
{
public:
    SetupLook();
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;
    bool japanese = false;
};

class SetupPane : public juce::Component, private juce::ListBoxModel
{
public:
    enum class Icon
    {
        information,
        error
    };

    struct Environment
    {
        platform::KeyStore* userKeys = nullptr;
        platform::KeyStore* machineKeys = nullptr;
        ResumeState* state = nullptr;
        // Shows a message; `then` runs once the user has closed it.
        std::function<void (const juce::String& text, Icon icon, std::function<void()> then)> message;
        // Starts a command; nullptr when it could not be started.
        std::function<std::shared_ptr<StartedProgram> (const Command&)> start;
        // Opens a file or folder with the desktop's default action; false when nothing was opened.
        std::function<bool (const std::string&)> open;
        // The window is to close (buttons, or the end of a Single run: `keepState` then).
        std::function<void (bool keepState)> close;
        Rights rights;
    };

    SetupPane (SetupInfo& info, Environment environment);
    ~SetupPane() override;

    // The start of the run's part: a resumed start takes up the saved position.
    void begin();
    // The window's close button: ignored while a run goes on.
    bool mayClose() const { return ! running; }
    // Called as the window goes: a finished run leaves no resume state behind.
    void windowDestroyed();

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

    // For the window's own checks.
    juce::Component* control (int id);
    juce::TextButton* rowButton (int item);
    juce::ListBox& list() { return listBox; }
    bool isFinished() const { return finished; }
    bool isRunning() const { return running; }
    int failureCount() const { return failures; }
    int defaultButton() const { return defaultId; }
    const juce::Font& titleFontInUse() const { return labelFont; }
    void command (int id);
    int currentTooltipItem() const { return tipItem; }

private:
    // ListBoxModel
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;

    // Places the controls and sizes the pane for the setup's type and its listed items.
    void LayoutSetupWindow();
    // Hides (false) or shows (true) the window that holds the pane, if any.
    void ShowSetupWindow (bool show);
    // Starts a command, the run keeping it to watch; its working folder, when none is given, is the
    // folder of the program's path. False when it could not be started.
    bool StartProgram (Command command);
    void setInstallAllMode (bool on);
    void setDefault (int id);
    void startRun();
    void runStep();
    void watchProgram();
    void endRun();
    void showFinish();
    void markFinished();
    void nextItem();
    // Starts the item at the position; `then` gets whether it started.
    void runItemChecked (std::function<void (bool)> then);
    bool runItem();
    juce::Image iconOf (const PackageItem& item);
    void showTip (int item);
    void hideTip();

    SetupLook look;
    SetupInfo& info;
    Environment env;
    int listedCount = 0;
    std::vector<int> listed; // item indices of the listed items
    juce::TextButton button1, button2, button97, button110;
    juce::Label label102, label103, label105, label106;
    juce::ListBox listBox;
    juce::ToggleButton check199, check98;
    struct Separator : juce::Component
    {
        void paint (juce::Graphics& g) override;
    } separator;
    struct RowControls
    {
        std::unique_ptr<juce::Label> size, name;
        std::unique_ptr<juce::TextButton> button;
    };
    std::vector<RowControls> rows;
    std::map<int, juce::Image> icons;
    juce::Image programIcon;
    juce::Font labelFont;
    int defaultId = 1;

    int position = 0;
    int failures = 0;
    int clickedItem = -1;
    bool finished = false;
    bool running = false;
    std::shared_ptr<StartedProgram> process;
    struct OneShot : juce::Timer
    {
        std::function<void()> fire;
        void timerCallback() override
        {
            stopTimer();
            fire();
        }
    };
    OneShot stepTimer, watchTimer, resumeTimer;
    int tipItem = -1;
    std::unique_ptr<juce::BubbleMessageComponent> tip;
};

// The setup's window: the pane in a window of the setup's caption, centred and kept on top.
class SetupWindow : public juce::DocumentWindow
{
public:
    SetupWindow (const juce::String& caption, std::unique_ptr<SetupPane> content);
    // The close button ends the program unless a run goes on.
    void closeButtonPressed() override;
    // Hiding minimises first, then hides; showing shows, then restores, and brings it to the front.
    void ShowSetupWindow (bool show);

    SetupPane* pane;
};

// The window for `info`, its pane laid out, not yet shown.
std::unique_ptr<SetupWindow> CreateSetupDialog (SetupInfo& info, SetupPane::Environment environment);

// The drawn program icon, at any size.
juce::Image drawProgramIcon (int size);
} // namespace plektra::tools::aldorsetup
