// The tray launcher: its auto-start rule as a table; its icon as a bus item, read by a stand-in for
// the desktop's tray watcher on a session bus of the test's own; then the program on a display of
// the test's own: the item's actions and menu, the embedded icon where no watcher answers (in trayer,
// a tray of the older kind, also one that starts after the program or starts again), the double
// click that starts the Plektra beside it, a second start, and SIGTERM.
#include "marlow_juce/common/CMBXResource.h"
#include "tests/common/gui/OwnXServer.h"
#include "tests/support/TestSupport.h"
#include "tools/PKExec/StatusNotifierItem.h"
#include "tools/PKExec/TrayLauncher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace
{
namespace fs = std::filesystem;
namespace px = plektra::tools::pkexec;
using plektra::test::runProgram;
using plektra::test::waitUntil;

void write (const fs::path& p, const std::string& text)
{
    fs::create_directories (p.parent_path());
    std::ofstream (p) << text;
}

std::string firstLineOf (juce::ChildProcess& process)
{
    std::string line;
    for (char c = 0; line.size() < 4096;)
    {
        if (process.readProcessOutput (&c, 1) != 1 || c == '\n')
            break;
        line += c;
    }
    return line;
}

// Sets an environment variable for the test's children, and puts back what was there.
class ScopedEnv
{
public:
    ScopedEnv (const char* n, const std::string& value) : name (n)
    {
        if (const char* old = std::getenv (n))
            previous = old, had = true;
        ::setenv (n, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (had)
            ::setenv (name, previous.c_str(), 1);
        else
            ::unsetenv (name);
    }

private:
    const char* name;
    std::string previous;
    bool had = false;
};

// A session bus of the test's own; while it lives, children find it as their session bus.
struct PrivateBus
{
    juce::ChildProcess daemon;
    std::string address;
    std::unique_ptr<ScopedEnv> env;

    void start()
    {
        ASSERT_TRUE (plektra::test::hasProgram ("dbus-daemon")) << "scripts/deps.sh installs dbus-daemon";
        // Its socket in the run's temporary folder: the session's own place is /tmp, where a killed
        // bus leaves it.
        const auto listen = "--address=unix:tmpdir=" + std::filesystem::temp_directory_path().string();
        ASSERT_TRUE (daemon.start (juce::StringArray { "dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1",
                                                       juce::String (listen) },
                                   juce::ChildProcess::wantStdOut));
        address = firstLineOf (daemon);
        ASSERT_FALSE (address.empty()) << "the bus named no address";
        env = std::make_unique<ScopedEnv> ("DBUS_SESSION_BUS_ADDRESS", address);
    }
    ~PrivateBus()
    {
        env.reset();
        daemon.kill();
    }
};

// The desktop's tray watcher, played by a python3-dbus script: what it read of the item is in its
// report, its pictures of the icon in the build tree.
struct TrayWatcher
{
    std::unique_ptr<juce::ChildProcess> process;
    fs::path report;

    // Options: --silent (never answers a registration), --no-host (no host until one registers).
    void start (const fs::path& reportFile, const juce::StringArray& options = {})
    {
        report = reportFile;
        process = std::make_unique<juce::ChildProcess>();
        juce::StringArray args { PLEKTRA_PYTHON, PLEKTRA_TRAY_WATCHER, "watch", "--report", report.string(), "--skin", PLEKTRA_SKIN_DIR,
                                 "--shots", plektra::test::binaryDir().string() };
        args.addArray (options);
        ASSERT_TRUE (process->start (args, juce::ChildProcess::wantStdOut));
        ASSERT_EQ (firstLineOf (*process), "ready") << "the watcher stand-in did not start (python3-dbus, python3-gi, python3-pil); it printed the line above in place of \"ready\"";
    }
    void stop()
    {
        if (process != nullptr)
            process->kill();
        process.reset();
    }
    ~TrayWatcher() { stop(); }

    juce::var read() const { return juce::JSON::parse (juce::File (report.string())); }
    int count (const char* list) const { return read()[list].size(); }
    juce::var lastRead() const
    {
        const auto reads = read()["reads"];
        return reads.size() > 0 ? reads[reads.size() - 1] : juce::var();
    }
    std::string item() const { return read()["registrations"][0]["service"].toString().toStdString(); }
    // What a host does on a click on the item or its menu.
    int call (const std::string& action, std::string* output = nullptr) const
    {
        return runProgram ({ PLEKTRA_PYTHON, PLEKTRA_TRAY_WATCHER, "call", item(), action }, output);
    }
};

juce::String tooltipOf (bool connected)
{
    return juce::String ("Plektra Executer: ") + (connected ? "Connected" : "Disconnected");
}

TEST (AutoStart, ValuesAndFilesAsTheRuleReadsThem)
{
    const std::vector<std::pair<const char*, bool>> values { { "0", false }, { "false", false }, { "no", false }, { "", false }, { "2", false },
                                                             { "1", true },  { "Yes", true },    { "true", true }, { "Y", true },  { " y", true },
                                                             { "T", true },  { "\t1", true } };
    for (const auto& [v, on] : values)
        EXPECT_EQ (px::autoStartValueIsOn (v), on) << "\"" << v << "\"";

    const auto dir = plektra::test::freshDir ("autostart");
    const std::vector<std::tuple<const char*, const char*, bool>> files {
        { "missing", nullptr, true },
        { "empty", "", true },
        { "broken", "<Preferences><Start>", true },
        { "no start", "<Preferences><Other/></Preferences>", true },
        { "no settings", "<Preferences><Start/></Preferences>", true },
        { "no attribute", "<Preferences><Start><Settings/></Start></Preferences>", true },
        { "off", "<Preferences><Start><Settings AutoStart=\"0\"/></Start></Preferences>", false },
        { "on", "<Preferences><Start><Settings AutoStart=\"1\"/></Start></Preferences>", true },
        { "other root, other case", "<Whatever><START><settings autostart=\"no\"/></START></Whatever>", false },
        { "only the first Start counts", "<P><Start/><Start><Settings AutoStart=\"0\"/></Start></P>", true },
    };
    for (const auto& [name, content, on] : files)
    {
        const auto file = dir / (std::string (name) + ".xml");
        if (content != nullptr)
            write (file, content);
        EXPECT_EQ (px::isAutoStartEnabled (juce::File (file.string())), on) << name;
    }
}

// The tray's texts in its five languages, whole: German and French keep the English menu and box.
TEST (TrayTexts, FiveLanguagesAsTheTrayShowsThem)
{
    struct Row
    {
        int language;
        const char *about, *quit, *close, *confirmQuit, *yes, *no;
    };
    const char* const englishQuestion = "Are you sure to quit Plektra Executer? This makes auto launching feature disabled.";
    const Row rows[] {
        { 1033, "About Plektra Executer", "Quit", "Close", englishQuestion, "Yes", "No" },
        { 1031, "About Plektra Executer", "Quit", "Close", englishQuestion, "Ja", "Nein" },
        { 1036, "About Plektra Executer", "Quit", "Close", englishQuestion, "Oui", "Non" },
        { 1041, "Plektra Executerについて", "終了", "閉じる",
          "終了してよろしいですか？終了すると、ハードウェア接続によるPlektraの自動起動機能が無効になります。", "はい", "いいえ" },
        { 3082, "Acerca de Plektra Executer", "Salir", "Cerrar",
          "¿Seguro que desea salir de Plektra Executer? Esto hará que la función de ejecución automática esté desactivada.", "Sí", "No" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.language);
        const CMBXResource table (CMBXResource::embeddedFinder (row.language));
        const std::pair<const char*, const char*> cells[] { { px::textKeys::about, row.about }, { px::textKeys::quit, row.quit },
                                                            { px::textKeys::close, row.close }, { px::textKeys::confirmQuit, row.confirmQuit },
                                                            { px::textKeys::yes, row.yes },     { px::textKeys::no, row.no } };
        for (const auto& [key, expected] : cells)
            EXPECT_EQ (table.getString (key), juce::String::fromUTF8 (expected)) << key;
    }
}

TEST (AutoStart, ProgramNamesAreMatchedExactly)
{
    EXPECT_TRUE (px::isProgramRunning (juce::File ("/proc/self/comm").loadFileAsString().trimEnd()));
    EXPECT_FALSE (px::isProgramRunning ("no-such-program-x"));
}

// Where nothing takes the item, it says so at once (well before the time it gives a watcher to
// answer), so that the embedded icon stands in without a wait.
TEST (TrayItem, NotShownWithoutAWatcher)
{
    PrivateBus bus;
    bus.start();
    const std::vector<std::pair<const char*, std::string>> cases { { "no bus", "" },
                                                                   { "no socket", "unix:path=/nonexistent/bus" },
                                                                   { "a bus without a watcher", bus.address } };
    for (const auto& [name, address] : cases)
    {
        std::atomic<int> notShown { 0 }, shown { 0 };
        const auto started = std::chrono::steady_clock::now();
        px::StatusNotifierItem item (address, { "PKExec", "Plektra Executer", "About", "Quit" }, [&] (px::StatusNotifierItem::Event e, int, int) {
            if (e == px::StatusNotifierItem::Event::notShown)
                ++notShown;
            else if (e == px::StatusNotifierItem::Event::shown)
                ++shown;
        });
        EXPECT_TRUE (waitUntil ([&] { return notShown.load() > 0; }, plektra::test::waitSeconds)) << name;
        EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (2)) << name;
        juce::Thread::sleep (100);
        EXPECT_EQ (notShown.load(), 1) << name << ": told once";
        EXPECT_EQ (shown.load(), 0) << name;
    }
}

// Both pictures as the desktop receives them, checked against the skin's files with PIL; a change
// of state is announced, and the host reads the new picture and tooltip.
TEST (TrayItem, IconChangesReachTheWatcher)
{
    PrivateBus bus;
    bus.start();
    TrayWatcher watcher;
    watcher.start (plektra::test::freshDir ("tray-item") / "report.json");
    const auto skin = fs::path (PLEKTRA_SKIN_DIR);
    const juce::Image pictures[2] = { juce::ImageFileFormat::loadFrom (juce::File ((skin / "PKETaskIconDisconnected.png").string())),
                                      juce::ImageFileFormat::loadFrom (juce::File ((skin / "PKETaskIconConnected.png").string())) };
    ASSERT_TRUE (pictures[0].isValid() && pictures[1].isValid());

    std::mutex lock;
    std::vector<px::StatusNotifierItem::Event> events;
    px::StatusNotifierItem item (bus.address, { "PKExec", "Plektra Executer", "About", "Quit" }, [&] (px::StatusNotifierItem::Event e, int, int) {
        const std::lock_guard<std::mutex> l (lock);
        events.push_back (e);
    });
    item.setIcon (pictures[0], tooltipOf (false).toStdString());
    ASSERT_TRUE (waitUntil ([&] { return watcher.count ("reads") >= 1; }, plektra::test::waitSeconds)) << "the watcher read no item";
    // The watcher may read the item before the item has heard whether a host shows it.
    waitUntil ([&] {
        const std::lock_guard<std::mutex> l (lock);
        return ! events.empty();
    }, plektra::test::waitSeconds);
    {
        const std::lock_guard<std::mutex> l (lock);
        EXPECT_EQ (events, std::vector<px::StatusNotifierItem::Event> { px::StatusNotifierItem::Event::shown });
    }
    for (const bool connected : { true, false, true })
    {
        const auto reads = watcher.count ("reads");
        item.setIcon (pictures[connected ? 1 : 0], tooltipOf (connected).toStdString());
        // NewIcon and NewToolTip each make the stand-in read the item again.
        ASSERT_TRUE (waitUntil ([&] { return watcher.count ("reads") >= reads + 2; }, plektra::test::waitSeconds)) << "no new picture announced";
        const auto read = watcher.lastRead();
        EXPECT_EQ (read["ToolTip"]["text"].toString(), tooltipOf (connected));
        const auto pixmap = read["IconPixmap"][0];
        EXPECT_EQ ((int) pixmap["width"], 22);
        EXPECT_EQ ((int) pixmap["height"], 22);
        EXPECT_LE ((int) pixmap[connected ? "difference_PKETaskIconConnected" : "difference_PKETaskIconDisconnected"], 2);
        EXPECT_GT ((int) pixmap[connected ? "difference_PKETaskIconDisconnected" : "difference_PKETaskIconConnected"], 20);
    }
    EXPECT_GE ((int) watcher.read()["signals"]["NewIcon"], 3);
    EXPECT_GE ((int) watcher.read()["signals"]["NewToolTip"], 3);
    // The same picture again is no change.
    const auto icons = (int) watcher.read()["signals"]["NewIcon"];
    item.setIcon (pictures[1], tooltipOf (true).toStdString());
    juce::Thread::sleep (300);
    EXPECT_EQ ((int) watcher.read()["signals"]["NewIcon"], icons);
    for (const char* shot : { "pkexec-sni-icon-connected.png", "pkexec-sni-icon-disconnected.png" })
        EXPECT_TRUE (fs::exists (plektra::test::binaryDir() / shot)) << shot;
}

constexpr const char* trayIconWindow = "^PKExec$";

// A tray of the older kind, which embeds icon windows (trayer, a GTK tray: the kind that showed the
// icon one pixel wide), on the test's display.
struct TrayHost
{
    std::unique_ptr<juce::ChildProcess> process;

    void start()
    {
        ASSERT_TRUE (plektra::test::hasProgram ("trayer")) << "scripts/deps.sh installs trayer";
        process = std::make_unique<juce::ChildProcess>();
        ASSERT_TRUE (process->start (juce::StringArray { "trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24" }, 0));
    }
    void stop()
    {
        if (process != nullptr)
            process->kill();
        process.reset();
    }
    ~TrayHost() { stop(); }
};

// The window's parent, or empty when it is the root window (no tray holds it).
std::string trayParentOf (const std::string& windowId)
{
    std::string out;
    runProgram ({ "xwininfo", "-children", "-id", windowId }, &out);
    const juce::String info (out);
    const auto root = info.fromFirstOccurrenceOf ("Root window id: ", false, false).upToFirstOccurrenceOf (" ", false, false);
    const auto parent = info.fromFirstOccurrenceOf ("Parent window id: ", false, false).upToFirstOccurrenceOf (" ", false, false);
    return parent == root || parent == "0x0" ? std::string() : parent.toStdString();
}
constexpr const char* alertWindow = "^Plektra Executer$";

class TrayProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (plektra::test::hasProgram ("xdotool"));
        x.start();
        bus.start();
        home = plektra::test::freshDir ("pkexec-home");
        bin = home / "lib";
        fs::create_directories (bin);
        fs::copy_file (PLEKTRA_PKEXEC, bin / "PKExec");
        write (bin / "Plektra", "#!/bin/sh\necho started >> \"" + started().string() + "\"\n");
        fs::permissions (bin / "Plektra", fs::perms::owner_all);
        env = std::make_unique<ScopedEnv> ("PLEKTRA_HOME", home.string());
    }
    void TearDown() override
    {
        if (program > 0)
        {
            ::kill (program, SIGKILL);
            ::waitpid (program, nullptr, 0);
        }
        env.reset();
        x.finish();
    }
    static pid_t spawn (const std::vector<std::string>& args)
    {
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back (const_cast<char*> (a.c_str()));
        argv.push_back (nullptr);
        pid_t pid = -1;
        posix_spawnp (&pid, argv[0], nullptr, nullptr, argv.data(), environ);
        return pid;
    }
    static int exitOf (pid_t& pid, int seconds)
    {
        int status = -1;
        if (! waitUntil ([&] { return ::waitpid (pid, &status, WNOHANG) == pid; }, seconds))
            return -1;
        pid = -1;
        return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    }
    // A copy of PKExec beside a stand-in Plektra that notes its start.
    void startProgram() { program = spawn ({ (bin / "PKExec").string() }); }
    fs::path started() const { return home / "plektra-started"; }

    // The embedded icon's window is never shown without a tray host; other windows count once shown.
    static std::string window (const char* name)
    {
        std::string out;
        if (std::string (name) == trayIconWindow)
            runProgram ({ "xdotool", "search", "--name", name }, &out);
        else
            runProgram ({ "xdotool", "search", "--onlyvisible", "--name", name }, &out);
        return out.substr (0, out.find ('\n'));
    }
    static std::string waitForWindow (const char* name)
    {
        std::string id;
        waitUntil ([&] { return ! (id = window (name)).empty(); }, plektra::test::waitSeconds);
        return id;
    }
    static juce::Rectangle<int> geometryOf (const std::string& windowId)
    {
        std::string out;
        runProgram ({ "xdotool", "getwindowgeometry", "--shell", windowId }, &out);
        const juce::String g (out);
        auto value = [&] (const char* key) { return g.fromFirstOccurrenceOf (juce::String ("\n") + key + "=", false, false).getIntValue(); };
        return { value ("X"), value ("Y"), value ("WIDTH"), value ("HEIGHT") };
    }
    // Answers an alert window with a key, as real input: pressed through the X server once the
    // window has the focus. A window just shown may not take keys yet, so the key is pressed again
    // while the window stays; true when it went.
    static bool answer (const std::string& windowId, const char* keyName)
    {
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            if (! plektra::test::pressKeys (windowId, { keyName }))
                return window (alertWindow).empty();
            if (waitUntil ([] { return window (alertWindow).empty(); }, 1))
                return true;
        }
        return false;
    }

    plektra::test::OwnXServer x;
    PrivateBus bus;
    fs::path home, bin;
    std::unique_ptr<ScopedEnv> env;
    pid_t program = -1;
};

