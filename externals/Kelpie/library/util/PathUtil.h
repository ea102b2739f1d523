#pragma once

#include <cstddef>

// Splitting of wide paths. Both '/' and '\' separate components, so paths stored by the original
// program and native paths split alike. Destinations must hold the result and its terminator.
namespace kelpie
{
// The text after the last separator (the whole path when there is none); returns its length.
size_t getFileName (const wchar_t* path, wchar_t* dst) noexcept;
// getFileName cut at its last '.'.
size_t getFileTitle (const wchar_t* path, wchar_t* dst) noexcept;
// The text after the last '.' of the last component (case kept); empty when it has none.
size_t getFileExtension (const wchar_t* path, wchar_t* dst) noexcept;
// The path up to and including its last separator; empty when there is none.
size_t getFolderPath (const wchar_t* path, wchar_t* dst) noexcept;
} // namespace kelpie
