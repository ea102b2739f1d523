#include "platform/PrivateSockets.h"
#include "platform/SingleInstance.h"
#include "tests/platform/ScopedEnv.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace plektra::platform;

namespace
{
constexpr uid_t nobody = 65534;

// A private socket folder is looked for with PLEKTRA_HOME unset, XDG_RUNTIME_DIR as given and
// the temporary folder moved into the test's own.
struct SocketFolders
{
    ScopedEnv env;
    std::filesystem::path temp = plektra::test::freshDir ("sockets-temp");
    std::filesystem::path own = temp / ("plektra-" + std::to_string (::geteuid()));

    SocketFolders()
    {
        env.unset ("PLEKTRA_HOME");
        env.unset ("XDG_RUNTIME_DIR");
        env.set ("TMPDIR", temp.string());
    }
    std::string path (std::string& error) const { return privateSocketPath ("plekdrv.sock", error); }
};

std::filesystem::path folderWithMode (const std::string& stem, mode_t mode)
{
    const auto dir = plektra::test::freshDir (stem);
    ::chmod (dir.c_str(), mode);
    return dir;
}
} // namespace

TEST (PrivateSockets, ARuntimeFolderOfOurOwnIsUsedAsItStands)
{
    SocketFolders f;
    const auto runtime = folderWithMode ("runtime-ours", 0700);
    f.env.set ("XDG_RUNTIME_DIR", runtime.string());
    std::string error;
    EXPECT_EQ (f.path (error), (runtime / "plekdrv.sock").string()) << error;
}

// XDG_RUNTIME_DIR that others can reach is passed over for a folder of our own in the temporary
// folder, made 0700.
TEST (PrivateSockets, AnOpenOrMissingRuntimeFolderGivesWayToAFolderOfOurOwn)
{
    for (const char* runtime : { "open", "missing", "relative" })
    {
        SCOPED_TRACE (runtime);
        SocketFolders f;
        if (std::string (runtime) == "open")
            f.env.set ("XDG_RUNTIME_DIR", folderWithMode ("runtime-open", 0777).string());
        else if (std::string (runtime) == "missing")
            f.env.set ("XDG_RUNTIME_DIR", (f.temp / "no-such-folder").string());
        else
            f.env.set ("XDG_RUNTIME_DIR", "run/user");
        std::string error;
        EXPECT_EQ (f.path (error), (f.own / "plekdrv.sock").string()) << error;
        struct stat st {};
        ASSERT_EQ (::lstat (f.own.c_str(), &st), 0);
        EXPECT_TRUE (S_ISDIR (st.st_mode));
        EXPECT_EQ (st.st_mode & 0777, 0700u);
        EXPECT_EQ (st.st_uid, ::geteuid());
    }
}

// A folder of that name that someone else made first (or opened, or linked elsewhere) is refused,
// never taken over or loosened: the socket goes nowhere and the reason is told.
TEST (PrivateSockets, AFolderWithTheWrongOwnerModeOrKindIsRefused)
{
    struct Case
    {
        const char* what;
        std::function<void (const std::filesystem::path&)> make;
        const char* said;
        plektra::platform::FolderFault fault;
        const char* detail; // what the check tells besides the fault, for the user's alert
    };
    using plektra::platform::FolderFault;
    const Case cases[] = {
        { "open to the group", [] (auto& p) { std::filesystem::create_directory (p); ::chmod (p.c_str(), 0750); }, "mode 0750",
          FolderFault::openToOthers, "0750" },
        { "open to all", [] (auto& p) { std::filesystem::create_directory (p); ::chmod (p.c_str(), 0777); }, "mode 0777",
          FolderFault::openToOthers, "0777" },
        { "another user's",
          [] (auto& p) {
              std::filesystem::create_directory (p);
              ::chmod (p.c_str(), 0700);
              ASSERT_EQ (::chown (p.c_str(), nobody, nobody), 0) << "the test hands a folder to another user, which takes root";
          },
          "belongs to user 65534", FolderFault::otherOwner, "65534" },
        { "a link to a folder of ours",
          [] (auto& p) { std::filesystem::create_directory_symlink (folderWithMode ("link-target", 0700), p); }, "but a link",
          FolderFault::link, "" },
        { "a file", [] (auto& p) { std::ofstream (p) << "x"; }, "is not a folder", FolderFault::notAFolder, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SocketFolders f;
        c.make (f.own);
        const auto check = plektra::platform::checkPrivateFolder (f.own.string());
        EXPECT_EQ (check.fault, c.fault);
        EXPECT_EQ (check.detail, c.detail);
        EXPECT_NE (check.why.find (f.own.string()), std::string::npos) << check.why;
        std::string error;
        EXPECT_EQ (f.path (error), "");
        EXPECT_NE (error.find (c.said), std::string::npos) << error;
        // Nothing was made or changed there.
        EXPECT_FALSE (std::filesystem::exists (f.own / "plekdrv.sock"));
    }
    // Nothing there at all: the check says the system's reason.
    SocketFolders f;
    const auto missing = plektra::platform::checkPrivateFolder ((f.own / "missing").string());
    EXPECT_EQ (missing.fault, FolderFault::unusable);
    EXPECT_EQ (missing.detail, std::strerror (ENOENT));
}

TEST (PrivateSockets, PlektraHomeKeepsItsSocketsApart)
{
    SocketFolders f;
    const auto home = plektra::test::freshDir ("sockets-home");
    f.env.set ("PLEKTRA_HOME", home.string());
    const auto runtime = folderWithMode ("runtime-ours", 0700);
    f.env.set ("XDG_RUNTIME_DIR", runtime.string());
    std::string error;
    EXPECT_EQ (f.path (error), (home / "runtime" / "plekdrv.sock").string()) << error;
    struct stat st {};
    ASSERT_EQ (::lstat ((home / "runtime").c_str(), &st), 0);
    EXPECT_EQ (st.st_mode & 0777, 0700u);

    // A home's runtime folder that others can reach is refused as well.
    ::chmod ((home / "runtime").c_str(), 0755);
    EXPECT_EQ (f.path (error), "");
    EXPECT_NE (error.find ("mode 0755"), std::string::npos) << error;

    // Homes too deep for a socket's address still get sockets of their own, one per home.
    std::string deepA = (f.temp / std::string (90, 'a')).string(), deepB = (f.temp / std::string (90, 'b')).string();
    f.env.set ("PLEKTRA_HOME", deepA);
    const auto a = f.path (error);
    f.env.set ("PLEKTRA_HOME", deepB);
    const auto b = f.path (error);
    EXPECT_EQ (a.rfind (runtime.string() + "/", 0), 0u) << a;
    EXPECT_EQ (b.rfind (runtime.string() + "/", 0), 0u) << b;
    EXPECT_NE (a, b);
}

namespace
{
// Runs `body` in a child that has become user nobody; its exit code.
int asNobody (const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child == 0)
    {
        if (::setgid (nobody) != 0 || ::setuid (nobody) != 0)
            ::_exit (100);
        ::_exit (body());
    }
    int status = 0;
    ::waitpid (child, &status, 0);
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}
} // namespace

