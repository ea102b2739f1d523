#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace plektra::test
{
// A program of the build, copied into `folder` to be run as another user, with what it would
// otherwise load from the build tree, which that user may not reach (a checkout in a home only its
// owner may enter): the libraries it loads from outside the system's folders, and the run's
// preloaded guard. `environment` holds the assignments its start takes along ("NAME=value":
// LD_LIBRARY_PATH, LD_PRELOAD and the guard's PLEKTRA_TEST_ variables); `program` is empty when
// the copy failed.
struct TakenAlong
{
    std::filesystem::path program;
    std::vector<std::string> environment;
    std::string preload; // LD_PRELOAD's value for the start (empty: none)
};
TakenAlong takeAlong (const std::filesystem::path& program, const std::filesystem::path& folder);
} // namespace plektra::test
