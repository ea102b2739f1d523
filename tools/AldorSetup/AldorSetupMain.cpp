// AldorSetup: installs the applications an INI file beside it names, one after the other, and
// takes an interrupted run up again at the next log-in ("/Reboot").
#include "platform/Folders.h"
#include "platform/KeyStore.h"
#include "platform/Processes.h"
#include "platform/SingleInstance.h"
#include "tools/AldorSetup/SetupTexts.h"
#include "common/widgets/CPKXEventReader.h"
#include "tools/AldorSetup/SetupWindow.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace plektra::tools::aldorsetup;
using plektra::platform::KeyStore;
namespace processes = plektra::platform::processes;

namespace
{
std::vector<std::string> programArguments;

fs::path ownPath()
{
    std::error_code ec;
    auto self = fs::read_symlink ("/proc/self/exe", ec);
    return ec ? fs::path() : self;
}

// The INI the start names, or the program's own name with ".INI" (".ini" where only that exists).
fs::path iniPathOf (const SetupInfo& info)
{
    if (! info.iniPath.empty())
    {
        fs::path p (resolvePath (info.iniPath, info.setupFolder));
        return p.is_absolute() ? p : fs::absolute (p);
    }
    auto name = info.ownPath.filename().string();
    if (const auto dot = name.rfind ('.'); dot != std::string::npos)
        name.erase (dot);
    const auto upper = info.setupFolder / (name + ".INI");
    const auto lower = info.setupFolder / (name + ".ini");
    return fs::exists (upper) || ! fs::exists (lower) ? upper : lower;
}

// The rights the installers need can be had: as root, or through pkexec or sudo.
bool mayInstall()
{
    if (::geteuid() == 0)
        return true;
    const juce::StringArray path = juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {});
    for (const char* tool : { "pkexec", "sudo" })
        for (const auto& dir : path)
            if (dir.startsWith ("/") && ::access (juce::File (dir).getChildFile (tool).getFullPathName().toRawUTF8(), X_OK) == 0)
                return true;
    return false;
}

void tellAndWait (const SetupInfo& info, Text id)
{
    juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::WarningIcon, juce::String::fromUTF8 (info.caption.c_str()),
                                       text (id, info.language).replace ("%d", juce::String (maximumItems)), "OK");
}

class AldorSetupApp : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "AldorSetup"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        // The messages in the window's own light colours, not the toolkit's dark default.
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
        auto& userKeys = KeyStore::forHive (KeyStore::Hive::currentUser);
        state = std::make_unique<ResumeState> (userKeys, ResumeState::defaultAutostartFolder());
        const bool rebootStart = programArguments.size() == 1 && juce::String (programArguments[0]).trim().equalsIgnoreCase ("/Reboot");
        // The run-once entry has done its work once this start is under way.
        if (rebootStart)
            state->removeRunOnce();

        info.language = userLanguage();
        info.family = 1; // this platform answers as the newest family the setups know
        parseCommandLine (programArguments, info, rebootStart ? state->loadCurStatus() : std::nullopt);
        look.japanese = servedLanguage (info.language) == japanese;
        info.ownPath = ownPath();
        info.setupFolder = info.ownPath.parent_path();

        if (info.iniPath.empty())
        {
            single = std::make_unique<plektra::platform::SingleInstance> (plektra::platform::defaultInstanceSocketPath ("aldorsetup"));
            if (single->handOverOrListen ("AldorSetup", [this] (const std::string&) {
                    juce::MessageManager::callAsync ([this] {
                        if (window != nullptr)
                        {
                            if (window->isMinimised())
                                window->setMinimised (false);
                            window->toFront (true);
                        }
                    });
                }))
            {
                quit();
                return;
            }
        }

        auto ini = IniFile::load (iniPathOf (info)).value_or (IniFile());
        const auto problem = loadSetupInfo (ini, info, info.resume ? state->resumeValues() : ResumeValues());
        if (problem != LoadProblem::none)
        {
            if (problem == LoadProblem::noTarget)
                tellAndWait (info, Text::targetNotFound);
            else if (problem == LoadProblem::noPackage)
                tellAndWait (info, Text::noPackage);
            else if (problem == LoadProblem::rebootInformation)
            {
                tellAndWait (info, Text::rebootInformation);
                // State that no longer fits the setup would only bring this message back.
                state->deleteReg();
            }
            tellAndWait (info, Text::someFilesMissing);
            setApplicationReturnValue (1);
            quit();
            return;
        }
        if (info.itemsCut)
            tellAndWait (info, Text::tooManyItems);
        if (info.family == 1 && info.adminRequired && ! mayInstall())
        {
            tellAndWait (info, Text::adminRequired);
            setApplicationReturnValue (1);
            quit();
            return;
        }

        SetupPane::Environment env;
        env.userKeys = &userKeys;
        env.machineKeys = &KeyStore::forHive (KeyStore::Hive::localMachine);
        env.state = state.get();
        env.rights = currentRights();
        env.message = [this] (const juce::String& message, SetupPane::Icon icon, std::function<void()> then) {
            juce::AlertWindow::showMessageBoxAsync (icon == SetupPane::Icon::error ? juce::MessageBoxIconType::WarningIcon : juce::MessageBoxIconType::InfoIcon,
                                                    juce::String::fromUTF8 (info.caption.c_str()), message, "OK", window.get(),
                                                    juce::ModalCallbackFunction::create ([then] (int) {
                                                        if (then)
                                                            then();
                                                    }));
        };
        env.start = startWatched;
        env.open = [] (const std::string& target) {
            const juce::String t (target);
            if (t.startsWithIgnoreCase ("http://") || t.startsWithIgnoreCase ("https://"))
                return processes::openUrl (t);
            const juce::File f (t);
            if (f.isDirectory())
                return processes::openFolder (f);
            // A full path, so xdg-open never takes it for an option.
            return f.existsAsFile() && processes::start ("xdg-open", { f.getFullPathName().toStdString() }, processes::Wait::no).started;
        };
        env.close = [] (bool) { juce::JUCEApplication::quit(); };

        window = CreateSetupDialog (info, std::move (env));
        window->setVisible (true);
        window->pane->begin();
    }

    void shutdown() override
    {
        if (window != nullptr)
            window->pane->windowDestroyed();
        window.reset();
        single.reset();
        state.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    void anotherInstanceStarted (const juce::String&) override {}

private:
    SetupLook look;
    // X events read along with the toolkit's own replies are handled at once (CPKXEventReader.h).
    CPKXEventReader xEvents;
    SetupInfo info;
    std::unique_ptr<ResumeState> state;
    std::unique_ptr<plektra::platform::SingleInstance> single;
    std::unique_ptr<SetupWindow> window;
};

juce::JUCEApplicationBase* createApp()
{
    return new AldorSetupApp();
}
} // namespace

int main (int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        programArguments.emplace_back (argv[i]);
    juce::JUCEApplicationBase::createInstance = &createApp;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
