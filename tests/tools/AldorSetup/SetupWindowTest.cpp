// AldorSetup's window and run on a display of the test's own: the layout against the templates'
// places, as drawn, and runs of stand-in installers (scripts that record their calls), through a
// restart and the resume from the key store.
#include "platform/KeyStore.h"
#include "tests/common/gui/OwnXServer.h"
#include "tests/support/IgnoreXErrors.h"
#include "tests/support/TestSupport.h"
#include "tools/AldorSetup/SetupLayout.h"
#include "tools/AldorSetup/SetupTexts.h"
#include "tools/AldorSetup/SetupWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <fstream>
#include <gtest/gtest.h>

namespace
{
using namespace plektra::tools::aldorsetup;
using plektra::platform::KeyStore;
namespace fs = std::filesystem;

// Dialog units of the templates' English font in pixels.
juce::Rectangle<int> du (int x, int y, int w, int h)
{
    auto px = [] (int v, int base, int div) { return (v * base + div / 2) / div; };
    return { px (x, 6, 4), px (y, 13, 8), px (w, 6, 4), px (h, 13, 8) };
}

class SetupWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        x.start();
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        ignoreXErrorsAsTheProgramDoes(); // the setup's window on a display without a window manager
        dir = plektra::test::freshDir ("setup");
        keys = std::make_unique<KeyStore> (juce::File ((dir / "UserRegistry.xml").string()));
        machine = std::make_unique<KeyStore> (juce::File ((dir / "MachineRegistry.xml").string()));
        state = std::make_unique<ResumeState> (*keys, juce::File ((dir / "autostart").string()));
    }
    void TearDown() override
    {
        window.reset();
        pane = nullptr;
        gui.reset();
        x.finish();
    }

    SetupInfo load (const std::string& iniText, std::uint16_t language = english, bool resume = false)
    {
        SetupInfo info;
        info.language = language;
        info.family = 1;
        info.resume = resume;
        info.ownPath = dir / "AldorSetup";
        info.setupFolder = dir;
        const auto problem = loadSetupInfo (IniFile::parse (iniText), info, resume ? state->resumeValues() : ResumeValues());
        EXPECT_EQ (problem, LoadProblem::none);
        return info;
    }

    void open (SetupInfo& info)
    {
        SetupPane::Environment env;
        env.userKeys = keys.get();
        env.machineKeys = machine.get();
        env.state = state.get();
        env.rights = { true, false };
        env.message = [this] (const juce::String& text, SetupPane::Icon, std::function<void()> then) {
            messages.add (text);
            juce::MessageManager::callAsync (then);
        };
        env.start = startWatched;
        env.open = [this] (const std::string& target) {
            opened.push_back (target);
            return true;
        };
        env.close = [this] (bool keep) { closed = keep ? 2 : 1; };
        window = CreateSetupDialog (info, std::move (env));
        pane = window->pane;
        window->setVisible (true);
        // What the run does with the window, as the window shows it: each change of its visibility.
        window->addComponentListener (&watcher);
        pane->begin();
    }

    // Lets the message loop run until `condition` holds.
    bool runUntil (const std::function<bool()>& condition, int seconds = 40)
    {
        const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (seconds * 1000);
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        }
        return true;
    }

    // A stand-in installer: records its call, waits for `release` when given, ends with `status`.
    fs::path installer (const std::string& name, int status, const std::string& release = {})
    {
        const auto path = dir / name;
        std::ofstream out (path);
        out << "#!/bin/sh\necho \"" << name << " $*\" >> '" << (dir / "calls").string() << "'\n";
        if (! release.empty())
            out << "while [ ! -e '" << (dir / release).string() << "' ]; do sleep 0.05; done\n";
        out << "exit " << status << "\n";
        out.close();
        fs::permissions (path, fs::perms::owner_all);
        return path;
    }

    std::vector<std::string> calls()
    {
        std::vector<std::string> lines;
        std::ifstream in (dir / "calls");
        for (std::string line; std::getline (in, line);)
            lines.push_back (line);
        return lines;
    }

    plektra::test::OwnXServer x;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
    fs::path dir;
    std::unique_ptr<KeyStore> keys, machine;
    std::unique_ptr<ResumeState> state;
    std::unique_ptr<SetupWindow> window;
    SetupPane* pane = nullptr;
    juce::StringArray messages;
    std::vector<std::string> opened;
    std::vector<bool> shown;
    struct Watcher : juce::ComponentListener
    {
        explicit Watcher (std::function<void (juce::Component&)> f) : changed (std::move (f)) {}
        std::function<void (juce::Component&)> changed;
        void componentVisibilityChanged (juce::Component& c) override { changed (c); }
    } watcher { [this] (juce::Component& c) { shown.push_back (c.isVisible()); } };
    int closed = 0;
};

