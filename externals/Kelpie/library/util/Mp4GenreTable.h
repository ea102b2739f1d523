#pragma once

// The genre names of MP4 "gnre" items: the ID3v1 list with the later extensions up to 147 and 148
// "Unknown" for a reference below 1. The item stores the index plus one.
namespace kelpie
{
constexpr int mp4GenreCount = 149;
constexpr int mp4UnknownGenre = 148;
// Null for an index outside 0..148.
const char* getMp4GenreName (int index) noexcept;
} // namespace kelpie
