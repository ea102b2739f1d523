#include "tools/PKInstallDriver/DriverInstaller.h"

#include "device/setup/Harve.h"
#include "device/setup/SystemAccess.h"
#include "platform/KeyStore.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace plektra::tools
{
namespace
{
namespace fs = std::filesystem;

// Records every call by name; answers as the case says.
struct RecordingLibrary : DriverInstaller::Library
{
    std::vector<std::string> calls;
    int pendingQueries = 0;        // queries that still answer "pending"
    bool pendingAfterRescan = false;
    int updateResult = 1;
    bool rescanned = false;

    int isPnPInstallationPending (int* p) override
    {
        calls.push_back ("pending");
        *p = (pendingQueries > 0 || (rescanned && pendingAfterRescan)) ? 1 : 0;
        if (pendingQueries > 0)
            --pendingQueries;
        return 1;
    }
    int killPanel (const char* n) override { return record ("kill " + std::string (n)); }
    int deleteAsio (const char* inf) override { return record ("asio " + name (inf)); }
    int deletePanel (const char* inf) override { return record ("panel " + name (inf)); }
    int deleteDevNodes (const char* inf, unsigned m) override { return record ("nodes " + name (inf) + " " + std::to_string (m)); }
    int deleteInfFiles (const char* inf, int m) override { return record ("infs " + name (inf) + " " + std::to_string (m)); }
    int deleteCopyList (const char* inf) override { return record ("copylist " + name (inf)); }
    int copyOemInf (const char* inf) override { return record ("copy " + name (inf)); }
    int rescan() override
    {
        rescanned = true;
        return record ("rescan");
    }
    int updateDriverByHardwareIds (const char* inf) override
    {
        record ("update " + name (inf));
        return updateResult;
    }

    int record (const std::string& c)
    {
        calls.push_back (c);
        return 1;
    }
    static std::string name (const char* p) { return fs::path (p).filename().string(); }
};

struct Outcome
{
    int status;
    std::vector<std::string> markers;
    std::vector<int> shown;
    std::vector<std::string> started;
    int slept = 0;
};

class DriverInstallerSequence : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = plektra::test::freshDir ("installer");
        keys = std::make_shared<platform::KeyStore> (juce::File ((dir / "machine.xml").string()));
    }
    // An environment that records into `r`, with a fresh step log.
    DriverInstaller::Environment recording (Outcome& r)
    {
        DriverInstaller::Environment env;
        env.ownFolder = dir / "own";
        env.machineKeys = keys;
        env.installLog = dir / "ALDOR/Plektra/Install.log";
        fs::remove (env.installLog);
        env.sleep = [&r] (int ms) { r.slept += ms; };
        env.show = [&r] (int entry, DriverInstaller::Icon) { r.shown.push_back (entry); };
        env.start = [&r] (const std::string& p) { r.started.push_back (p); };
        return env;
    }
    std::vector<std::string> logged() const
    {
        std::vector<std::string> lines;
        std::ifstream in (dir / "ALDOR/Plektra/Install.log");
        for (std::string l; std::getline (in, l);)
            lines.push_back (l);
        return lines;
    }
    Outcome run (RecordingLibrary& lib, DriverInstaller::Mode mode = DriverInstaller::Mode::interactive)
    {
        Outcome r;
        DriverInstaller installer (lib, recording (r));
        r.status = installer.run (mode);
        r.markers = logged();
        return r;
    }
    fs::path dir;
    std::shared_ptr<platform::KeyStore> keys;
};

