#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class CAudioPlayerInput;

// Opens a song's audio file for the file player: the first reader that accepts it, or null.
std::unique_ptr<CAudioPlayerInput> openSongFile (const juce::String& path);
