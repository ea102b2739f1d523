#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Runs dsp_oracle.py (scipy/numpy) from the source tree; the test fails when python3 or scipy is
// missing, since the project's dependency script installs them.
namespace kelpie::test
{
std::vector<std::string> runDspOracle (const std::vector<std::string>& args);
void writeFloats (const std::filesystem::path& p, const std::vector<float>& v);
} // namespace kelpie::test