TEST_F (DriverInstallerSequence, DecisionTable)
{
    const auto key = DriverInstaller::productKey;
    struct Case
    {
        const char* what;
        std::function<void()> prepare;
        std::function<void (RecordingLibrary&)> answers;
        int status;
        std::size_t markers;
        std::vector<int> shown;
        std::vector<std::string> started;
        bool removed;
    };
    const std::vector<Case> cases {
        { "current version: fresh path", [&] { keys->setDword (key, "DriverVersion", 0x03010100); }, [] (RecordingLibrary&) {}, 0, 12,
          { 110, 108 }, { "PKQuitExec", "InitPlek", "Plektra" }, false },
        { "key without version: fresh path", [&] { keys->setString (key, "ProcessNow", "1"); }, [] (RecordingLibrary&) {}, 0, 12,
          { 110, 108 }, { "PKQuitExec", "InitPlek", "Plektra" }, false },
        { "older version: removal path", [&] { keys->setDword (key, "DriverVersion", 0x03000000); }, [] (RecordingLibrary&) {}, 0, 20,
          { 110, 108 }, { "PKQuitExec", "InitPlek", "Plektra" }, true },
        { "no key: fresh path", [] {}, [] (RecordingLibrary&) {}, 0, 12, { 110, 108 }, { "PKQuitExec", "InitPlek", "Plektra" }, false },
        { "pending at start", [] {}, [] (RecordingLibrary& l) { l.pendingQueries = 1000; }, DriverInstaller::pendingAtStart, 2, { 106 },
          { "PKQuitExec" }, false },
        { "pending after the rescan", [] {}, [] (RecordingLibrary& l) { l.pendingAfterRescan = true; }, DriverInstaller::pendingAfterRescan,
          6, { 110, 106 }, { "PKQuitExec" }, false },
        { "update fails (fresh)", [] {}, [] (RecordingLibrary& l) { l.updateResult = 0; }, DriverInstaller::updateFailed, 9, { 110, 109 },
          { "PKQuitExec" }, false },
        { "update fails (removal)", [&] { keys->setDword (key, "DriverVersion", 1); }, [] (RecordingLibrary& l) { l.updateResult = 0; },
          DriverInstaller::updateFailed, 17, { 110, 109 }, { "PKQuitExec" }, true },
    };
    for (const auto& c : cases)
    {
        keys->deleteKey (key);
        keys->setDword (key, "OutLatency", 256); // the user's ASIO setting beside the version
        c.prepare();
        RecordingLibrary lib;
        c.answers (lib);
        const auto r = run (lib);
        EXPECT_EQ (r.status, c.status) << c.what;
        EXPECT_EQ (r.markers.size(), c.markers) << c.what;
        EXPECT_EQ (r.shown, c.shown) << c.what;
        EXPECT_EQ (r.started, c.started) << c.what;
        const bool removed = std::find (lib.calls.begin(), lib.calls.end(), "asio Plekdrv.inf") != lib.calls.end();
        EXPECT_EQ (removed, c.removed) << c.what;
        EXPECT_EQ (keys->getDword (key, "OutLatency"), 256u) << c.what;
        if (c.status == 0)
        {
            EXPECT_EQ (keys->getDword (key, "DriverVersion"), 0x03010100u) << c.what;
            EXPECT_EQ (r.markers.front(), "E2BA713C-7DB9-4506-9A01-D5DE8EF30A10");
            EXPECT_EQ (r.markers.back(), "E588CB43-F387-4fa9-9887-810CE4402E2A");
        }
        else if (c.removed || c.status == DriverInstaller::pendingAtStart)
        {
            EXPECT_NE (keys->getDword (key, "DriverVersion"), std::optional<std::uint32_t> (0x03010100u)) << c.what;
        }
    }
}

TEST_F (DriverInstallerSequence, WaitsCountQueriesOfOneSecond)
{
    RecordingLibrary lib;
    lib.pendingQueries = 1000;
    const auto r = run (lib);
    EXPECT_EQ (std::count (lib.calls.begin(), lib.calls.end(), "pending"), 182);
    EXPECT_EQ (r.slept, 182 * 1000);

    keys->setDword (DriverInstaller::productKey, "DriverVersion", 1);
    RecordingLibrary removal;
    const auto r2 = run (removal);
    // Start 1 query, settle 5 s and 1 query, final 1 query: every query sleeps a second.
    EXPECT_EQ (r2.slept, 1000 + 5000 + 1000 + 1000);
}

TEST_F (DriverInstallerSequence, PackageModes)
{
    keys->setDword (DriverInstaller::productKey, "DriverVersion", 0x03010100);
    RecordingLibrary lib;
    const auto r = run (lib, DriverInstaller::Mode::system);
    EXPECT_EQ (r.status, 0);
    EXPECT_TRUE (r.shown.empty());
    EXPECT_TRUE (r.started.empty());

    RecordingLibrary removal;
    const auto r2 = run (removal, DriverInstaller::Mode::remove);
    EXPECT_EQ (r2.status, 0);
    EXPECT_EQ (removal.calls.back(), "copylist Plekdrv.inf");
    EXPECT_FALSE (keys->getDword (DriverInstaller::productKey, "DriverVersion").has_value());
    EXPECT_EQ (std::count (removal.calls.begin(), removal.calls.end(), "update Plekdrv.inf"), 0);
}

