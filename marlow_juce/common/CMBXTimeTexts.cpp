#include "marlow_juce/common/CMBXTimeTexts.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace
{
// Numbers in clock texts always use "." whatever the user's regional settings.
locale_t cLocale()
{
    static const locale_t loc = newlocale (LC_ALL_MASK, "C", static_cast<locale_t> (0));
    return loc;
}

double readCNumber (const juce::String& text)
{
    const std::string s = text.toStdString();
    if (s.empty())
        return 0.0;
    const locale_t loc = cLocale();
    const double v = loc != static_cast<locale_t> (0) ? strtod_l (s.c_str(), nullptr, loc) : std::strtod (s.c_str(), nullptr);
    return v;
}
} // namespace

juce::String formatTimeText (double seconds, int fractionMode)
{
    // Keep the integer conversions defined for values no clock text can show.
    if (! std::isfinite (seconds))
        seconds = 0.0;
    seconds = juce::jlimit (-1.0e15, 1.0e15, seconds);

    const auto whole = static_cast<long> (seconds);
    const auto totalMinutes = static_cast<long> (seconds / 60.0);
    const auto hours = static_cast<long> (seconds / 60.0 / 60.0);
    const long s = whole % 60;
    const long m = totalMinutes % 60;

    char text[96];
    if (hours < 1)
        std::snprintf (text, sizeof text, "%ld:%02ld", m, s);
    else
        std::snprintf (text, sizeof text, "%ld:%02ld:%02ld", hours, m, s);
    juce::String result (text);

    if (fractionMode != 0)
    {
        const double fraction = seconds - static_cast<double> (whole);
        const int scale = fractionMode == 1 ? 10 : (fractionMode == 2 ? 100 : 1000);
        const auto digits = juce::jlimit (0L, static_cast<long> (scale - 1), static_cast<long> (fraction * scale + 0.5));
        const char* format = fractionMode == 1 ? ".%ld" : (fractionMode == 2 ? ".%02ld" : ".%03ld");
        std::snprintf (text, sizeof text, format, digits);
        result << text;
    }
    return result;
}

double parseTimeText (const juce::String& text)
{
    const int lastDot = text.lastIndexOfChar ('.');
    const auto fractionText = lastDot >= 0 ? text.substring (lastDot + 1) : juce::String();
    const auto timeText = text.upToFirstOccurrenceOf (".", false, false);

    const int secondsColon = timeText.lastIndexOfChar (':');
    const auto secondsText = secondsColon >= 0 ? timeText.substring (secondsColon + 1) : timeText;
    const auto rest = secondsColon >= 0 ? timeText.substring (0, secondsColon) : juce::String();

    const int minutesColon = rest.lastIndexOfChar (':');
    const auto minutesText = minutesColon >= 0 ? rest.substring (minutesColon + 1) : rest;
    const auto hoursText = minutesColon >= 0 ? rest.substring (0, minutesColon) : juce::String();

    // "5" is five tenths, "05" five hundredths: the digits' count sets the scale. Dividing by the
    // power of ten keeps ".25" exactly 0.25.
    const double fraction = fractionText.isEmpty()
                                ? 0.0
                                : readCNumber (fractionText) / std::pow (10.0, fractionText.length());

    return readCNumber (hoursText) * 3600.0 + readCNumber (minutesText) * 60.0 + readCNumber (secondsText) + fraction;
}

juce::String formatDateTimeText (const juce::Time& time)
{
    return time.formatted ("%Y/%m/%d %H:%M:%S");
}

double roundUpAtHalf (double x)
{
    const double t = std::trunc (x);
    return x - t >= 0.5 ? t + 1.0 : x;
}

double safeDivide (double a, double b)
{
    return b != 0.0 ? a / b : 0.0;
}
