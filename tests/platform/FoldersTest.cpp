/*
 * Checks where the program's folders land under PLEKTRA_HOME, under the XDG variables and by
 * default, and when the temporary folder is refused. The tests change variables through a
 * ScopedEnv and work below directories from freshDir. folders::get gives a path alone, while
 * folders::use adds the reason for a refusal; in both, the create flag separates asking for a path
 * from making the folder. The FoldersXdg fixture clears the variables that would hide the
 * defaults, and its tests then set those they are about.
 */
#include "platform/Folders.h"
#include "platform/PrivateSockets.h"
#include "platform/wdm/DriverKey.h"
#include "tests/platform/ScopedEnv.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace plektra::platform;
using folders::Kind;

namespace
{
juce::File fileOf (const std::filesystem::path& p)
{
    return juce::File (juce::String (p.string()));
}
} // namespace

TEST (Folders, PlektraHomeMovesEveryFolder)
{
    ScopedEnv env;
    const auto home = plektra::test::freshDir ("home");
    env.set ("PLEKTRA_HOME", home.string());
    // None of these may leak through while PLEKTRA_HOME is set.
    env.set ("XDG_CONFIG_HOME", "/nonexistent/config");
    env.set ("XDG_DATA_HOME", "/nonexistent/data");
    env.set ("PLEKTRA_MACHINE_DIR", "/nonexistent/machine");
    env.set ("XDG_RUNTIME_DIR", "/nonexistent/runtime");

    const std::pair<Kind, const char*> cases[] = {
        { Kind::userApplicationData, "config" }, { Kind::commonApplicationData, "data" },
        { Kind::userMusic, "music" },            { Kind::machineSettings, "machine" },
        { Kind::userCache, "cache" },
        { Kind::temporary, "tmp" },
    };
    for (auto [kind, sub] : cases)
    {
        SCOPED_TRACE (sub);
        const auto expected = fileOf (home / sub);
        // The order matters: asking without create comes first, as the folder would otherwise
        // exist already and prove nothing. The path must be the same both times.
        EXPECT_EQ (folders::get (kind, false), expected);
        EXPECT_FALSE (expected.exists()) << "asking without create must not touch the disk";
        EXPECT_EQ (folders::get (kind, true), expected);
        EXPECT_TRUE (expected.isDirectory());
    }
}

TEST (Folders, RelativePlektraHomeIsMadeAbsolute)
{
    ScopedEnv env;
    env.set ("PLEKTRA_HOME", "relative/home");
    // Asked without create, so nothing is made in the directory the tests run from. A path left
    // relative would point elsewhere once the working directory changed.
    const auto f = folders::get (Kind::userApplicationData, false);
    EXPECT_TRUE (juce::File::isAbsolutePath (f.getFullPathName()));
    EXPECT_TRUE (f.getFullPathName().endsWith ("relative/home/config"));
}

// Everything PLEKTRA_HOME moves reads it alike: the sockets and the interface's kept settings land
// below the same absolute folder as the files, also when the variable is relative.
TEST (Folders, PlektraHomeMovesSocketsAndTheDriverKeyAlike)
{
    const auto base = plektra::test::freshDir ("relative-base");
    // The working directory belongs to the whole process, so it is kept here and put back at the
    // end. The checks in the loop are EXPECT, which carry on after a failure and so do not skip
    // that last step.
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path (base);
    ScopedEnv env;
    env.unset ("PLEKTRA_DRIVER_KEY_DIR");
    // Points away from the expected place, so a socket folder that followed this variable instead
    // of PLEKTRA_HOME would show.
    env.set ("XDG_RUNTIME_DIR", (base / "elsewhere").string());
    for (const std::string& value : { (base / "abs").string(), std::string ("rel/home"), std::string ("./rel/../dot") })
    {
        SCOPED_TRACE (value);
        env.set ("PLEKTRA_HOME", value);
        // An absolute right-hand side replaces base, so one expression serves all three values:
        // "rel/home" gives base/rel/home, and "./rel/../dot" gives base/dot once normalised.
        const auto home = (base / value).lexically_normal();
        EXPECT_EQ (folders::plektraHome(), home.string());
        std::string error;
        EXPECT_EQ (plektra::platform::privateSocketFolder (error), (home / "runtime").string()) << error;
        EXPECT_EQ (plektra::wdm::DriverKey::defaultFolder ("0000"), home / "data/plektra/PlekDRV/0000");
    }
    std::filesystem::current_path (before);
}

// Without HOME the interface's kept settings go where the account's home puts the user's data, never
// into a folder that every local user may write.
TEST (Folders, DriverKeyWithoutHomeStaysInTheUsersData)
{
    ScopedEnv env;
    for (const char* v : { "PLEKTRA_HOME", "PLEKTRA_DRIVER_KEY_DIR", "HOME", "XDG_DATA_HOME" })
        env.unset (v);
    // The account database still knows the home directory when HOME is unset, and the expected
    // path is built from it.
    const passwd* account = getpwuid (getuid());
    ASSERT_NE (account, nullptr);
    const auto folder = plektra::wdm::DriverKey::defaultFolder ("0000");
    EXPECT_EQ (folder, std::filesystem::path (account->pw_dir) / ".local/share/plektra/PlekDRV/0000");
    // Searching backwards from position 0 can match only at the very start, so a result of 0 would
    // mean that the folder lies below the temporary directory.
    EXPECT_NE (folder.string().rfind (std::filesystem::temp_directory_path().string(), 0), 0u) << folder;
}

