#include "platform/PrivateSockets.h"

#include "platform/Folders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace plektra::platform
{
namespace
{
std::string absoluteEnv (const char* name)
{
    const char* v = std::getenv (name);
    return v != nullptr && v[0] == '/' ? std::string (v) : std::string();
}

// Makes the folder when it is missing (0700, whatever the umask), then checks whatever is there:
// a folder someone else made first is refused, never taken over.
bool makePrivateFolder (const std::string& folder, std::string& why)
{
    if (::mkdir (folder.c_str(), 0700) != 0 && errno != EEXIST)
    {
        why = "cannot make " + folder + ": " + std::strerror (errno);
        return false;
    }
    return isPrivateFolder (folder, why);
}

// The user's ordinary socket folder, PLEKTRA_HOME aside.
std::string ordinaryFolder (std::string& error)
{
    std::string runtimeWhy;
    if (const auto runtime = absoluteEnv ("XDG_RUNTIME_DIR"); ! runtime.empty())
    {
        // XDG_RUNTIME_DIR is the session's and is made by the login; it is used only as it stands.
        if (isPrivateFolder (runtime, runtimeWhy))
            return runtime;
        runtimeWhy = "XDG_RUNTIME_DIR is not used: " + runtimeWhy + "; ";
    }
    const auto own = ownFolderInTemp();
    std::string why;
    if (makePrivateFolder (own, why))
        return own;
    error = runtimeWhy + why;
    return {};
}

bool fitsAnAddress (const std::string& path)
{
    return path.size() < sizeof (sockaddr_un::sun_path);
}
} // namespace

std::string ownFolderInTemp()
{
    std::error_code e;
    auto temp = std::filesystem::temp_directory_path (e).string();
    if (e || temp.empty())
        temp = "/tmp";
    while (temp.size() > 1 && temp.back() == '/')
        temp.pop_back();
    return temp + "/plektra-" + std::to_string (::geteuid());
}

FolderCheck checkPrivateFolder (const std::string& folder)
{
    FolderCheck check;
    struct stat st {};
    if (::lstat (folder.c_str(), &st) != 0)
    {
        check.fault = FolderFault::unusable;
        check.error = errno;
        check.detail = std::strerror (check.error);
        check.why = folder + ": " + check.detail;
        return check;
    }
    if (S_ISLNK (st.st_mode))
    {
        check.fault = FolderFault::link;
        check.why = folder + " is not a folder but a link";
        return check;
    }
    if (! S_ISDIR (st.st_mode))
    {
        check.fault = FolderFault::notAFolder;
        check.why = folder + " is not a folder";
        return check;
    }
    if (st.st_uid != ::geteuid())
    {
        check.fault = FolderFault::otherOwner;
        check.detail = std::to_string (st.st_uid);
        check.why = folder + " belongs to user " + check.detail + ", not to user " + std::to_string (::geteuid());
        return check;
    }
    if ((st.st_mode & 077) != 0)
    {
        char mode[8];
        std::snprintf (mode, sizeof mode, "%04o", static_cast<unsigned> (st.st_mode & 07777));
        check.fault = FolderFault::openToOthers;
        check.detail = mode;
        check.why = folder + " is open to other users (mode " + check.detail + ", not 0700)";
    }
    return check;
}

bool isPrivateFolder (const std::string& folder, std::string& why)
{
    auto check = checkPrivateFolder (folder);
    why = std::move (check.why);
    return check.fault == FolderFault::none;
}

std::string privateSocketFolder (std::string& error)
{
    error.clear();
    if (const auto home = folders::plektraHome(); ! home.empty())
    {
        std::error_code e;
        std::filesystem::create_directories (home, e);
        const auto folder = home + "/runtime";
        if (makePrivateFolder (folder, error))
            return folder;
        return {};
    }
    return ordinaryFolder (error);
}

std::string privateSocketPath (const std::string& name, std::string& error)
{
    const auto folder = privateSocketFolder (error);
    if (folder.empty())
        return {};
    if (const auto path = folder + "/" + name; fitsAnAddress (path) || folders::plektraHome().empty())
        return path;
    const auto ordinary = ordinaryFolder (error);
    if (ordinary.empty())
        return {};
    return ordinary + "/" + std::to_string (std::hash<std::string> {}(folders::plektraHome())) + "-" + name;
}

long peerUid (int fd)
{
    ucred peer {};
    socklen_t length = sizeof peer;
    if (::getsockopt (fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || length != sizeof peer)
        return -1;
    return static_cast<long> (peer.uid);
}

bool peerIsOurUser (int fd, long* uid)
{
    const long peer = peerUid (fd);
    if (uid != nullptr)
        *uid = peer;
    return peer >= 0 && (peer == static_cast<long> (::geteuid()) || peer == 0);
}
} // namespace plektra::platform
