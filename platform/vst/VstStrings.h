#pragma once

#include "platform/vst/AEffect.h"

#include <cstddef>

// Number-to-text helpers of the plug-in protocol, with one defined format each. `maxLen` counts the
// characters the text may hold; the buffer must hold maxLen + 1 bytes for the terminating NUL.
//
// float2string: fixed-point, with as many decimals (up to 6) as fit into maxLen characters; when not
//   even the whole number fits, "+Huge"/"-Huge" cut to maxLen. NaN gives "NaN", infinities "+Inf"/"-Inf"
//   (cut to maxLen). Examples: (120, 5) "120.0", (10, 4) "10.0", (5.5, 4) "5.50", (1234.7, 4) "1235",
//   (-0.25, 5) "-0.25", (123456, 4) "+Hug".
// dB2string: the linear gain as decibels, 20·log10(value), through float2string; a gain of 0 or below
//   gives "-oo" (cut to maxLen). Examples: (1.0, 6) "0.0000", (0.5, 5) "-6.02", (0, 8) "-oo".
// int2string: "%d"; when it does not fit, "+Huge"/"-Huge" cut to maxLen. Example: (42, 4) "42".
void float2string (float value, char* text, VstInt32 maxLen) noexcept;
void dB2string (float value, char* text, VstInt32 maxLen) noexcept;
void int2string (VstInt32 value, char* text, VstInt32 maxLen) noexcept;

// Copies at most maxLen characters of src and always terminates dst (which holds maxLen + 1 bytes).
char* vst_strncpy (char* dst, const char* src, std::size_t maxLen) noexcept;
// Appends src to dst so that dst holds at most maxLen characters in all.
char* vst_strncat (char* dst, const char* src, std::size_t maxLen) noexcept;
