#pragma once

#include <string>
#include <sys/types.h>

// Where this user's sockets live, and who is at the other end of one. A socket in a folder that
// others can write to can be taken first, replaced or linked elsewhere by another local user, who
// would then serve our programs or read what they send; so sockets go only into a folder that is
// ours alone, and both ends of a connection check that the other is the same user.
namespace plektra::platform
{
// What keeps a folder from being ours alone.
enum class FolderFault
{
    none,
    unusable,    // nothing can be read there (missing, no access): `detail` is the system's reason
    notAFolder,
    link,        // a link, wherever it points
    otherOwner,  // `detail` is the owner's user number
    openToOthers // `detail` is the mode ("0777")
};

struct FolderCheck
{
    FolderFault fault = FolderFault::none;
    std::string detail;
    std::string why; // one line naming the folder and the fault; empty when there is none
    int error = 0;   // `unusable`: the system's error number (errno) that `detail` words; 0 when none
};

// Whether `folder` is ours alone: a directory itself (not a link to one), owned by this user, with
// no access for group or others; and, when it is not, what is wrong.
FolderCheck checkPrivateFolder (const std::string& folder);
// The same, as a yes or no with `why` said when it is not.
bool isPrivateFolder (const std::string& folder, std::string& why);

// "plektra-<uid>" in the temporary folder ($TMPDIR, else /tmp): this user's folder there, which
// whoever needs it first makes 0700 and every user of it checks with isPrivateFolder.
std::string ownFolderInTemp();

// The folder for this user's sockets, made when missing: $PLEKTRA_HOME/runtime when PLEKTRA_HOME
// is set, else $XDG_RUNTIME_DIR when it is ours and 0700, else "plektra-<uid>" in the temporary
// folder, made 0700 and checked before use. Empty, with `error` said, when none is ours.
std::string privateSocketFolder (std::string& error);

// "<folder>/<name>" in that folder. Under a PLEKTRA_HOME too deep for a socket's address, the
// socket goes into the user's ordinary socket folder under a name that carries a hash of the home,
// so that two homes still never meet. Empty, with `error` said, when there is no private folder.
std::string privateSocketPath (const std::string& name, std::string& error);

// The user at the other end of a connected Unix socket (-1 when it cannot be told).
long peerUid (int fd);
// Whether the peer may be served or trusted: the same user as this process, or root.
bool peerIsOurUser (int fd, long* uid = nullptr);
} // namespace plektra::platform