const char* const standardIni = R"([MarlowSetup]
Product=Plektra
Browse=Yes
[WINXP]
1=A
2=B
[A]
PackageName=Plektra
PackageSize=52 MB
Installer=/bin/true
Install=Yes
[B]
PackageName=Interface driver
Installer=/bin/true
)";

TEST_F (SetupWindowTest, StandardLayoutAsDrawn)
{
    auto info = load (standardIni);
    open (info);
    EXPECT_EQ (pane->getWidth(), du (0, 0, 285, 0).getWidth());
    EXPECT_EQ (pane->getHeight(), du (0, 0, 0, 178).getHeight());
    const std::vector<std::pair<int, juce::Rectangle<int>>> places { { 1, du (158, 159, 50, 15) }, { 2, du (225, 159, 50, 15) },
                                                                     { 100, du (2, 153, 280, 1) }, { 102, du (40, 11, 245, 18) },
                                                                     { 103, du (40, 30, 235, 16) }, { 104, du (40, 49, 235, 84) },
                                                                     { 110, du (40, 134, 80, 14) } };
    for (const auto& [id, bounds] : places)
    {
        auto* c = pane->control (id);
        ASSERT_NE (c, nullptr) << id;
        EXPECT_EQ (c->getBounds(), bounds) << id;
        EXPECT_TRUE (c->isVisible()) << id;
    }
    EXPECT_FALSE (pane->control (105)->isVisible());
    EXPECT_FALSE (pane->control (199)->isVisible());
    EXPECT_EQ (dynamic_cast<juce::TextButton*> (pane->control (1))->getButtonText(), "Install");
    EXPECT_EQ (pane->defaultButton(), 1); // a row starts on
    EXPECT_TRUE (pane->list().isRowSelected (0));
    EXPECT_FALSE (pane->list().isRowSelected (1));

    // As drawn: the program icon at (6, 15), the separator's dark line at its place, the selected
    // row in the highlight colour behind its 32-pixel row.
    const auto shot = pane->createComponentSnapshot (pane->getLocalBounds(), true, 1.0f);
    const auto face = shot.getPixelAt (3, 3);
    EXPECT_NE (shot.getPixelAt (6 + 24, 15 + 24), face);
    EXPECT_EQ (shot.getPixelAt (6 + 24, 8), face);
    const auto line = du (2, 153, 280, 1);
    EXPECT_EQ (shot.getPixelAt (line.getCentreX(), line.getY()), juce::Colour (0xffa0a0a0));
    const auto list = du (40, 49, 235, 84);
    EXPECT_EQ (shot.getPixelAt (list.getX() + 100, list.getY() + 16).getRed(), 0x00);
    EXPECT_GE (shot.getPixelAt (list.getX() + 100, list.getY() + 32 + 16).getRed(), 0xe0); // the unselected row

    // Clearing the last selection disables Install and makes Cancel the default.
    pane->list().deselectAllRows();
    EXPECT_FALSE (pane->control (1)->isEnabled());
    EXPECT_EQ (pane->defaultButton(), 2);
}