// The desktop's watcher takes the item: it reads what the program shows, and its clicks and menus
// reach the program.
TEST_F (TrayProgram, WatcherReadsTheItemAndItsClicksReachTheProgram)
{
    TrayWatcher watcher;
    watcher.start (home / "watcher.json");
    const ScopedEnv english ("LANGUAGE", "en");
    startProgram();
    ASSERT_TRUE (waitUntil ([&] { return watcher.count ("reads") >= 1; }, plektra::test::waitSeconds)) << "the program registered no item";

    const auto read = watcher.lastRead();
    EXPECT_EQ (read["Id"].toString(), "PKExec");
    EXPECT_EQ (read["Title"].toString(), "Plektra Executer");
    EXPECT_EQ (read["Status"].toString(), "Active");
    EXPECT_EQ (read["Menu"].toString(), "/MenuBar");
    EXPECT_EQ (read["ToolTip"]["title"].toString(), "Plektra Executer");
    const bool connected = px::CPKExecDevice::isInterfacePresent();
    EXPECT_EQ (read["ToolTip"]["text"].toString(), tooltipOf (connected));
    EXPECT_LE ((int) read["IconPixmap"][0][connected ? "difference_PKETaskIconConnected" : "difference_PKETaskIconDisconnected"], 2);
    const auto entries = read["menu"]["children"];
    ASSERT_EQ (entries.size(), 2);
    EXPECT_EQ (entries[0]["properties"]["label"].toString(), "About Plektra Executer");
    EXPECT_EQ (entries[1]["properties"]["label"].toString(), "Quit");
    EXPECT_TRUE ((bool) entries[0]["properties"]["enabled"]);
    EXPECT_EQ ((int) read["menu_version"], 3);
    EXPECT_TRUE (window (trayIconWindow).empty()) << "the embedded icon shows beside the item";

    // Entries the menu does not have come back as errors and do nothing.
    std::string errors;
    EXPECT_EQ (watcher.call ("unknown-entries", &errors), 0);
    EXPECT_EQ (juce::String (errors).trim(), "7");

    EXPECT_EQ (watcher.call ("activate"), 0);
    EXPECT_TRUE (waitUntil ([&] { return fs::exists (started()); }, plektra::test::waitSeconds)) << "Activate started no Plektra";

    // A desktop without menu support asks for the menu at a place: PKExec's own menu, whose first
    // entry is About.
    EXPECT_EQ (watcher.call ("context-menu"), 0);
    const auto menu = waitForWindow ("^menu$");
    ASSERT_FALSE (menu.empty()) << "ContextMenu showed no menu";
    const auto place = geometryOf (menu);
    // The menu lets a click through only once it has seen the pointer over the entry: one that
    // comes sooner leaves the menu open, and the click is given again while it stays.
    runProgram ({ "xdotool", "mousemove", "--sync", std::to_string (place.getX() + 40), std::to_string (place.getY() + 10) });
    std::string aboutFromMenu;
    waitUntil ([&] {
        if (! (aboutFromMenu = window (alertWindow)).empty())
            return true;
        if (! window ("^menu$").empty())
            runProgram ({ "xdotool", "click", "1" });
        return false;
    }, plektra::test::waitSeconds, [] { std::this_thread::sleep_for (std::chrono::milliseconds (250)); });
    ASSERT_FALSE (aboutFromMenu.empty()) << "the menu's About showed no box";
    EXPECT_TRUE (answer (aboutFromMenu, "Return"));

    // The menu on the bus.
    EXPECT_EQ (watcher.call ("about"), 0);
    const auto about = waitForWindow (alertWindow);
    ASSERT_FALSE (about.empty()) << "About showed no box";
    EXPECT_TRUE (answer (about, "Return")) << "the About box stays";

    // Quit asks first: No keeps the program, Yes ends it.
    EXPECT_EQ (watcher.call ("quit"), 0);
    auto question = waitForWindow (alertWindow);
    ASSERT_FALSE (question.empty()) << "Quit asked nothing";
    EXPECT_TRUE (answer (question, "Escape"));
    juce::Thread::sleep (300);
    EXPECT_EQ (::waitpid (program, nullptr, WNOHANG), 0) << "No ended the program";
    EXPECT_EQ (watcher.call ("quit"), 0);
    question = waitForWindow (alertWindow);
    ASSERT_FALSE (question.empty());
    EXPECT_TRUE (answer (question, "Return"));
    EXPECT_EQ (exitOf (program, 10), 0);
}

