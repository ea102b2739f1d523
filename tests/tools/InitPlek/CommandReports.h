#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The initialiser's command reports as the interface receives them.
namespace plektra::test::initplek
{
using Report = std::vector<std::uint8_t>;

const std::vector<std::string> reinitSequence { "6060", "6020", "6020", "6020" };

// Bytes 23 and 24 of a report: "00" for the zero command, else "6020" or "6060".
inline std::string commandOf (const Report& r)
{
    if (r.size() < 25)
        return "short";
    if (r[23] == 0 && r[24] == 0)
        return "00";
    char text[5];
    std::snprintf (text, sizeof text, "%02x%02x", r[23], r[24]);
    return text;
}

inline std::vector<std::string> commandsOf (const std::vector<Report>& reports)
{
    std::vector<std::string> out;
    for (const auto& r : reports)
        out.push_back (commandOf (r));
    return out;
}

inline std::vector<std::string> joined (std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> out;
    for (const auto& p : parts)
        out.insert (out.end(), p.begin(), p.end());
    return out;
}

// As long as the interface's output report (64 bytes), 0x81 at byte 22, the command at 23 and 24,
// zero everywhere else (bytes 25 to 27 belong to the command and are zero in all three).
inline void expectWholeReports (const std::vector<Report>& reports)
{
    for (const auto& r : reports)
    {
        ASSERT_EQ (r.size(), 64u) << "as long as the output report";
        for (std::size_t i = 0; i < r.size(); ++i)
        {
            if (i == 22)
            {
                EXPECT_EQ (r[i], 0x81);
            }
            else if (i < 23 || i > 24)
            {
                EXPECT_EQ (r[i], 0) << "byte " << i;
            }
        }
    }
}
} // namespace plektra::test::initplek