// A user's run: what the system step's exit status makes of it, and which of its lines reach the log.
TEST_F (DriverInstallerSequence, UsersRunAroundTheSystemStep)
{
    struct Case
    {
        int stepStatus, status;
        std::vector<int> shown;
        std::vector<std::string> started;
    };
    const std::vector<Case> cases {
        { 0, 0, { 110, 108 }, { "PKQuitExec", "InitPlek", "Plektra" } },
        { DriverInstaller::pendingAtStart, DriverInstaller::pendingAtStart, { 110, 106 }, { "PKQuitExec" } },
        { DriverInstaller::pendingAfterRescan, DriverInstaller::pendingAfterRescan, { 110, 106 }, { "PKQuitExec" } },
        { DriverInstaller::updateFailed, DriverInstaller::updateFailed, { 110, 109 }, { "PKQuitExec" } },
        { 126, DriverInstaller::updateFailed, { 110, 109 }, { "PKQuitExec" } }, // the password dialog was dismissed
        { 127, DriverInstaller::updateFailed, { 110, 109 }, { "PKQuitExec" } }, // not authorised
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stepStatus);
        RecordingLibrary lib;
        Outcome r;
        DriverInstaller installer (lib, recording (r));
        const int status = installer.runWithSystemStep ([&] (const std::function<void (const std::string&)>& report) {
            report ("0B9589C1-C8E8-4870-B0C8-E73DF194C161");
            report ("Error executing command as another user: Not authorized");
            report ("0B9589C1-C8E8-4870-B0C8-E73DF194C16"); // cut short
            return c.stepStatus;
        });
        EXPECT_EQ (status, c.status);
        EXPECT_EQ (r.shown, c.shown);
        EXPECT_EQ (r.started, c.started);
        EXPECT_TRUE (lib.calls.empty()) << "the user's run called the library itself";
        const auto markers = logged();
        std::vector<std::string> expected { "E2BA713C-7DB9-4506-9A01-D5DE8EF30A10", "0B9589C1-C8E8-4870-B0C8-E73DF194C161" };
        if (c.status == 0)
            expected.insert (expected.end(), { "0B9589C1-C8E8-4870-B0C8-E73DF194C125", "E588CB43-F387-4fa9-9887-810CE4402E2A" });
        EXPECT_EQ (markers, expected);
    }
}

// The system step leaves the markers of the user's steps to the user's run and reports the rest.
TEST_F (DriverInstallerSequence, SystemStepReportsItsOwnMarkers)
{
    RecordingLibrary lib;
    std::vector<std::string> reported;
    DriverInstaller::Environment env;
    env.ownFolder = dir / "own";
    env.machineKeys = keys;
    env.sleep = [] (int) {};
    env.start = [] (const std::string&) { ADD_FAILURE() << "the system step started a program"; };
    env.reportStep = [&] (const std::string& m) { reported.push_back (m); };
    DriverInstaller installer (lib, env);
    EXPECT_EQ (installer.run (DriverInstaller::Mode::system), 0);
    ASSERT_EQ (reported.size(), 9u);
    EXPECT_EQ (reported.front(), "0B9589C1-C8E8-4870-B0C8-E73DF194C161");
    EXPECT_EQ (reported.back(), "0B9589C1-C8E8-4870-B0C8-E73DF194C124");
}

// The sequence over the real library, on a temporary root.
TEST_F (DriverInstallerSequence, RealLibraryOnATemporaryRoot)
{
    const auto root = plektra::test::freshDir ("installer-root");
    setup::SystemAccess access;
    access.root = root;
    access.machineKeys = setup::SystemAccess::machineKeysUnder (root);
    std::vector<std::string> commands;
    access.run = [&] (const std::vector<std::string>& argv) {
        commands.push_back (argv.front());
        return 0;
    };
    access.presentHardwareIds = [] { return std::vector<std::string> { "USB\\VID_2E7A&PID_0300" }; };
    access.deviceEventsPending = [] { return false; };
    access.endProgram = [] (const fs::path&) { return std::optional<std::vector<unsigned>> (std::vector<unsigned> {}); };
    access.programDir = root / "usr/lib/plektra";
    access.privileged = true;
    setup::useSystem (access);

    DriverInstaller::Environment env;
    env.ownFolder = PLEKTRA_DRIVER_PACKAGE;
    env.machineKeys = access.machineKeys;
    env.sleep = [] (int) {};
    env.show = [] (int, DriverInstaller::Icon) {};
    env.start = [] (const std::string&) {};
    auto lib = DriverInstaller::harve();
    DriverInstaller installer (*lib, env);
    EXPECT_EQ (installer.run (DriverInstaller::Mode::interactive), 0);
    EXPECT_EQ (access.machineKeys->getDword (DriverInstaller::productKey, "DriverVersion"), 0x03010100u);
    // The program's start-up check finds the record under its own names, recent enough to start.
    const auto recorded = access.machineKeys->getDword (CPKDriverCheck::registryKey, CPKDriverCheck::registryValue);
    ASSERT_TRUE (recorded.has_value());
    EXPECT_GE (*recorded, CPKDriverCheck::lowestDriverVersion);
    EXPECT_TRUE (fs::exists (root / "etc/udev/rules.d/70-plektra.rules"));
    EXPECT_EQ (ZIVORID_EnumerateDevNodes ("USB\\VID_2E7A&PID_0300", 1), 1);

    // Removal leaves none of the driver's files, but the user's settings.
    access.machineKeys->setDword (DriverInstaller::productKey, "OutLatency", 128);
    EXPECT_EQ (installer.run (DriverInstaller::Mode::remove), 0);
    EXPECT_FALSE (fs::exists (root / "etc/udev/rules.d/70-plektra.rules"));
    EXPECT_FALSE (fs::exists (root / "etc/systemd/user/plekdrvd.socket"));
    EXPECT_FALSE (access.machineKeys->getDword (DriverInstaller::productKey, "DriverVersion").has_value());
    EXPECT_EQ (access.machineKeys->getDword (DriverInstaller::productKey, "OutLatency"), 128u);
}
} // namespace
} // namespace plektra::tools
