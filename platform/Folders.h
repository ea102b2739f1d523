#pragma once

#include "platform/PrivateSockets.h"

#include <juce_core/juce_core.h>

// Where the program keeps its files on Linux. The Windows-side folders map to XDG folders:
//   per-user application data  -> $XDG_CONFIG_HOME (~/.config)
//   all-users application data -> $XDG_DATA_HOME (~/.local/share): a user-writable stand-in for the
//                                 machine-wide folder, since the program never runs as root
//   the user's music folder    -> $XDG_MUSIC_DIR (from user-dirs.dirs) or ~/Music
//   machine-wide settings      -> $PLEKTRA_MACHINE_DIR or /etc/plektra (the registry's machine hive)
//   the user's cache           -> $XDG_CACHE_HOME or ~/.cache
//   temporary files            -> "plektra-<uid>" in $TMPDIR or /tmp, this user's alone (mode 0700;
//                                 one of that name that is not is refused): takes being recorded
// Relative values of these variables are ignored, as the XDG rules ask. user-dirs.dirs is read
// from $XDG_CONFIG_HOME (~/.config); a music folder set to $HOME itself counts as unset.
// PLEKTRA_HOME=<dir> moves all of them under <dir> (config/, data/, music/, machine/, cache/, tmp/),
// which is what the tests use. Sockets have a folder of their own, checked as theirs alone
// (privateSocketFolder, PrivateSockets.h).
namespace plektra::platform::folders
{
enum class Kind
{
    userApplicationData,
    commonApplicationData,
    userMusic,
    machineSettings,
    userCache,
    temporary
};

// The folder, created first when `create` is set. An empty File when it cannot be determined, and
// for `temporary` when what is there is not this user's alone or, with `create`, cannot be made.
juce::File get (Kind kind, bool create);

// What `get` answers, with the reason when it refuses the folder or cannot make it: the one place
// that decides why a folder is not used, for whoever must tell the user. `refusal.fault` is none
// while the folder is used, or (without `create`) merely not made yet; `folder` is then what `get`
// gives. For `temporary` made with `create`, a folder that is not there afterwards always has its
// reason (`unusable`, with the system's error number when the system said one) and `folder` empty.
struct Use
{
    juce::File folder;
    FolderCheck refusal;
};
Use use (Kind kind, bool create);

// Where the folder of `kind` lies, whether or not it is there or usable (what `get` refused can be
// named to the user); an empty File when it cannot be determined.
juce::File pathOf (Kind kind);

// [any] PLEKTRA_HOME made absolute and normal (a relative value is taken from the working folder);
// empty when unset. The one reader of the variable: everything it moves asks here.
std::string plektraHome();

// [any] The folder user-dirs.dirs names for XDG_<name>_DIR (`name` "MUSIC", "DOWNLOAD"...), read
// as the shell that sources it would: the last assignment wins, "$HOME" starts a path only when a
// "/" or nothing follows it. Empty when unset, unreadable, or set to the home folder itself (which
// turns the folder off). PLEKTRA_HOME does not move it.
std::string userDirsEntry (const std::string& name);
} // namespace plektra::platform::folders