// The watcher goes (the desktop's panel restarts): the embedded icon stands in; it comes back: the
// item registers again, in the user's language, and the embedded icon goes.
// The menu the desktop's watcher reads keeps the English words in German and French.
TEST_F (TrayProgram, MenuReadsInEnglishInGermanAndFrench)
{
    for (const char* language : { "de", "fr" })
    {
        SCOPED_TRACE (language);
        TrayWatcher watcher;
        watcher.start (home / (std::string ("watcher-") + language + ".json"));
        const ScopedEnv chosen ("LANGUAGE", language);
        startProgram();
        ASSERT_TRUE (waitUntil ([&] { return watcher.count ("reads") >= 1; }, plektra::test::waitSeconds)) << "the program registered no item";
        const auto entries = watcher.lastRead()["menu"]["children"];
        ASSERT_EQ (entries.size(), 2);
        EXPECT_EQ (entries[0]["properties"]["label"].toString(), "About Plektra Executer");
        EXPECT_EQ (entries[1]["properties"]["label"].toString(), "Quit");
        ::kill (program, SIGTERM);
        EXPECT_NE (exitOf (program, plektra::test::waitSeconds), -1) << "the program did not end";
    }
}

TEST_F (TrayProgram, EmbeddedIconStandsInWhileTheWatcherIsGone)
{
    TrayWatcher watcher;
    watcher.start (home / "first.json");
    const ScopedEnv japanese ("LANGUAGE", "ja");
    startProgram();
    ASSERT_TRUE (waitUntil ([&] { return watcher.count ("reads") >= 1; }, plektra::test::waitSeconds));
    EXPECT_TRUE (window (trayIconWindow).empty());

    TrayHost tray;
    tray.start();
    juce::Thread::sleep (1500);
    EXPECT_TRUE (window (trayIconWindow).empty()) << "the embedded icon shows beside the item";
    watcher.stop();
    const auto icon = waitForWindow (trayIconWindow);
    ASSERT_FALSE (icon.empty()) << "no icon while the watcher is gone";
    EXPECT_TRUE (waitUntil ([&] { return ! trayParentOf (icon).empty(); }, plektra::test::waitSeconds)) << "the tray did not take the icon";

    TrayWatcher again;
    again.start (home / "again.json");
    EXPECT_TRUE (waitUntil ([&] { return again.count ("reads") >= 1; }, plektra::test::waitSeconds)) << "the item did not register again";
    EXPECT_TRUE (waitUntil ([&] { return window (trayIconWindow).empty(); }, plektra::test::waitSeconds)) << "the embedded icon stays beside the item";
    const auto entries = again.lastRead()["menu"]["children"];
    ASSERT_EQ (entries.size(), 2);
    EXPECT_EQ (entries[0]["properties"]["label"].toString(), juce::String (juce::CharPointer_UTF8 ("Plektra Executer\xe3\x81\xab\xe3\x81\xa4\xe3\x81\x84\xe3\x81\xa6")));
    EXPECT_EQ (entries[1]["properties"]["label"].toString(), juce::String (juce::CharPointer_UTF8 ("\xe7\xb5\x82\xe4\xba\x86")));

    ::kill (program, SIGTERM);
    EXPECT_EQ (exitOf (program, 10), 0);
}

