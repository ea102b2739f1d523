#pragma once

#include <cstddef>
#include <cstdint>

class CAudioFileReadBase;
class CAudioFileWriteBase;
class CAudioPlayerInput;

// The audio library's entry points from a path to a reader or writer.

// Tries the reader classes that take the file's extension (lower-cased; an empty one tries them all)
// in a fixed order and answers the first whose open gives 0, owned by the caller; null when none does.
CAudioFileReadBase* createAudioFileReader (const wchar_t* path);
// The writer of a type word ("BWF", "WAV", "WAVE", "AIFF", "AIF", "DSDIFF", "DFF", "DSF", "WSD", each in
// upper or lower case) with its file created; null for any other word or a file that cannot be created.
CAudioFileWriteBase* createAudioFileWriter (const wchar_t* path, const char* type);
// ".wav", ".aif", ".dff", ".dsf", ".wsd" for the writer type words, else empty; buffer takes 8 characters.
void getFileExtensionForType (const char* type, wchar_t* buffer);

// Whether the platform decoder behind the QuickTime reader is there; initializeQuickTime prepares it
// once at start-up (0 when it is ready).
bool isQuickTimeAvailable();
int16_t initializeQuickTime();

// Media reader slots: the Windows Media reader, the QuickTime reader and the general FFmpeg reader
// (what only it decodes, and WAV or AIFF encodings the PCM readers refuse, read only as far as the
// file's chunks reach). Each answers its reader with the file opened, owned by the caller, or null.
CAudioFileReadBase* openWindowsMediaFileRead (const wchar_t* path);
CAudioFileReadBase* openQuickTimeFileRead (const wchar_t* path);
CAudioFileReadBase* openMediaFileRead (const wchar_t* path);

// The music player's opener: the Windows Media, QuickTime, WAV and AIFF readers in that order, then the
// general media reader for other containers; the first that opens the file, owned by the caller, or
// null.
CAudioPlayerInput* openAudioInput (const wchar_t* path);
