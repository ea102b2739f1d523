#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Small helpers for tests: paths of the tree, a private scratch folder, running an oracle program.
namespace plektra::test
{
// The process's private PLEKTRA_HOME, made fresh by the test main and removed at exit.
std::filesystem::path home();

// A new empty folder inside home().
std::filesystem::path freshDir (const std::string& stem);

// A new empty folder in the temporary folder that every user may pass through and write in, for a
// socket that a test's other user is to reach or serve (home() is private). The caller removes it.
std::filesystem::path sharedFolder (const std::string& stem);

std::filesystem::path sourceDir();
std::filesystem::path binaryDir();

// Runs a program (looked up in PATH) with arguments, no shell; returns its exit status and
// captures standard output.
int runProgram (const std::vector<std::string>& argv, std::string* output = nullptr, const std::string& input = {});

bool hasProgram (const std::string& name);

// The name of a locale whose decimal separator is a comma, for setlocale or newlocale with
// LC_NUMERIC. Machines rarely have one compiled, so it is built once per process into home() with
// localedef (its character maps come with the "locales" package) and found through LOCPATH. Empty
// when it cannot be built.
std::string commaDecimalLocale();

// Polls `condition` every millisecond until it holds (true) or `seconds` pass (false): for what
// another thread or process does, where no event tells the test.
bool waitUntil (const std::function<bool()>& condition, int seconds = 20);
} // namespace plektra::test
