#pragma once

#include <juce_core/juce_core.h>

// Clock texts of song lengths, markers and positions ("3:07", "1:02:03.25"), the date-and-time text
// of library items, and two numeric helpers of the same screens. Pure functions, callable from any
// thread.

// Fraction modes: 0 none, 1 tenths, 2 hundredths, anything else thousandths. The fraction is held
// within its field (12.999 s in hundredths is "0:12.99"), never carried into the seconds.
juce::String formatTimeText (double seconds, int fractionMode);

// Reads "[[h:]m:]s[.fraction]"; every part is read as the C library reads a number in the "C"
// locale, so a missing or non-numeric part counts as 0.
double parseTimeText (const juce::String& text);

// "%Y/%m/%d %H:%M:%S" in local time.
juce::String formatDateTimeText (const juce::Time& time);

// x rounded up to the next whole number when its fraction is at least one half; otherwise x as it is.
double roundUpAtHalf (double x);

// a / b, or 0 when b is 0.
double safeDivide (double a, double b);
