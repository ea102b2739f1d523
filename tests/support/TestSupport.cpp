#include "tests/support/TestSupport.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace plektra::test
{
std::filesystem::path home()
{
    const char* h = std::getenv ("PLEKTRA_HOME");
    return h != nullptr ? std::filesystem::path (h) : std::filesystem::temp_directory_path();
}

std::filesystem::path freshDir (const std::string& stem)
{
    static int counter = 0;
    auto dir = home() / (stem + "-" + std::to_string (++counter));
    std::filesystem::remove_all (dir);
    std::filesystem::create_directories (dir);
    return dir;
}

std::filesystem::path sharedFolder (const std::string& stem)
{
    const auto dir = std::filesystem::temp_directory_path() / (stem + "-" + std::to_string (::getpid()));
    std::filesystem::remove_all (dir);
    std::filesystem::create_directories (dir);
    std::filesystem::permissions (dir, std::filesystem::perms::all);
    return dir;
}

std::filesystem::path sourceDir()
{
    const char* s = std::getenv ("PLEKTRA_SOURCE_DIR");
    return s != nullptr ? std::filesystem::path (s) : std::filesystem::path (PLEKTRA_SOURCE_DIR_DEFAULT);
}

std::filesystem::path binaryDir()
{
    const char* s = std::getenv ("PLEKTRA_BINARY_DIR");
    return s != nullptr ? std::filesystem::path (s) : std::filesystem::path (PLEKTRA_BINARY_DIR_DEFAULT);
}

int runProgram (const std::vector<std::string>& argv, std::string* output, const std::string& input)
{
    int outPipe[2], inPipe[2];
    if (pipe2 (outPipe, O_CLOEXEC) != 0 || pipe2 (inPipe, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init (&fa);
    posix_spawn_file_actions_adddup2 (&fa, outPipe[1], 1);
    posix_spawn_file_actions_adddup2 (&fa, inPipe[0], 0);
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back (const_cast<char*> (a.c_str()));
    args.push_back (nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp (&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy (&fa);
    close (outPipe[1]);
    close (inPipe[0]);
    if (rc != 0)
    {
        close (outPipe[0]);
        close (inPipe[1]);
        return -1;
    }
    if (! input.empty())
    {
        size_t done = 0;
        while (done < input.size())
        {
            auto n = write (inPipe[1], input.data() + done, input.size() - done);
            if (n <= 0)
                break;
            done += static_cast<size_t> (n);
        }
    }
    close (inPipe[1]);
    std::string out;
    char buf[65536];
    for (;;)
    {
        auto n = read (outPipe[0], buf, sizeof buf);
        if (n <= 0)
            break;
        out.append (buf, static_cast<size_t> (n));
    }
    close (outPipe[0]);
    int status = 0;
    waitpid (pid, &status, 0);
    if (output != nullptr)
        *output = std::move (out);
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}

bool hasProgram (const std::string& name)
{
    const char* path = std::getenv ("PATH");
    if (path == nullptr)
        return false;
    std::string p (path);
    size_t start = 0;
    while (start <= p.size())
    {
        auto end = p.find (':', start);
        if (end == std::string::npos)
            end = p.size();
        auto candidate = std::filesystem::path (p.substr (start, end - start)) / name;
        if (access (candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}
bool waitUntil (const std::function<bool()>& condition, int seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (seconds);
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}
std::string commaDecimalLocale()
{
    static const std::string name = []() -> std::string
    {
        // Only the numeric category is defined, in the ASCII character map: compiling a whole
        // national locale in UTF-8 takes seconds, this takes a tenth of one. localedef warns about
        // the categories left out and exits with 1; the numeric one is what tells.
        const auto folder = home() / "locales";
        std::filesystem::create_directories (folder);
        const auto source = folder / "comma.src";
        {
            std::ofstream out (source);
            out << "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"<U002E>\"\ngrouping 3;3\nEND LC_NUMERIC\n";
        }
        const std::string locale = "plektra_comma";
        runProgram ({ "localedef", "--quiet", "-c", "-i", source.string(), "-f", "ANSI_X3.4-1968", (folder / locale).string() });
        if (! std::filesystem::exists (folder / locale / "LC_NUMERIC"))
            return {};
        ::setenv ("LOCPATH", folder.c_str(), 1);
        return locale;
    }();
    return name;
}
} // namespace plektra::test