TEST_F (SetupWindowTest, FormsAndLanguagesMoveAsTheTemplatesSay)
{
    // Without Browse: 28 pixels lower, the buttons and the separator 28 up, no Browse button.
    std::string noBrowse = standardIni;
    noBrowse.replace (noBrowse.find ("Browse=Yes"), 10, "Browse=No");
    auto info = load (noBrowse);
    open (info);
    EXPECT_EQ (pane->getHeight(), du (0, 0, 0, 178).getHeight() - 28);
    EXPECT_EQ (pane->control (1)->getBounds(), du (158, 159, 50, 15).translated (0, -28));
    EXPECT_EQ (pane->control (100)->getBounds(), du (2, 153, 280, 1).translated (0, -28));
    EXPECT_EQ (pane->control (104)->getBounds(), du (40, 49, 235, 84));
    EXPECT_FALSE (pane->control (110)->isVisible());
    window.reset();
    pane = nullptr;

    // DISCRETE with three listed items and no install-all: 3 x 38 - 25 = 89 pixels higher, rows at
    // their pixel places, text 103 130 pixels wider without Browse.
    const std::string discrete = R"([MarlowSetup]
Product=Plektra
Type=DISCRETE
[WINXP-G]
1=A
2=B
3=C
[A]
PackageName=Plektra
PackageSize=52 MB
Installer=/bin/true
[B]
PackageName=Driver
Installer=/bin/true
[C]
PackageName=Manual
Option=/nonexistent/manual.pdf
)";
    auto d = load (discrete, german);
    open (d);
    EXPECT_EQ (pane->getHeight(), du (0, 0, 0, 100).getHeight() + 89);
    EXPECT_EQ (pane->control (2)->getBounds(), du (257, 80, 50, 15).translated (0, 89));
    EXPECT_EQ (pane->control (103)->getBounds(), du (40, 39, 200, 10).withWidth (du (0, 0, 200, 0).getWidth() + 130));
    EXPECT_FALSE (pane->control (97)->isVisible());
    EXPECT_FALSE (pane->control (98)->isVisible());
    for (int k = 0; k < 3; ++k)
    {
        auto* b = pane->rowButton (k);
        ASSERT_NE (b, nullptr);
        EXPECT_EQ (b->getBounds(), juce::Rectangle<int> (385, 94 + 38 * k, 74, 25)) << k;
        EXPECT_EQ (b->getComponentID(), juce::String (201 + k));
    }
    EXPECT_EQ (pane->rowButton (0)->getButtonText(), "Installieren");
    EXPECT_EQ (pane->rowButton (2)->getButtonText(), "Execute");
    EXPECT_EQ (dynamic_cast<juce::TextButton*> (pane->control (2))->getButtonText(), "Schließen");
    EXPECT_EQ (dynamic_cast<juce::Label*> (pane->control (103))->getText(), "Klicken Sie auf [Installieren], um die Installation zu starten.");
    const auto shot = pane->createComponentSnapshot (pane->getLocalBounds(), true, 1.0f);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ (shot.getPixelAt (61 + 100, 86 + 38 * k), juce::Colour (0xffa0a0a0)) << "sunken frame top, row " << k;
        EXPECT_EQ (shot.getPixelAt (466, 86 + 38 * k + 20), juce::Colours::white) << "sunken frame right, row " << k;
        EXPECT_NE (shot.getPixelAt (65 + 16, 90 + 38 * k + 16), shot.getPixelAt (3, 3)) << "item icon, row " << k;
    }
    // The tooltip follows the row under the mouse and goes off the rows.
    pane->mouseMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), juce::Point<float> (100.0f, 138.0f), juce::ModifierKeys(), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, pane,
                                       pane, juce::Time(), juce::Point<float>(), juce::Time(), 0, false));
    EXPECT_EQ (pane->currentTooltipItem(), 1);
    pane->mouseMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), juce::Point<float> (100.0f, 20.0f), juce::ModifierKeys(), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, pane, pane,
                                       juce::Time(), juce::Point<float>(), juce::Time(), 0, false));
    EXPECT_EQ (pane->currentTooltipItem(), -1);
    window.reset();
    pane = nullptr;

    // Japanese: its own template; a German Single setup gets the English one.
    auto j = load (standardIni, japanese);
    open (j);
    const auto jp = [] (int x_, int y_, int w, int h) { return layout::toPixels ({ x_, y_, w, h }, true); };
    EXPECT_EQ (pane->getWidth(), jp (0, 0, 260, 0).getWidth());
    EXPECT_EQ (pane->control (1)->getBounds(), jp (136, 158, 50, 15));
    EXPECT_EQ (dynamic_cast<juce::TextButton*> (pane->control (2))->getButtonText(), juce::String::fromUTF8 ("キャンセル"));
    window.reset();
    pane = nullptr;
    std::string single = standardIni;
    single.replace (single.find ("Browse=Yes"), 10, "Type=Single\nBrowse=Yes");
    auto g = load (single, german);
    open (g);
    EXPECT_EQ (pane->control (1)->getBounds(), du (158, 151, 50, 15));
    EXPECT_EQ (dynamic_cast<juce::TextButton*> (pane->control (1))->getButtonText(), "Next >");
    EXPECT_EQ (pane->titleFontInUse().getHeight(), 22.0f);
}