// A watcher with no host registered shows nothing: the embedded icon stands in, in the tray of the
// older kind, until a host registers.
TEST_F (TrayProgram, AWatcherWithoutAHostGivesWayToTheEmbeddedIcon)
{
    TrayHost tray;
    tray.start();
    TrayWatcher watcher;
    watcher.start (home / "no-host.json", { "--no-host" });
    startProgram();
    ASSERT_TRUE (waitUntil ([&] { return watcher.count ("registrations") >= 1; }, plektra::test::waitSeconds)) << "the program asked no watcher";
    std::string icon;
    EXPECT_TRUE (waitUntil ([&] { return ! (icon = window (trayIconWindow)).empty() && ! trayParentOf (icon).empty(); }, plektra::test::waitSeconds))
        << "no embedded icon beside a watcher without a host";

    EXPECT_EQ (watcher.call ("register-host"), 0);
    EXPECT_TRUE (waitUntil ([&] { return window (trayIconWindow).empty(); }, plektra::test::waitSeconds)) << "the embedded icon stays once a host registered";
    ::kill (program, SIGTERM);
    EXPECT_EQ (exitOf (program, 10), 0);
}

// A desktop whose watcher never answers: a quit still ends the program at once.
TEST_F (TrayProgram, QuitBeforeTheWatcherAnswers)
{
    TrayWatcher silent;
    silent.start (home / "silent.json", { "--silent" });
    startProgram();
    ASSERT_TRUE (waitUntil ([&] { return silent.count ("registrations") >= 1; }, plektra::test::waitSeconds)) << "the program asked no watcher";
    const auto asked = std::chrono::steady_clock::now();
    ::kill (program, SIGTERM);
    EXPECT_EQ (exitOf (program, 10), 0);
    EXPECT_LT (std::chrono::steady_clock::now() - asked, std::chrono::seconds (2)) << "the quit waited for the watcher";
}

