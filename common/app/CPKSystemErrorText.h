#pragma once

#include <juce_core/juce_core.h>

class CMBXResource;

// The words for a system error number (errno) in the user's language, for the alerts that tell a
// user why the system refused something: the string table's text for the common numbers (no
// access, no space, a read-only disk, nothing there, ...), else the table's words for "system error"
// with the number. Never the C library's English text. Without a string table: the number alone.
// [any]
juce::String systemErrorText (int errorNumber, const CMBXResource* strings);
// The same from the program's table.
juce::String systemErrorText (int errorNumber);