// Three installers, the first of which takes the machine down (the test ends the window while it
// runs), the second of which fails; at the next log-in the run goes on from the key store.
TEST_F (SetupWindowTest, RunRestartAndResume)
{
    const auto a = installer ("install-a", 0, "released");
    const auto b = installer ("install-b", 3);
    const auto c = installer ("install-c", 0);
    const std::string ini = "[MarlowSetup]\nProduct=Plektra\n[WINXP]\n1=A\n2=B\n3=C\n"
                            "[A]\nPackageName=Alpha\nInstaller=" + a.string() + "\nOption=--first \"two words\"\nInstall=Yes\n"
                            "[B]\nPackageName=Beta\nInstaller=" + b.string() + "\nInstall=Yes\n"
                            "[C]\nPackageName=Gamma\nInstaller=" + c.string() + "\nInstall=Yes\n";
    auto info = load (ini);
    open (info);
    pane->command (1);
    ASSERT_TRUE (runUntil ([&] { return calls().size() == 1; })) << "the first installer was not started";
    EXPECT_EQ (calls()[0], "install-a --first two words");
    EXPECT_TRUE (pane->isRunning());
    EXPECT_FALSE (pane->mayClose());
    EXPECT_EQ (shown, std::vector<bool> { false }); // hidden while a waited-for installer runs
    EXPECT_EQ (state->readRegItem ("Item"), 3);
    EXPECT_EQ (state->readRegItem ("CurItem"), 1);
    const auto entry = state->runOnceEntry();
    ASSERT_TRUE (entry.existsAsFile());
    std::string out;
    EXPECT_EQ (plektra::test::runProgram ({ "desktop-file-validate", entry.getFullPathName().toStdString() }, &out), 0) << out;
    EXPECT_TRUE (entry.loadFileAsString().contains ("/AldorSetup\" /Reboot"));

    // The machine goes down: the window is gone without a finished run.
    pane->windowDestroyed();
    window.reset();
    pane = nullptr;
    std::ofstream (dir / "released").close();
    EXPECT_TRUE (keys->keyExists (ResumeState::key));

    // The next log-in: the entry starts the setup once with "/Reboot", which removes it first.
    state->removeRunOnce();
    SetupInfo resumed;
    resumed.language = german;
    parseCommandLine ({ "/Reboot" }, resumed, state->loadCurStatus());
    ASSERT_TRUE (resumed.resume);
    EXPECT_EQ (resumed.language, english);
    auto again = load (ini, resumed.language, true);
    messages.clear();
    shown.clear();
    open (again);
    ASSERT_TRUE (runUntil ([&] { return pane->isFinished(); })) << messages.joinIntoString (" | ");
    ASSERT_GE (messages.size(), 2);
    EXPECT_EQ (messages[0], "Continue the installation...");
    EXPECT_EQ (messages[1], "The installation of Beta did not succeed (exit status 3).");
    EXPECT_EQ (calls(), (std::vector<std::string> { "install-a --first two words", "install-b ", "install-c " }));
    EXPECT_EQ (pane->failureCount(), 1);
    EXPECT_TRUE (pane->control (106)->isVisible());
    EXPECT_FALSE (pane->control (105)->isVisible());
    EXPECT_EQ (dynamic_cast<juce::TextButton*> (pane->control (1))->getButtonText(), "Close");
    EXPECT_EQ (state->readRegItem ("CurItem"), 4);
    EXPECT_TRUE (entry.existsAsFile()); // until the user closes the finished run
    // The finished run shows the window again, restored.
    ASSERT_FALSE (shown.empty());
    EXPECT_TRUE (shown.back());
    EXPECT_TRUE (window->isVisible());
    EXPECT_FALSE (window->isMinimised());

    pane->command (1);
    EXPECT_EQ (closed, 1);
    EXPECT_FALSE (keys->keyExists (ResumeState::key));
    EXPECT_FALSE (entry.exists());
}

