#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class CPKAudioFile;

// The type word of a music file from its first 32 bytes ("MP3", "AAC", "WMA", "AIFF", "WAVE"), else
// from the format name of the reader the audio library opens it with ("DSF", "DSDIFF", a media
// container's name in capitals); empty when neither tells.
juce::String detectAudioFileType (const juce::String& path);
// The tag reader of the file's type, owned by the caller; null for another type or a file its reader
// cannot open.
std::unique_ptr<CPKAudioFile> createAudioFileTagReader (const juce::String& path);
// Makes detectAudioFileType the application core's AudioFileTypeDetector (the file-kind test of
// imports and drops).
void installAudioFileTypeDetector();
// Fills a library song element with what the file's tags say (attributes with the library's names);
// false for a file no tag reader opens, so an import leaves it out.
bool readMusicFileTags (const juce::File& file, juce::XmlElement& song);
