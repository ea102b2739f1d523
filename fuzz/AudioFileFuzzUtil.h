#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

// The audio library's readers take paths: each input goes to one private scratch file per process.
namespace fuzz
{
inline const std::wstring& scratchPath (const char* suffix)
{
    static const std::wstring path = [suffix] {
        std::string p = "/tmp/plektra-fuzz-" + std::to_string (getpid()) + suffix;
        std::atexit ([] {
            std::string q = "/tmp/plektra-fuzz-" + std::to_string (getpid());
            // Suffixes are short and fixed; remove the common ones.
            for (const char* s : {"", ".wav", ".mp3", ".dsf", ".dff", ".wsd", ".m4a"})
                std::remove ((q + s).c_str());
        });
        return std::wstring (p.begin(), p.end());
    }();
    return path;
}

inline bool writeScratch (const std::wstring& path, const uint8_t* data, size_t size)
{
    const std::string p (path.begin(), path.end());
    FILE* f = std::fopen (p.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite (data, 1, size, f) == size;
    return std::fclose (f) == 0 && ok;
}
} // namespace fuzz