// Missing packages, refused versions and a cancelled installer are each told, and the run goes on.
TEST_F (SetupWindowTest, FaultsAreToldAndTheRunGoesOn)
{
    const auto cancelled = installer ("install-cancelled", 126);
    const auto ok = installer ("install-ok", 0);
    fs::create_directories (dir / "unreadable.deb");
    machine->setDword ("Software\\MARLOW\\Plektra", "Version", parseVersion ("2.0"));
    const std::string ini = "[MarlowSetup]\nProduct=Plektra\n[WINXP]\n1=MISSING\n2=DIR\n3=OLD\n4=CANCEL\n5=OK\n"
                            "[MISSING]\nPackageName=Missing\nInstaller=0:missing_1.0_amd64.deb\nInstall=Yes\n"
                            "[DIR]\nPackageName=Not a file\nInstaller=0:unreadable.deb\nInstall=Yes\n"
                            "[OLD]\nPackageName=Plektra\nInstaller=" + ok.string() + "\nVersion=1.9\nRegKey=Plektra\nInstall=Yes\n"
                            "[CANCEL]\nPackageName=Cancelled\nInstaller=" + cancelled.string() + "\nInstall=Yes\n"
                            "[OK]\nPackageName=Fine\nInstaller=" + ok.string() + "\nInstall=Yes\n";
    auto info = load (ini);
    open (info);
    pane->command (1);
    ASSERT_TRUE (runUntil ([&] { return pane->isFinished(); })) << messages.joinIntoString (" | ");
    ASSERT_EQ (messages.size(), 4) << messages.joinIntoString (" | ");
    EXPECT_EQ (messages[0], "Error: File not found. \n[" + juce::String ((dir / "missing_1.0_amd64.deb").string()) + "]");
    EXPECT_EQ (messages[1], "Error: File not found. \n[" + juce::String ((dir / "unreadable.deb").string()) + "]");
    EXPECT_EQ (messages[2], "The same or newer version of Plektra is already installed.\nPlektra Application Installer cancels the installation of this application.");
    EXPECT_EQ (messages[3], "The installation of Cancelled was cancelled.");
    EXPECT_EQ (calls(), (std::vector<std::string> { "install-cancelled ", "install-ok " }));
    EXPECT_EQ (pane->failureCount(), 4);
    // Closing through the caption bar after the finish leaves nothing that starts the setup again.
    pane->windowDestroyed();
    EXPECT_FALSE (keys->keyExists (ResumeState::key));
    EXPECT_FALSE (state->runOnceEntry().exists());
}
// DISCRETE: a row's button runs its item and the follow-on items behind it ("$"), stops before the
// next item without one, and shows "Finished" on the rows it installed. Single ends once its item
// has started and keeps the resume state for the run that item may start.
TEST_F (SetupWindowTest, DiscreteChainsAndSingleEnds)
{
    const auto a = installer ("install-a", 0);
    const auto b = installer ("install-b", 0);
    const auto c = installer ("install-c", 0);
    const std::string ini = "[MarlowSetup]\nProduct=Plektra\nType=DISCRETE\nDefInstallAll=No\n[WINXP]\n1=A\n2=B\n3=C\n"
                            "[A]\nPackageName=Alpha\nInstaller=" + a.string() + "\n"
                            "[B]\nPackageName=Beta\nInstaller=" + b.string() + "\nInstall=$\n"
                            "[C]\nPackageName=Gamma\nInstaller=" + c.string() + "\n";
    auto info = load (ini);
    open (info);
    EXPECT_TRUE (pane->control (97)->isVisible());
    EXPECT_FALSE (pane->control (97)->isEnabled()); // until its check box is ticked
    EXPECT_EQ (pane->getHeight(), du (0, 0, 0, 100).getHeight() + 3 * 38);
    pane->rowButton (0)->triggerClick();
    ASSERT_TRUE (runUntil ([&] { return pane->isFinished() && ! pane->isRunning(); }));
    EXPECT_EQ (calls(), (std::vector<std::string> { "install-a ", "install-b " }));
    EXPECT_EQ (pane->rowButton (0)->getButtonText(), "Finished");
    EXPECT_FALSE (pane->rowButton (0)->isEnabled());
    EXPECT_EQ (pane->rowButton (1)->getButtonText(), "Finished");
    EXPECT_TRUE (pane->rowButton (2)->isEnabled());
    EXPECT_EQ (pane->rowButton (2)->getButtonText(), "Install");
    EXPECT_TRUE (messages.isEmpty()) << messages.joinIntoString (" | ");
    window.reset();
    pane = nullptr;

    const std::string single = "[MarlowSetup]\nProduct=Plektra\nType=Single\n[WINXP]\n1=A\n2=C\n"
                               "[A]\nPackageName=Alpha\nInstaller=" + a.string() + "\n"
                               "[C]\nPackageName=Gamma\nInstaller=" + c.string() + "\n";
    auto s = load (single);
    open (s);
    EXPECT_FALSE (pane->control (1)->isEnabled()); // nothing chosen yet
    pane->list().selectRow (1);
    EXPECT_TRUE (pane->control (1)->isEnabled());
    pane->command (1);
    ASSERT_TRUE (runUntil ([&] { return closed != 0; }));
    EXPECT_EQ (closed, 2); // ended, the state kept
    ASSERT_TRUE (runUntil ([&] { return calls().size() == 3; }));
    EXPECT_EQ (calls().back(), "install-c ");
    EXPECT_EQ (state->readRegItem ("CurItem"), 2);
    pane->windowDestroyed();
    EXPECT_TRUE (keys->keyExists (ResumeState::key));
}
} // namespace