// Gives each test a home of its own and a known environment, so that variables set in the session
// running the tests cannot change the results.
class FoldersXdg : public testing::Test
{
protected:
    void SetUp() override
    {
        home = plektra::test::freshDir ("xdg-home");
        env.unset ("PLEKTRA_HOME");
        env.set ("HOME", home.string());
        env.unset ("XDG_CONFIG_HOME");
        env.unset ("XDG_DATA_HOME");
        env.unset ("PLEKTRA_MACHINE_DIR");
        env.unset ("XDG_RUNTIME_DIR");
    }

    // Replaces the whole file, so nothing is left over from an earlier case. The folder is the
    // default one, read while XDG_CONFIG_HOME is unset.
    void writeUserDirs (const std::string& text)
    {
        std::filesystem::create_directories (home / ".config");
        fileOf (home / ".config" / "user-dirs.dirs").replaceWithText (text);
    }

    ScopedEnv env;
    std::filesystem::path home;
};

TEST_F (FoldersXdg, DefaultsFollowTheXdgRules)
{
    EXPECT_EQ (folders::get (Kind::userApplicationData, false), fileOf (home / ".config"));
    EXPECT_EQ (folders::get (Kind::commonApplicationData, false), fileOf (home / ".local/share"));
    EXPECT_EQ (folders::get (Kind::userMusic, false), fileOf (home / "Music"));
    // Lies outside the test's home, so it is asked for but not created.
    EXPECT_EQ (folders::get (Kind::machineSettings, false), juce::File ("/etc/plektra"));

    env.set ("XDG_CONFIG_HOME", (home / "cfg").string());
    env.set ("XDG_DATA_HOME", (home / "share").string());
    env.set ("PLEKTRA_MACHINE_DIR", (home / "machine").string());
    EXPECT_EQ (folders::get (Kind::userApplicationData, false), fileOf (home / "cfg"));
    EXPECT_EQ (folders::get (Kind::commonApplicationData, false), fileOf (home / "share"));
    EXPECT_EQ (folders::get (Kind::machineSettings, false), fileOf (home / "machine"));

    // Relative values are not valid XDG folders and fall back to the defaults.
    env.set ("XDG_CONFIG_HOME", "cfg");
    env.set ("XDG_DATA_HOME", "share");
    EXPECT_EQ (folders::get (Kind::userApplicationData, false), fileOf (home / ".config"));
    EXPECT_EQ (folders::get (Kind::commonApplicationData, false), fileOf (home / ".local/share"));
}

// Takes being recorded lie in a folder of this user's alone inside TMPDIR: made 0700, and one of
// that name that others can open is not taken (what lies in it may be anyone's).
TEST_F (FoldersXdg, TemporaryFolderIsThisUsersAloneInsideTmpdir)
{
    const auto tmp = home / "tmp";
    std::filesystem::create_directories (tmp);
    env.set ("TMPDIR", tmp.string());
    // The effective user id is part of the name, which keeps users who share one TMPDIR apart: id
    // 1000 gets plektra-1000.
    const auto own = fileOf (tmp / ("plektra-" + std::to_string (::geteuid())));
    EXPECT_EQ (folders::get (Kind::temporary, false), own);
    EXPECT_FALSE (own.exists());
    EXPECT_EQ (folders::get (Kind::temporary, true), own);
    struct stat st {};
    ASSERT_EQ (0, ::stat (own.getFullPathName().toRawUTF8(), &st));
    // The mask drops the file type but keeps the set-id and sticky bits, so the mode has to be
    // exactly 0700.
    EXPECT_EQ (0700u, st.st_mode & 07777u);

    ::chmod (own.getFullPathName().toRawUTF8(), 0755);
    // An empty File stands for the refusal. The folder is turned down even with create, not
    // narrowed to 0700 again.
    EXPECT_EQ (folders::get (Kind::temporary, true), juce::File()) << "a folder others can open is not ours alone";
    EXPECT_EQ (folders::get (Kind::temporary, false), juce::File());
}