// No watcher on the bus: the icon in a tray of the older kind, whole (22 pixels square), its double
// click, a second start and SIGTERM.
TEST_F (TrayProgram, IconDoubleClickSecondStartAndSigterm)
{
    TrayHost tray;
    tray.start();
    startProgram();
    const auto icon = waitForWindow (trayIconWindow);
    ASSERT_FALSE (icon.empty()) << "no icon window";
    EXPECT_TRUE (waitUntil ([&] { return ! trayParentOf (icon).empty(); }, plektra::test::waitSeconds)) << "the tray did not take the icon";
    EXPECT_TRUE (waitUntil ([&] { return geometryOf (icon).getWidth() == 22; }, plektra::test::waitSeconds)) << "the tray shows the icon " << geometryOf (icon).getWidth() << " pixels wide";
    EXPECT_EQ (geometryOf (icon).getHeight(), 22);
    juce::Thread::sleep (300);
    const auto place = geometryOf (icon);
    EXPECT_EQ (runProgram ({ "import", "-window", "root", "-crop", "30x24+" + std::to_string (place.getX() - 4) + "+0",
                             (plektra::test::binaryDir() / "pkexec-icon-disconnected.png").string() }),
               0);

    // A second start leaves at once: one icon.
    auto second = spawn ({ (bin / "PKExec").string() });
    EXPECT_EQ (exitOf (second, 10), 0);

    const auto centre = place.getCentre();
    runProgram ({ "xdotool", "mousemove", "--sync", std::to_string (centre.x), std::to_string (centre.y), "click", "--repeat", "2", "--delay", "80", "1" });
    EXPECT_TRUE (waitUntil ([&] { return fs::exists (started()); }, plektra::test::waitSeconds)) << "the double click started no Plektra";

    ::kill (program, SIGTERM);
    EXPECT_EQ (exitOf (program, 10), 0) << "SIGTERM quits without asking";
}