// Our instance takes no command line from another user, and hands ours to no other user's.
TEST (PrivateSockets, TheSingleInstanceSocketTalksToOurOwnUserOnly)
{
    ASSERT_EQ (::geteuid(), 0u) << "the test becomes another user, which takes root";
    const auto dir = plektra::test::sharedFolder ("instance-peer");
    // Shared as /tmp is: another user cannot remove our socket. Without the sticky bit, the other
    // user's start, refused before it had sent its line, took the socket for a dead one and removed it.
    std::filesystem::permissions (dir, std::filesystem::perms::sticky_bit, std::filesystem::perm_options::add);
    const auto path = (dir / "Plektra.sock").string();
    {
        std::atomic<int> heard { 0 };
        SingleInstance ours (path);
        ASSERT_FALSE (ours.handOverOrListen ("first", [&] (const std::string&) { ++heard; }));
        ASSERT_TRUE (ours.isListening());
        ::chmod (path.c_str(), 0777);   // as if another user could reach it
        testing::internal::CaptureStderr();
        const int sent = asNobody ([&] {
            SingleInstance theirs (path);
            return theirs.handOverOrListen ("/home/other/song.mp3", nullptr) ? 1 : 0;
        });
        // The one hand-over of our own user comes after it, and is heard alone.
        SingleInstance again (path);
        EXPECT_TRUE (again.handOverOrListen ("second", nullptr));
        EXPECT_TRUE (plektra::test::waitUntil ([&] { return heard.load() >= 1; }));
        const auto said = testing::internal::GetCapturedStderr();
        EXPECT_EQ (heard.load(), 1) << "exit code of the other user's start: " << sent;
        EXPECT_NE (said.find ("refused a start of user 65534"), std::string::npos) << said;
    }
    // Another user listening where we look gets nothing of ours.
    std::filesystem::remove (path);
    int ready[2];
    ASSERT_EQ (::pipe (ready), 0);
    const pid_t other = ::fork();
    if (other == 0)
    {
        if (::setgid (nobody) != 0 || ::setuid (nobody) != 0)
            ::_exit (100);
        const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr {};
        addr.sun_family = AF_UNIX;
        std::strncpy (addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        if (::bind (fd, reinterpret_cast<sockaddr*> (&addr), sizeof addr) != 0 || ::listen (fd, 4) != 0)
            ::_exit (101);
        ::chmod (path.c_str(), 0777);
        [[maybe_unused]] auto w = ::write (ready[1], "r", 1);
        // Ends with how many bytes of a command line reached it.
        const int client = ::accept (fd, nullptr, nullptr);
        char buf[256];
        const auto n = client >= 0 ? ::recv (client, buf, sizeof buf, 0) : 0;
        ::_exit (n > 0 ? 1 : 0);
    }
    char r;
    ASSERT_EQ (::read (ready[0], &r, 1), 1);
    testing::internal::CaptureStderr();
    {
        SingleInstance ours (path);
        EXPECT_FALSE (ours.handOverOrListen ("/home/me/private song.mp3", nullptr)) << "handed to another user's listener";
    }
    const auto said = testing::internal::GetCapturedStderr();
    EXPECT_NE (said.find ("served by user 65534"), std::string::npos) << said;
    ::kill (other, SIGTERM);
    int status = 0;
    ::waitpid (other, &status, 0);
    EXPECT_FALSE (WIFEXITED (status) && WEXITSTATUS (status) == 1) << "the other user read our command line";
    ::close (ready[0]);
    ::close (ready[1]);
    std::filesystem::remove_all (dir);
}
