/*
 * Loads the co-installer as a shared library, calls its entry point as a setup would, and judges
 * it by the driver ranks it leaves and the text of its log. The requests work on a driver list
 * held by the test, reached through a table of callbacks, so a choice shows up as a changed rank.
 * The root folder is named in the environment before the library is loaded, because loading and
 * unloading already write to the log. For the same reason the fixture loads and unloads the
 * library explicitly.
 */
#include "device/setup/SetupApi.h"
#include "tests/device/setup/SetupFixture.h"

#include <dlfcn.h>

namespace plektra::setup::test
{
namespace
{
// The driver list a request sees: INF files and their ranks.
struct FakeList
{
    std::vector<std::string> infs;
    // Runs parallel to infs: driver i has its file in infs[i] and its rank in ranks[i], so both
    // need the same length.
    std::vector<std::uint32_t> ranks;

    static FakeList& of (void* o) { return *static_cast<FakeList*> (o); }
    PKDeviceSet set()
    {
        // The lambdas capture nothing, so they convert to plain function pointers and find the
        // list through this pointer alone. The FakeList must outlive the set and must not move.
        return { this,
                 [] (void* o, const PKDeviceRecord*, std::uint32_t, std::uint32_t i, PKDriverRecord* out) -> std::uint32_t {
                     // This ends the caller's walk over the list; an empty list already answers so
                     // for index 0.
                     if (i >= of (o).infs.size())
                         return PK_ERROR_NO_MORE_ITEMS;
                     std::snprintf (out->description, sizeof out->description, "driver %u", i);
                     return 0;
                 },
                 [] (void* o, const PKDeviceRecord*, std::uint32_t, std::uint32_t i, PKDriverDetail* out) -> std::uint32_t {
                     std::snprintf (out->infFileName, sizeof out->infFileName, "%s", of (o).infs[i].c_str());
                     return 0;
                 },
                 [] (void* o, const PKDeviceRecord*, std::uint32_t, std::uint32_t i, PKDriverInstallParams* out) -> std::uint32_t {
                     out->rank = of (o).ranks[i];
                     return 0;
                 },
                 [] (void* o, const PKDeviceRecord*, std::uint32_t, std::uint32_t i, const PKDriverInstallParams* in) -> std::uint32_t {
                     // The new rank goes straight back into the list, where the test reads the
                     // outcome.
                     of (o).ranks[i] = in->rank;
                     return 0;
                 },
                 [] (void*, const PKDeviceRecord*, PKDeviceInstallParams* out) -> std::uint32_t {
                     out->flags = 0;
                     return 0;
                 } };
    }
};

class Subin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = plektra::test::freshDir ("subin-root");
        ::setenv ("PLEKTRA_SETUP_ROOT", root.c_str(), 1);
        fs::create_directories (logDir());
    }
    void TearDown() override
    {
        // Unloading logs a line of its own, so it comes while the root is still set.
        unload();
        ::unsetenv ("PLEKTRA_SETUP_ROOT");
    }
    void load()
    {
        // RTLD_NOLOAD only asks whether the library is in memory. A leftover copy would make the
        // next dlopen just add a reference, and the start-up code that the log test relies on
        // would not run again.
        ASSERT_EQ (::dlopen (PLEKTRA_SUBIN_SO, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the co-installer is still loaded";
        lib = ::dlopen (PLEKTRA_SUBIN_SO, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE (lib, nullptr);
        entry = reinterpret_cast<PKCoinstallerEntry> (::dlsym (lib, "ZivoridSubinstaller"));
        ASSERT_NE (entry, nullptr);
    }
    void unload()
    {
        if (lib != nullptr)
            ::dlclose (lib);
        // Clearing the handle makes a second call do nothing, as when a test has unloaded and
        // TearDown follows. The entry pointer may only be called between load and unload.
        lib = nullptr;
    }
    fs::path logDir() const { return root / "var/log/plektra"; }
    fs::path logFile() const { return logDir() / "libSubin.log"; }
    std::string inf (const std::string& name, const std::string& text)
    {
        writeText (root / name, text);
        return (root / name).string();
    }

    fs::path root;
    void* lib = nullptr;
    PKCoinstallerEntry entry = nullptr;
};

TEST_F (Subin, RanksTheMarkedDriverFirst)
{
    load();
    const auto marked = inf ("marked.inf", "; #~#PLEKTRA-SUBIN#~#\n[Version]\n");
    const auto marked2 = inf ("marked2.inf", "; again #~#PLEKTRA-SUBIN#~# here\n");
    const auto plain = inf ("plain.inf", "; nothing\n");
    // The marker counts on the first line only, so this file has to be treated like an unmarked
    // one.
    const auto second = inf ("second.inf", "; first line\n; #~#PLEKTRA-SUBIN#~#\n");
    const auto empty = inf ("empty.inf", "");
    struct Case
    {
        const char* what;
        std::vector<std::string> infs;
        bool withDevice;
        std::vector<std::uint32_t> ranks;
    };
    // In the first case index 0 is unmarked, index 1 is the first marked file and gets rank 0, and
    // index 2 keeps its 9 although it is marked too.
    const std::vector<Case> cases {
        { "two marked: the first wins", { plain, marked, marked2 }, true, { 9, 0, 9 } },
        { "none marked: index 0 wins", { plain, second, empty }, true, { 0, 9, 9 } },
        { "no candidates", {}, true, {} },
        { "no device: the class list", { plain, marked }, false, { 9, 0 } },
        { "unreadable file is skipped", { (root / "missing.inf").string(), marked }, true, { 9, 0 } },
    };
    for (const auto& c : cases)
    {
        // Every rank starts at 9, so a 0 afterwards can only have been written through the set.
        FakeList list { c.infs, std::vector<std::uint32_t> (c.infs.size(), 9) };
        auto set = list.set();
        PKDeviceRecord device {};
        PKCoinstallerContext context {};
        EXPECT_EQ (entry (PK_DIF_SELECTBESTCOMPATDRV, &set, c.withDevice ? &device : nullptr, &context), 0u) << c.what;
        EXPECT_EQ (list.ranks, c.ranks) << c.what;
    }
    const auto text = readText (logFile());
    EXPECT_NE (text.find ("INFO: Enumerating compatible device drivers selected by the calling setup ...\n"
                          ),
               std::string::npos);
    // The two lines follow each other directly only if no driver was looked at in between, which
    // is the case with the empty list. The search runs over the log of all five cases.
    EXPECT_TRUE (std::regex_search (text, std::regex (R"(Enumerating compatible device drivers selected by the calling setup \.\.\.\n)"
                                                      R"(\d\d:\d\d:\d\d:\d\d\d  INFO: Enumeration finished\.\n)")))
        << "no candidates: the enumeration ends at once";
    EXPECT_NE (text.find ("File doesn´t contain Co-installer specific informations. Continue...\n"), std::string::npos);
    EXPECT_NE (text.find ("ERROR: GetSpecificSubinstInfos: opening \"" + (root / "missing.inf").string() + "\" failed.\n"), std::string::npos);

    // Every other request only logs its name.
    const auto before = readText (logFile()).size();
    // These requests get no set, device or context, so they must succeed without touching them.
    EXPECT_EQ (entry (PK_DIF_INSTALLDEVICE, nullptr, nullptr, nullptr), 0u);
    EXPECT_EQ (entry (0x99, nullptr, nullptr, nullptr), 0u);
    const auto added = readText (logFile()).substr (before);
    // The match covers all the added text, so one extra log line would fail it.
    EXPECT_TRUE (std::regex_match (added, std::regex (R"(\d\d:\d\d:\d\d:\d\d\d  INFO: DIF_INSTALLDEVICE\n)"
                                                      R"(\d\d:\d\d:\d\d:\d\d\d  INFO: unrecognized DIF code 0x00000099\n)")))
        << added;
}

TEST_F (Subin, LogIsMovedAsideOnlyWhenOverSize)
{
    // The limit is exact: 128000 bytes still stay in place, and one byte more moves the log aside.
    for (const auto& [size, movedAside] : std::vector<std::pair<std::size_t, bool>> { { 128001, true }, { 128000, false } })
    {
        fs::remove (logDir() / "libSubin.bak");
        writeText (logDir() / "libSubin.bak", "older backup");
        writeText (logFile(), std::string (size, 'x'));
        load();
        unload();
        if (movedAside)
        {
            // The size shows that the full old log replaced the earlier backup.
            EXPECT_EQ (fs::file_size (logDir() / "libSubin.bak"), size);
            // The fresh log holds just the two lines of this load and unload, with nothing carried
            // over.
            EXPECT_TRUE (std::regex_match (readText (logFile()), std::regex (R"(\d\d:\d\d:\d\d:\d\d\d  INFO: \]DllMain: DLL_PROCESS_ATTACH\n)"
                                                                             R"(\d\d:\d\d:\d\d:\d\d\d  INFO: DllMain: DLL_PROCESS_DETACH\n)")));
        }
        else
        {
            EXPECT_EQ (readText (logDir() / "libSubin.bak"), "older backup");
            // Below the limit the same lines are appended, so the file grows.
            EXPECT_GT (fs::file_size (logFile()), size);
        }
    }
    // A folder it may not write leaves it loadable and silent.
    fs::remove_all (logDir());
    // A plain file under the folder's name keeps the log from being opened or the folder from
    // being made.
    writeText (logDir(), "not a folder");
    load();
    EXPECT_EQ (entry (PK_DIF_REMOVE, nullptr, nullptr, nullptr), 0u);
}
} // namespace
} // namespace plektra::setup::test