// A panel restarted at once, between two of the program's looks at the tray: the server gives the
// new tray the window ids of the one that ended, so its selection has an owner of the same id as
// before. The icon the old tray left at the desktop goes, and a new one goes into the new tray.
TEST_F (TrayProgram, EmbeddedIconFollowsATrayRestartedAtOnce)
{
    const auto pause = [] { juce::Thread::sleep (50); };
    const int trayWait = 2 * plektra::test::waitSeconds;
    TrayHost tray;
    tray.start();
    startProgram();
    std::string first;
    ASSERT_TRUE (waitUntil ([&] { return ! (first = window (trayIconWindow)).empty() && ! trayParentOf (first).empty(); }, trayWait, pause))
        << "no embedded icon in the first tray";
    tray.stop();
    tray.start();
    std::string icon;
    EXPECT_TRUE (waitUntil ([&] { return ! (icon = window (trayIconWindow)).empty() && icon != first && ! trayParentOf (icon).empty(); }, trayWait, pause))
        << "the icon did not go into the tray started again";
    EXPECT_TRUE (waitUntil ([&] { return geometryOf (icon).getWidth() == 22; }, trayWait, pause)) << geometryOf (icon).getWidth() << " pixels wide";
    ::kill (program, SIGTERM);
    EXPECT_EQ (exitOf (program, 10), 0);
}

