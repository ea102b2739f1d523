#pragma once

#include "device/setup/Harve.h"
#include "device/setup/InstallManager.h"
#include "device/setup/SystemAccess.h"
#include "platform/KeyStore.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>

namespace plektra::setup::test
{
namespace fs = std::filesystem;

inline std::string readText (const fs::path& p)
{
    std::ifstream in (p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeText (const fs::path& p, const std::string& text)
{
    fs::create_directories (p.parent_path());
    std::ofstream (p, std::ios::binary) << text;
}

// The library on a temporary root: commands are recorded, never run; the devices plugged in and the
// processes ended are the test's.
class SetupFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = plektra::test::freshDir ("setup-root");
        keys = SystemAccess::machineKeysUnder (root);
        SystemAccess a;
        a.root = root;
        a.machineKeys = keys;
        a.run = [this] (const std::vector<std::string>& argv) {
            std::lock_guard<std::mutex> g (commandsLock);
            commands.push_back (argv);
            return 0;
        };
        a.presentHardwareIds = [this] { return present; };
        a.deviceEventsPending = [this] { return pending; };
        a.endProgram = [this] (const fs::path& program) -> std::optional<std::vector<unsigned>> {
            ended.push_back (program);
            return std::vector<unsigned> {};
        };
        a.programDir = root / "usr/lib/plektra";
        a.privileged = true;
        a.triggerUdev = true; // recorded, never run
        a.userHome = root / "home/user";
        access = a;
        useSystem (access);
        logPath = root / "harve.log";
    }

    void enableLog() { ASSERT_EQ (ZIVORID_EnableLogging (logPath.c_str()), 1); }
    std::string log() const { return readText (logPath); }
    // The log's lines without their time stamps.
    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        std::istringstream in (log());
        std::string l;
        static const std::regex stamp (R"(^\d\d:\d\d:\d\d:\d\d\d  )");
        while (std::getline (in, l))
            out.push_back (std::regex_replace (l, stamp, ""));
        return out;
    }
    bool logHas (const std::string& line) const
    {
        const auto all = lines();
        return std::find (all.begin(), all.end(), line) != all.end();
    }
    fs::path package (const std::string& name) const { return fs::path (PLEKTRA_DRIVER_PACKAGE) / name; }
    std::string joined (const std::vector<std::string>& argv) const
    {
        std::string s;
        for (const auto& a : argv)
            s += (s.empty() ? "" : " ") + a;
        return s;
    }
    bool ran (const std::string& command) const
    {
        for (const auto& c : commands)
            if (joined (c) == command)
                return true;
        return false;
    }

    fs::path root, logPath;
    std::shared_ptr<platform::KeyStore> keys;
    SystemAccess access;
    std::vector<std::string> present;
    bool pending = false;
    std::mutex commandsLock;
    std::vector<std::vector<std::string>> commands;
    std::vector<fs::path> ended;
};
} // namespace plektra::setup::test
