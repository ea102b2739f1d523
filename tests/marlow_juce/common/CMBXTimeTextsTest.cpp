#include "marlow_juce/common/CMBXTimeTexts.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

TEST (CMBXTimeTexts, FormatTimeTextTable)
{
    const struct
    {
        double seconds;
        int mode;
        const char* expected;
    } rows[] = {
        { 0.0, 0, "0:00" },        { 59.4, 0, "0:59" },        { 60.0, 0, "1:00" },
        { 187.0, 0, "3:07" },      { 3599.9, 0, "59:59" },     { 3600.0, 0, "1:00:00" },
        { 3723.0, 0, "1:02:03" },  { 36000.0, 0, "10:00:00" }, { 12.25, 2, "0:12.25" },
        { 12.999, 2, "0:12.99" },  { 1.96, 1, "0:01.9" },      { 1.04, 1, "0:01.0" },
        { 5.5, 1, "0:05.5" },      { 0.05, 2, "0:00.05" },     { 3723.5, 2, "1:02:03.50" },
        { 1.2346, 3, "0:01.235" },  { 1.9999, 7, "0:01.999" },  { 61.007, 3, "1:01.007" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.seconds << " mode " << row.mode);
        EXPECT_EQ (formatTimeText (row.seconds, row.mode), row.expected);
    }
    // Values no clock can show still give a text rather than undefined behaviour.
    EXPECT_EQ (formatTimeText (std::numeric_limits<double>::quiet_NaN(), 2), "0:00.00");
    EXPECT_EQ (formatTimeText (std::numeric_limits<double>::infinity(), 0), "0:00");
}

TEST (CMBXTimeTexts, ParseTimeTextTable)
{
    const struct
    {
        const char* text;
        double expected;
    } rows[] = {
        { "1:02:03.5", 3723.5 }, { "2:03", 123.0 },    { "45", 45.0 },      { ".25", 0.25 },
        { "", 0.0 },             { "0:12.05", 12.05 }, { "3:07", 187.0 },   { " 1: 02", 62.0 },
        { "abc", 0.0 },          { "1:xx", 60.0 },     { "10:00:00", 36000.0 }, { "1.2.5", 1.5 },
        { "2:03.", 123.0 },      { "0:01.9", 1.9 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        EXPECT_DOUBLE_EQ (parseTimeText (row.text), row.expected);
    }
    EXPECT_EQ (parseTimeText ("2:03"), 123.0); // exactly, not merely close
}

TEST (CMBXTimeTexts, ParseReadsNumbersTheCWayWhateverTheLocale)
{
    // A locale with a decimal comma must not change how "1.5" in a seconds field is read.
    const auto comma = plektra::test::commaDecimalLocale();
    ASSERT_FALSE (comma.empty()) << "no locale with a decimal comma could be built (localedef, package locales)";
    const char* previous = std::setlocale (LC_NUMERIC, nullptr);
    const std::string saved = previous != nullptr ? previous : "C";
    ASSERT_NE (std::setlocale (LC_NUMERIC, comma.c_str()), nullptr);
    ASSERT_STREQ (std::localeconv()->decimal_point, ",");
    EXPECT_DOUBLE_EQ (parseTimeText ("1:30.25"), 90.25);
    EXPECT_DOUBLE_EQ (parseTimeText ("1:30,5"), 90.0); // a comma ends the number, as in the C locale
    std::setlocale (LC_NUMERIC, saved.c_str());
}

TEST (CMBXTimeTexts, HundredthsSurviveFormatAndParse)
{
    for (int hundredths = 0; hundredths < 400000; hundredths += 997)
    {
        const double seconds = hundredths / 100.0;
        SCOPED_TRACE (seconds);
        EXPECT_NEAR (parseTimeText (formatTimeText (seconds, 2)), seconds, 0.0051);
    }
}

TEST (CMBXTimeTexts, DateTimeTextIsLocalTime)
{
    const char* previous = std::getenv ("TZ");
    const std::string saved = previous != nullptr ? previous : "";
    setenv ("TZ", "UTC", 1);
    tzset();
    // 2009-06-30 12:34:56 UTC
    const juce::Time t (static_cast<juce::int64> (1246365296) * 1000);
    EXPECT_EQ (formatDateTimeText (t), "2009/06/30 12:34:56");
    setenv ("TZ", "Asia/Tokyo", 1);
    tzset();
    EXPECT_EQ (formatDateTimeText (t), "2009/06/30 21:34:56");
    EXPECT_EQ (formatDateTimeText (juce::Time (2001, 0, 2, 3, 4, 5)), "2001/01/02 03:04:05");
    if (previous != nullptr)
        setenv ("TZ", saved.c_str(), 1);
    else
        unsetenv ("TZ");
    tzset();
}

TEST (CMBXTimeTexts, RoundUpAtHalfAndSafeDivide)
{
    const struct
    {
        double x, expected;
    } rounding[] = { { 2.5, 3.0 }, { 2.7, 3.0 }, { 2.3, 2.3 }, { -2.7, -2.7 }, { -2.5, -2.5 }, { 0.0, 0.0 }, { 7.0, 7.0 } };
    for (const auto& row : rounding)
    {
        SCOPED_TRACE (row.x);
        EXPECT_DOUBLE_EQ (roundUpAtHalf (row.x), row.expected);
    }

    EXPECT_EQ (safeDivide (1.0, 0.0), 0.0);
    EXPECT_EQ (safeDivide (0.0, 0.0), 0.0);
    EXPECT_EQ (safeDivide (-5.0, -0.0), 0.0);
    EXPECT_DOUBLE_EQ (safeDivide (1.0, 4.0), 0.25);
    EXPECT_TRUE (std::isnan (safeDivide (1.0, std::numeric_limits<double>::quiet_NaN())));
}
