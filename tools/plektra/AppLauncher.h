#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace plektra::tools::applauncher
{
// The program to start: the first installed product named exactly "Plektra" whose folder holds an
// executable "Plektra". `prefixes` are searched for the manifest first (the command's own prefix).
std::optional<std::filesystem::path> findMainProgram (const std::vector<std::filesystem::path>& prefixes,
                                                      const std::filesystem::path& dpkgAdminDir = {});

// "Error: File not found." in the language of `locale` (a POSIX locale name such as "de_DE.UTF-8");
// English for any other.
std::string fileNotFoundText (const std::string& locale);
std::string captionText (const std::string& locale);
// The setup notice shown before the score viewer's installer: it may take a while to start. Two
// lines, in the same five languages.
std::string setupNoticeText (const std::string& locale);
} // namespace plektra::tools::applauncher