TEST_F (FoldersXdg, MusicFolderComesFromUserDirs)
{
    struct Case
    {
        const char* label;
        std::string file;
        std::string expected; // relative to home unless it starts with "/"
    };
    // A value that cannot be used gives Music below home, not an error. The last assignment
    // decides even when it is unusable: "$HOME/A" followed by "$HOME" gives Music, not A.
    const Case cases[] = {
        { "home-relative", "XDG_MUSIC_DIR=\"$HOME/Tunes\"\n", "Tunes" },
        { "absolute", "XDG_MUSIC_DIR=\"/srv/music library\"\n", "/srv/music library" },
        { "among other folders and comments",
          "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_MUSIC_DIR=\"$HOME/Musik\"\n"
          "XDG_VIDEOS_DIR=\"$HOME/Videos\"\n",
          "Musik" },
        { "commented out", "# XDG_MUSIC_DIR=\"/srv/music\"\n", "Music" },
        { "a longer variable name", "XDG_MUSIC_DIR_OLD=\"/srv/old\"\n", "Music" },
        { "turned off (points at home)", "XDG_MUSIC_DIR=\"$HOME/\"\n", "Music" },
        { "unquoted value is not the file's format", "XDG_MUSIC_DIR=/srv/music\n", "Music" },
        { "relative path", "XDG_MUSIC_DIR=\"music\"\n", "Music" },
        { "last line wins", "XDG_MUSIC_DIR=\"$HOME/A\"\nXDG_MUSIC_DIR=\"$HOME/B\"\n", "B" },
        { "a later line turns it off", "XDG_MUSIC_DIR=\"$HOME/A\"\nXDG_MUSIC_DIR=\"$HOME\"\n", "Music" },
        { "a longer name than HOME is another variable", "XDG_MUSIC_DIR=\"$HOME/A\"\nXDG_MUSIC_DIR=\"$HOMEfoo\"\n", "Music" },
        { "the home folder written out", "XDG_MUSIC_DIR=\"" + home.string() + "/\"\n", "Music" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        writeUserDirs (c.file);
        // Reading the first character is valid because no row leaves its expectation empty.
        const auto expected = c.expected[0] == '/' ? juce::File (juce::String (c.expected)) : fileOf (home / c.expected);
        EXPECT_EQ (folders::get (Kind::userMusic, false), expected);
    }

    // user-dirs.dirs is read from XDG_CONFIG_HOME when that is set.
    std::filesystem::create_directories (home / "cfg");
    // The file of the last case still lies in .config and would give Music, so FromCfg can come
    // only from the new place.
    fileOf (home / "cfg" / "user-dirs.dirs").replaceWithText ("XDG_MUSIC_DIR=\"$HOME/FromCfg\"\n");
    env.set ("XDG_CONFIG_HOME", (home / "cfg").string());
    EXPECT_EQ (folders::get (Kind::userMusic, false), fileOf (home / "FromCfg"));
}

// Why the take folder is not used is decided where the folder is: what is there and what the
// system said when it could not be made, with its error number; a folder merely not made yet,
// without `create`, is no refusal.
TEST (Folders, TheTemporaryFolderSaysWhyItIsRefused)
{
    struct Case
    {
        const char* what;
        // Prepares the fresh home before the folder is asked for. The lambdas capture nothing, so
        // a plain function pointer can hold them.
        void (*make) (const std::filesystem::path& home);
        bool create;
        FolderFault fault;
        int error;
        // Whether home/tmp is handed out. This is true for "not made yet" too, where the path is
        // given although nothing exists there.
        bool used;
    };
    const Case cases[] = {
        { "ours alone", [] (const std::filesystem::path&) {}, true, FolderFault::none, 0, true },
        { "not made yet", [] (const std::filesystem::path&) {}, false, FolderFault::none, 0, true },
        { "open to others",
          [] (const std::filesystem::path& h) {
              // The mode is set in a second step because the umask narrows the one given at
              // creation.
              std::filesystem::create_directory (h / "tmp");
              ::chmod ((h / "tmp").c_str(), 0777);
          },
          false, FolderFault::openToOthers, 0, false },
        { "a file", [] (const std::filesystem::path& h) { std::ofstream (h / "tmp") << "x"; }, true, FolderFault::notAFolder, 0, false },
        { "home is a file",
          [] (const std::filesystem::path& h) {
              // With a file in place of home, nothing can be made below it, and the system answers
              // ENOTDIR. This is the one case that expects an error number; the other refusals
              // come from what is found at the path.
              std::filesystem::remove_all (h);
              std::ofstream (h) << "x";
          },
          true, FolderFault::unusable, ENOTDIR, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ScopedEnv env;
        // A new home for each case, since the cases leave files, open folders or a replaced home
        // behind.
        const auto home = plektra::test::freshDir ("takehome");
        env.set ("PLEKTRA_HOME", home.string());
        c.make (home);
        const auto use = folders::use (Kind::temporary, c.create);
        EXPECT_EQ (use.refusal.fault, c.fault) << use.refusal.why;
        EXPECT_EQ (use.refusal.error, c.error);
        // Comparing two truth values checks both directions: the folder is handed out when it
        // should be and withheld when it should not.
        EXPECT_EQ (use.folder == fileOf (home / "tmp"), c.used) << use.folder.getFullPathName();
        // get must come to the same decision as use. With create it runs after the folder was
        // made, so it also covers a folder that is already there.
        EXPECT_EQ (folders::get (Kind::temporary, c.create) == fileOf (home / "tmp"), c.used);
        if (c.fault != FolderFault::none)
        {
            // The reason must name the path, so that whoever reads it knows which folder to look
            // at.
            EXPECT_NE (use.refusal.why.find ((home / "tmp").string()), std::string::npos) << use.refusal.why;
        }
        std::filesystem::remove_all (home);
    }
}
