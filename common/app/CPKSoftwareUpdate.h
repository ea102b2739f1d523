#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Starting the separate software-update program, and comparing dotted version texts.

// [message] Starts "ALDOR Software Update" from the program's own folder with the arguments
// "Plektra" and "verbose" or "silent"; does not wait. False when it is not there or did not start.
bool launchSoftwareUpdate (bool verbose);
// The same with the program's folder given (tests).
bool launchSoftwareUpdate (bool verbose, const juce::File& programFolder);

// The update program's file name beside the main program.
inline constexpr const char* softwareUpdateProgramName = "ALDOR Software Update";

// True when `version` is numerically at least `required` (parts compared as numbers, missing parts
// as 0); also true when `version` is empty or reads as zero.
bool isVersionAtLeast (const juce::String& version, const juce::String& required);

// The trimmed, non-empty pieces of `text` between occurrences of `separator`, in order.
juce::StringArray splitAtSeparator (const juce::String& text, const juce::String& separator);