// The tray starts after the program (a session whose panel comes late), then starts again (a panel
// restart): the icon goes into each, whole; without a tray there is no icon window on the desktop.
TEST_F (TrayProgram, EmbeddedIconFollowsATrayThatStartsLaterOrAgain)
{
    startProgram();
    juce::Thread::sleep (1500);
    EXPECT_TRUE (window (trayIconWindow).empty()) << "an icon window without a tray";

    // Each look spawns X tools: a look every 50 ms leaves the loaded machine's cores to the tray and
    // the program being waited for. A tray of the older kind starting on two busy cores (a panel
    // with its own toolkit to load) takes seconds before it takes an icon, so its waits get twice
    // the usual deadline, scaled like every wait.
    const auto pause = [] { juce::Thread::sleep (50); };
    const int trayWait = 2 * plektra::test::waitSeconds;
    for (const char* round : { "a tray that starts later", "the tray started again" })
    {
        TrayHost tray;
        tray.start();
        std::string icon;
        EXPECT_TRUE (waitUntil ([&] { return ! (icon = window (trayIconWindow)).empty() && ! trayParentOf (icon).empty(); }, trayWait, pause)) << round;
        EXPECT_TRUE (waitUntil ([&] { return geometryOf (icon).getWidth() == 22; }, trayWait, pause)) << round << ": " << geometryOf (icon).getWidth() << " pixels wide";
        const auto centre = geometryOf (icon).getCentre();
        fs::remove (started());
        // The program takes the icon as shown on its next look (every 200 ms, later on a busy
        // machine) and a double click before that is lost: given again, a second apart, until the
        // stand-in says it started. Away first: a move to where the pointer already is never ends
        // its wait.
        auto lastClick = std::chrono::steady_clock::time_point();
        EXPECT_TRUE (waitUntil (
            [&] {
                if (fs::exists (started()))
                    return true;
                if (std::chrono::steady_clock::now() - lastClick > std::chrono::seconds (1))
                {
                    runProgram ({ "xdotool", "mousemove", "--sync", "0", "500", "mousemove", "--sync", std::to_string (centre.x), std::to_string (centre.y), "click",
                                  "--repeat", "2", "--delay", "80", "1" });
                    lastClick = std::chrono::steady_clock::now();
                }
                return false;
            },
            plektra::test::waitSeconds, pause))
            << round << ": the double click started no Plektra";
        tray.stop();
        EXPECT_TRUE (waitUntil ([&] { return window (trayIconWindow).empty(); }, trayWait, pause)) << round << ": the icon window stays without its tray";
    }
    ::kill (program, SIGTERM);
    EXPECT_EQ (exitOf (program, 10), 0);
}
} // namespace
