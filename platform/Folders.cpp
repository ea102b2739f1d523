#include "platform/Folders.h"

#include "platform/PrivateSockets.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plektra::platform::folders
{
namespace
{
// An environment value that names an absolute folder; the XDG rules say relative ones are ignored.
std::string absoluteEnv (const char* name)
{
    const char* v = std::getenv (name);
    if (v == nullptr || v[0] != '/')
        return {};
    return v;
}

std::string homeFolder()
{
    if (auto h = absoluteEnv ("HOME"); ! h.empty())
        return h;
    if (const passwd* pw = getpwuid (getuid()); pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] == '/')
        return pw->pw_dir;
    return {};
}

std::string configHome()
{
    if (auto c = absoluteEnv ("XDG_CONFIG_HOME"); ! c.empty())
        return c;
    auto home = homeFolder();
    return home.empty() ? std::string() : home + "/.config";
}

// XDG_<name>_DIR as user-dirs.dirs sets it: a line XDG_MUSIC_DIR="$HOME/Music" or an absolute path.
// A value that is just $HOME means the user turned the folder off, so the default stands.
std::string fromUserDirs (const std::string& config, const std::string& home, const juce::String& variable)
{
    if (config.empty())
        return {};
    const juce::File dirsFile (juce::String (config) + "/user-dirs.dirs");
    if (! dirsFile.existsAsFile())
        return {};

    juce::StringArray lines;
    dirsFile.readLines (lines);
    std::string found;
    for (const auto& raw : lines)
    {
        const auto line = raw.trim();
        if (line.startsWithChar ('#') || ! line.startsWith (variable))
            continue;
        auto value = line.fromFirstOccurrenceOf ("=", false, false).trim();
        if (line.upToFirstOccurrenceOf ("=", false, false).trim() != variable)
            continue;
        // Each assignment replaces what came before; one of a value that names no folder (unquoted,
        // relative, "$HOMEfoo", which a shell reads as another, unset variable) leaves it unset.
        found.clear();
        if (value.length() < 2 || ! value.startsWithChar ('"') || ! value.endsWithChar ('"'))
            continue;
        value = value.substring (1, value.length() - 1).replace ("\\\"", "\"").replace ("\\\\", "\\");
        std::string path;
        if (value.startsWith ("$HOME"))
        {
            const auto rest = value.substring (5);
            if (home.empty() || ! rest.startsWithChar ('/'))
                continue;
            path = home + rest.toStdString();
        }
        else if (value.startsWithChar ('/'))
            path = value.toStdString();
        else
            continue;
        // The home folder itself turns the folder off.
        const auto bare = [] (const std::string& p) {
            auto n = std::filesystem::path (p).lexically_normal().string();
            while (n.size() > 1 && n.back() == '/')
                n.pop_back();
            return n;
        };
        if (bare (path) == bare (home))
            continue;
        found = path; // the last assignment wins, as when the file is sourced by a shell
    }
    return found;
}

} // namespace

std::string userDirsEntry (const std::string& name)
{
    return fromUserDirs (configHome(), homeFolder(), juce::String ("XDG_") + juce::String (name) + "_DIR");
}

std::string plektraHome()
{
    const char* v = std::getenv ("PLEKTRA_HOME");
    if (v == nullptr || v[0] == '\0')
        return {};
    std::error_code ec;
    auto abs = std::filesystem::absolute (v, ec);
    return ec ? std::string() : abs.lexically_normal().string();
}

namespace
{
std::string folderPath (Kind kind)
{
    if (const auto base = plektraHome(); ! base.empty())
    {
        switch (kind)
        {
            case Kind::userApplicationData: return base + "/config";
            case Kind::commonApplicationData: return base + "/data";
            case Kind::userMusic: return base + "/music";
            case Kind::machineSettings: return base + "/machine";
            case Kind::userCache: return base + "/cache";
            case Kind::temporary: return base + "/tmp";
        }
        return {};
    }

    const auto home = homeFolder();
    switch (kind)
    {
        case Kind::userApplicationData:
            return configHome();
        case Kind::commonApplicationData:
        {
            if (auto d = absoluteEnv ("XDG_DATA_HOME"); ! d.empty())
                return d;
            return home.empty() ? std::string() : home + "/.local/share";
        }
        case Kind::userMusic:
        {
            if (auto m = userDirsEntry ("MUSIC"); ! m.empty())
                return m;
            return home.empty() ? std::string() : home + "/Music";
        }
        case Kind::machineSettings:
        {
            if (auto m = absoluteEnv ("PLEKTRA_MACHINE_DIR"); ! m.empty())
                return m;
            return "/etc/plektra";
        }
        case Kind::userCache:
        {
            if (auto c = absoluteEnv ("XDG_CACHE_HOME"); ! c.empty())
                return c;
            return home.empty() ? std::string() : home + "/.cache";
        }
        case Kind::temporary:
        {
            // The system's temporary folder is everyone's: ours is a folder in it of this user's alone.
            return ownFolderInTemp();
        }
    }
    return {};
}
} // namespace

juce::File pathOf (Kind kind)
{
    const auto path = folderPath (kind);
    return path.empty() ? juce::File() : juce::File (juce::String (juce::CharPointer_UTF8 (path.c_str())));
}

Use use (Kind kind, bool create)
{
    Use result;
    const auto folder = pathOf (kind);
    if (folder == juce::File())
    {
        result.refusal.fault = FolderFault::unusable;
        result.refusal.why = "no folder can be named: neither PLEKTRA_HOME nor the folders it stands for are set";
        return result;
    }
    const auto path = folder.getFullPathName().toStdString();
    if (create && ! folder.isDirectory())
    {
        folder.createDirectory();
        // The temporary folder takes being recorded: this user's alone.
        if (kind == Kind::temporary)
            ::chmod (path.c_str(), 0700);
    }
    result.folder = folder;
    if (kind != Kind::temporary)
        return result;
    // Another user may have made the folder first, or opened it to others: its files are not ours.
    if (folder.exists() || create)
    {
        // Once more, plainly, so that a folder that could not be made says the system's reason
        // (the folder above it missing, not writable, a full or read-only disk).
        if (create && ! folder.exists() && ::mkdir (path.c_str(), 0700) != 0 && errno != EEXIST)
        {
            result.refusal.fault = FolderFault::unusable;
            result.refusal.error = errno;
            result.refusal.detail = std::strerror (result.refusal.error);
            result.refusal.why = path + ": " + result.refusal.detail;
            result.folder = juce::File();
            return result;
        }
        result.refusal = checkPrivateFolder (path);
        if (result.refusal.fault != FolderFault::none)
            result.folder = juce::File();
    }
    return result;
}

juce::File get (Kind kind, bool create)
{
    return use (kind, create).folder;
}
} // namespace plektra::platform::folders
