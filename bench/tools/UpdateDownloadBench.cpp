// The update program's verified download (streamed to disk, SHA-256 on the way) against curl
// fetching the same 200 MB package from the same loopback server in the same run.
#include "tools/softwareupdate/UpdateFeed.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>

// POSIX leaves this declaration to the program; the spawn below passes it on so the server
// inherits this process's environment.
extern char** environ;

namespace
{
namespace fs = std::filesystem;
namespace su = plektra::tools::softwareupdate;
// 209715200 bytes, an exact multiple of the 1 MiB chunk written below, so the file ends up exactly
// as long as the item claims.
constexpr std::uint64_t packageBytes = 200ull * 1024 * 1024;

struct Server
{
    // The process ID keeps simultaneous runs in separate directories.
    fs::path dir = fs::temp_directory_path() / ("plektra-update-bench-" + std::to_string (::getpid()));
    pid_t pid = -1;
    std::string url;
    su::Item item;

    Server()
    {
        fs::create_directories (dir / "www");
        {
            // The inner scope closes the stream, so all bytes are flushed before sha256sum reads
            // the file.
            std::ofstream out (dir / "www/package.bin", std::ios::binary);
            std::string chunk (1 << 20, '\0');
            for (std::uint64_t written = 0, n = 0; written < packageBytes; written += chunk.size(), ++n)
            {
                // Each byte comes from its offset in the whole file, so the content is repeatable
                // and not constant: offset 0 gives 0, offset 1 gives 187.
                for (std::size_t i = 0; i < chunk.size(); ++i)
                    chunk[i] = static_cast<char> (((i + n * chunk.size()) * 2654435761u) >> 13);
                out.write (chunk.data(), (std::streamsize) chunk.size());
            }
        }
        std::string sum;
        if (FILE* p = ::popen (("sha256sum '" + (dir / "www/package.bin").string() + "'").c_str(), "r"))
        {
            // The digest is the first 64 characters of the output; the zeroed 65th byte terminates
            // the string. A shorter read leaves the sum empty.
            char buf[65] {};
            if (std::fread (buf, 1, 64, p) == 64)
                sum = buf;
            ::pclose (p);
        }
        // Gives ports 20000 to 39999; process 54321 gets 34321.
        const int port = 20000 + ::getpid() % 20000;
        const std::string portText = std::to_string (port), www = (dir / "www").string();
        const char* argv[] = { "python3", "-m", "http.server", portText.c_str(), "--bind", "127.0.0.1", "--directory", www.c_str(), nullptr };
        // The server's request log would interleave with the figures.
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init (&quiet);
        posix_spawn_file_actions_addopen (&quiet, 2, "/dev/null", O_WRONLY, 0);
        posix_spawnp (&pid, "python3", &quiet, nullptr, const_cast<char**> (argv), environ);
        posix_spawn_file_actions_destroy (&quiet);
        url = "http://127.0.0.1:" + portText + "/package.bin";
        item.title = "Plektra";
        item.version = "9";
        item.url = url;
        item.length = packageBytes;
        item.sha256 = sum;
        // The spawn returns before the server is listening, so this polls until curl succeeds, at
        // most 100 times with 50 ms pauses.
        for (int i = 0; i < 100 && std::system (("curl -s -o /dev/null -r 0-0 " + url).c_str()) != 0; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
    ~Server()
    {
        ::kill (pid, SIGTERM);
        ::waitpid (pid, nullptr, 0);
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all (dir, ec);
    }
};

Server& server()
{
    // Built on first use and shared by both benchmarks, before either one's timed loop begins.
    static Server s;
    return s;
}

void UpdateDownload (benchmark::State& state)
{
    auto& s = server();
    const auto folder = s.dir / "update";
    for (auto _ : state)
    {
        // Clearing the folder happens inside the timed loop, so it counts towards the result.
        fs::remove_all (folder);
        fs::create_directories (folder);
        const auto r = su::download (s.item, folder);
        if (! r.ok)
            state.SkipWithError (r.error.c_str());
    }
    state.SetBytesProcessed ((std::int64_t) (state.iterations() * packageBytes));
}

void CurlDownload (benchmark::State& state)
{
    auto& s = server();
    const auto target = s.dir / "curl.bin";
    // Starting the shell and curl is part of each timed iteration.
    for (auto _ : state)
        if (std::system (("curl -s -o '" + target.string() + "' " + s.url).c_str()) != 0)
            state.SkipWithError ("curl failed");
    state.SetBytesProcessed ((std::int64_t) (state.iterations() * packageBytes));
}
} // namespace

// Wall-clock time is needed because curl works in a child process, whose CPU time would not be
// counted here.
BENCHMARK (UpdateDownload)->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();
BENCHMARK (CurlDownload)->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();
