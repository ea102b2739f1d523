#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

// The files a target hands its input to the code through: one folder of the process in the temporary
// folder ($TMPDIR, else /tmp), made at the first use and removed with all it holds when the process
// ends through exit (libFuzzer's end after its runs or its time, and -help). A run that crashed leaves
// it behind: the run's temporary folder goes with the run (fuzz/run.sh).
namespace fuzz
{
namespace detail
{
struct ScratchFolder
{
    const std::filesystem::path path = [] {
        const char* tmp = std::getenv ("TMPDIR");
        std::filesystem::path p = tmp != nullptr && *tmp != 0 ? tmp : "/tmp";
        p /= "plektra-fuzz-" + std::to_string (::getpid());
        std::error_code ignored;
        std::filesystem::create_directories (p, ignored);
        return p;
    }();

    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all (path, ignored);
    }
};
} // namespace detail

inline const std::filesystem::path& scratchFolder()
{
    static const detail::ScratchFolder folder;
    return folder.path;
}

// A file of that name in the process's scratch folder.
inline std::string scratchFile (const std::string& name) { return (scratchFolder() / name).string(); }
inline std::wstring scratchFileWide (const std::string& name)
{
    const std::string p = scratchFile (name);
    return std::wstring (p.begin(), p.end());
}

inline bool writeScratch (const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen (path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite (data, 1, size, f) == size;
    return std::fclose (f) == 0 && ok;
}

inline bool writeScratch (const std::wstring& path, const uint8_t* data, size_t size)
{
    return writeScratch (std::string (path.begin(), path.end()), data, size);
}
} // namespace fuzz
