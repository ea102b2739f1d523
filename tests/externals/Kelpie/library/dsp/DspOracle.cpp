#include "DspOracle.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace kelpie::test
{
std::vector<std::string> runDspOracle (const std::vector<std::string>& args)
{
    // Debian's interpreter, which carries the python3-numpy and python3-scipy packages.
    std::vector<std::string> argv { "/usr/bin/python3",
                                    (plektra::test::sourceDir() / "tests/externals/Kelpie/library/dsp/dsp_oracle.py").string() };
    argv.insert (argv.end(), args.begin(), args.end());
    std::string out;
    const int status = plektra::test::runProgram (argv, &out);
    EXPECT_EQ (status, 0) << "dsp_oracle.py failed (python3 with numpy and scipy is required)";
    std::vector<std::string> lines;
    std::istringstream in (out);
    for (std::string line; std::getline (in, line);)
        if (! line.empty())
            lines.push_back (line);
    return lines;
}

void writeFloats (const std::filesystem::path& p, const std::vector<float>& v)
{
    std::ofstream f (p, std::ios::binary);
    f.write (reinterpret_cast<const char*> (v.data()), static_cast<std::streamsize> (v.size() * sizeof (float)));
}
} // namespace kelpie::test
