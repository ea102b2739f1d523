/*
 * Finds installed copies of the program from two sources: manifest files below given prefixes, and
 * the dpkg database. The dpkg side runs dpkg-query as a child process and parses its output. An
 * entry that cannot be read or lacks a location is left out without an error, so an empty result
 * also covers a system without dpkg.
 */
#include "platform/InstalledProducts.h"

#include "platform/Processes.h"

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace plektra::platform::installedproducts
{
namespace
{
// Runs a program and returns its standard output, nullopt when it fails.
std::optional<std::string> capture (const std::vector<std::string>& argv)
{
    // Close-on-exec keeps both pipe ends out of the started program; the copy made as descriptor 1
    // does not inherit that flag.
    int fds[2];
    if (::pipe2 (fds, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, fds[1], 1);
    posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back (const_cast<char*> (a.c_str()));
    args.push_back (nullptr);
    pid_t pid = -1;
    const processes::SpawnAttributes attributes;
    const int rc = ::posix_spawnp (&pid, argv.front().c_str(), &actions, attributes.get(), args.data(), environ);
    // The parent's write end must be closed before reading, or the read loop would never see the
    // end of the output.
    posix_spawn_file_actions_destroy (&actions);
    ::close (fds[1]);
    if (rc != 0)
    {
        ::close (fds[0]);
        return std::nullopt;
    }
    std::string out;
    char buffer[4096];
    // The output is drained before waitpid: a child that fills the pipe blocks until someone
    // reads, so waiting first could hang both.
    for (ssize_t n; (n = ::read (fds[0], buffer, sizeof buffer)) > 0;)
        out.append (buffer, static_cast<std::size_t> (n));
    ::close (fds[0]);
    int status = 0;
    ::waitpid (pid, &status, 0);
    if (! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        return std::nullopt;
    return out;
}
} // namespace

// Splits each line at its first "=", so "Location=/opt/a=b" gives "/opt/a=b". Spaces are kept,
// unknown keys are ignored and a repeated key replaces the earlier value. All three values are
// required, and the location must be absolute.
std::optional<Product> readManifest (const std::filesystem::path& file)
{
    std::ifstream in (file);
    if (! in)
        return std::nullopt;
    Product p;
    for (std::string line; std::getline (in, line);)
    {
        const auto eq = line.find ('=');
        if (eq == std::string::npos)
            continue;
        const auto key = line.substr (0, eq);
        const auto value = line.substr (eq + 1);
        if (key == "Name")
            p.name = value;
        else if (key == "Version")
            p.version = value;
        else if (key == "Location")
            p.location = value;
    }
    if (p.name.empty() || p.version.empty() || p.location.empty() || ! p.location.is_absolute())
        return std::nullopt;
    return p;
}

std::vector<Product> fromDpkg (const std::vector<std::string>& packages, const std::string& programName, const std::filesystem::path& adminDir)
{
    std::vector<Product> out;
    for (const auto& package : packages)
    {
        std::vector<std::string> query { "dpkg-query" };
        if (! adminDir.empty())
            query.push_back ("--admindir=" + adminDir.string());
        auto status = query;
        // The answer looks like "installed", a tab, then the version. A removed package whose
        // settings remain says "config-files" and is skipped below. The "--" keeps a package name
        // from being read as an option.
        status.insert (status.end(), { "-W", "-f=${db:Status-Status}\t${Version}\n", "--", package });
        const auto answer = capture (status);
        if (! answer)
            continue;
        const auto tab = answer->find ('\t');
        if (tab == std::string::npos || answer->substr (0, tab) != "installed")
            continue;
        Product p;
        p.name = "Plektra";
        p.version = answer->substr (tab + 1);
        while (! p.version.empty() && (p.version.back() == '\n' || p.version.back() == '\r'))
            p.version.pop_back();
        auto files = query;
        files.insert (files.end(), { "-L", "--", package });
        if (const auto list = capture (files))
        {
            std::istringstream in (*list);
            // The first listed path whose last part is the program's name decides:
            // "/usr/lib/plektra/Plektra" gives "/usr/lib/plektra".
            for (std::string line; std::getline (in, line);)
                if (std::filesystem::path (line).filename() == programName)
                {
                    p.location = std::filesystem::path (line).parent_path();
                    break;
                }
        }
        if (! p.location.empty())
            out.push_back (p);
    }
    return out;
}

// Manifest finds come first, in the order of `prefixes`, then those of dpkg. Entries are not
// merged, so a copy known to both appears twice.
std::vector<Product> list (const std::vector<std::filesystem::path>& prefixes, const std::filesystem::path& adminDir)
{
    std::vector<Product> out;
    for (const auto& prefix : prefixes)
        if (auto p = readManifest (prefix / "share" / "plektra" / manifestName))
            out.push_back (*p);
    for (auto& p : fromDpkg ({ "plektra" }, "Plektra", adminDir))
        out.push_back (p);
    return out;
}
} // namespace plektra::platform::installedproducts
