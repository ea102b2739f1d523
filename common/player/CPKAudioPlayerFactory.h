#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class CAudioPlayerInput;
class CPKAudioFileConverter;
class CPKAudioPlayer;

// Opens a song's audio file for the file player: the first reader that accepts it, or null.
std::unique_ptr<CAudioPlayerInput> openSongFile (const juce::String& path);

// The file of a song element: "Path", behind the rhythm-patterns folder when "ParentPath" is
// "Rhythm Patterns".
juce::String songFilePath (const juce::XmlElement& song);

// A background player for the file: WAV, then AIFF, then Windows Media (or MP3), then the QuickTime
// formats, then any other PCM the audio library reads; the first that opens gets its range reset.
// Null when none opens it. The reader thread is not started.
std::unique_ptr<CPKAudioPlayer> createPlayerForFile (const juce::String& path, double sampleRate);

// Makes the converter read its raw take through the raw-PCM player (44100 Hz), whose length is the
// file's size / 4.
void readRawTakeThroughPlayer (CPKAudioFileConverter& converter);
