#pragma once

#include <juce_core/juce_core.h>

#include <string>

class CPKApp;

// The preferences window's neighbours: the login window and the audio settings dialog behind their
// menu commands, and the sound-system restart behind the hardware page.
void wirePrefsHooks (CPKApp& app);
void unwirePrefsHooks();

namespace plektra::app
{
// One line on what the device daemon runs, from what it publishes beside its socket ("<socket>.sound":
// key=value lines); `notRunning` when there is nothing to read, `nullPort` for the silent port that
// names no device of its own.
juce::String describeDaemonSound (const std::string& statusFile, const juce::String& notRunning, const juce::String& nullPort);
} // namespace plektra::app
