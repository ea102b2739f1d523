#pragma once

// The ID3v1 genre list (0 to 79) with the common extensions (80 to 125); also resolves the numeric
// genre references of ID3v2 tags.
namespace kelpie
{
constexpr int id3v1GenreCount = 126;
// Null for an index outside 0..125.
const char* getID3v1GenreName (int index) noexcept;
} // namespace kelpie
