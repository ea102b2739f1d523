#pragma once

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

// Option values of the daemon's programs: a number is taken whole and in range or refused with a
// message; it is never cut to fit, so a mistyped value is not quietly run as another one.
namespace plektra::daemon::commandLine
{
// The value after option `name` at argv[i + 1], or null (with a message) when it is missing.
inline const char* valueOf (const char* program, int argc, char** argv, int& i)
{
    if (i + 1 >= argc)
    {
        std::fprintf (stderr, "%s: %s needs a value\n", program, argv[i]);
        return nullptr;
    }
    return argv[++i];
}

inline bool whole (const char* program, const char* name, const char* text, long long lowest, long long highest, long long& out)
{
    errno = 0;
    char* end = nullptr;
    const long long n = std::strtoll (text, &end, 10);
    if (end == text || *end != 0 || errno == ERANGE || n < lowest || n > highest)
    {
        std::fprintf (stderr, "%s: %s takes a whole number from %lld to %lld, not \"%s\"\n", program, name, lowest, highest, text);
        return false;
    }
    out = n;
    return true;
}

inline bool decimal (const char* program, const char* name, const char* text, double lowest, double highest, double& out)
{
    errno = 0;
    char* end = nullptr;
    const double n = std::strtod (text, &end);
    if (end == text || *end != 0 || errno == ERANGE || ! std::isfinite (n) || n < lowest || n > highest)
    {
        std::fprintf (stderr, "%s: %s takes a number from %g to %g, not \"%s\"\n", program, name, lowest, highest, text);
        return false;
    }
    out = n;
    return true;
}
} // namespace plektra::daemon::commandLine
