// plektra: starts the installed Plektra with the arguments given, from its own folder. When none is
// installed it says "Error: File not found." in the user's language (in a message box on a desktop,
// on standard error without one) and exits 1.
#include "tools/plektra/AppLauncher.h"
#include "tools/plektra/MessageFrame.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace plektra::tools::applauncher;

int main (int argc, char** argv)
{
    std::vector<fs::path> prefixes;
    std::error_code ec;
    if (const auto self = fs::read_symlink ("/proc/self/exe", ec); ! ec)
        prefixes.push_back (self.parent_path().parent_path()); // <prefix>/bin/plektra
    const auto program = findMainProgram (prefixes);
    if (program)
    {
        std::vector<char*> args { const_cast<char*> (program->c_str()) };
        for (int i = 1; i < argc; ++i)
            args.push_back (argv[i]);
        args.push_back (nullptr);
        if (::chdir (program->parent_path().c_str()) == 0)
            ::execv (program->c_str(), args.data());
        std::fprintf (stderr, "plektra: cannot start %s: %s\n", program->c_str(), std::strerror (errno));
    }
    const auto locale = userLocale();
    tell (captionText (locale), fileNotFoundText (locale), Icon::error);
    return 1;
}
