/*
 * Splits a path at its last separator, which lastComponent finds for the other functions.
 * Destinations must not overlap the path, as the copies don't allow it.
 */
#include "externals/Kelpie/library/util/PathUtil.h"

#include <cwchar>

namespace kelpie
{
namespace
{
const wchar_t* lastComponent (const wchar_t* path) noexcept
{
    const wchar_t* start = path;
    for (const wchar_t* p = path; *p != 0; ++p)
        if (*p == L'/' || *p == L'\\')
            start = p + 1;
    return start;
}
} // namespace

size_t getFileName (const wchar_t* path, wchar_t* dst) noexcept
{
    const wchar_t* name = lastComponent (path);
    std::wcscpy (dst, name);
    return std::wcslen (dst);
}

size_t getFileTitle (const wchar_t* path, wchar_t* dst) noexcept
{
    getFileName (path, dst);
    if (wchar_t* dot = std::wcsrchr (dst, L'.'))
        *dot = 0;
    return std::wcslen (dst);
}

size_t getFileExtension (const wchar_t* path, wchar_t* dst) noexcept
{
    // Searching only the last component keeps a dot in a folder name out: "a.b/c" has no
    // extension.
    const wchar_t* dot = std::wcsrchr (lastComponent (path), L'.');
    if (dot == nullptr)
    {
        dst[0] = 0;
        return 0;
    }
    std::wcscpy (dst, dot + 1);
    return std::wcslen (dst);
}

size_t getFolderPath (const wchar_t* path, wchar_t* dst) noexcept
{
    const wchar_t* name = lastComponent (path);
    // For "a/bc" the name starts at 2, so "a/" is copied and dst needs three characters.
    const size_t n = static_cast<size_t> (name - path);
    std::wmemcpy (dst, path, n);
    dst[n] = 0;
    return n;
}
} // namespace kelpie
