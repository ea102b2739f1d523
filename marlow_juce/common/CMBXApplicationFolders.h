#pragma once

#include <juce_core/juce_core.h>

// The program's fixed folders, the directory and file-name helpers used when it creates folders and
// files, and the rules that classify a file as a song, a guitar program or a Sieve program. Paths
// are texts with "/" separators. Nothing here keeps state apart from the audio-reader hook.

class CPKLibData;

// The all-users application-data folder of ALDOR/Plektra followed by "/Manuals" and "/Rhythm Patterns";
// the company and product levels are created, the last level is not.
juce::String getManualsFolder();
juce::String getRhythmPatternsFolder();
// The manual `fileName` (".pdf" appended) from the first folder that holds it: the manuals folder
// above, then the guides the build writes beside the programs (<programs>/../share/plektra/Manuals)
// and the installed ones (<prefix>/share/plektra/Manuals, the programs lying in <prefix>/lib/plektra).
// A manual that none holds in the asked language ("Plektra_OM_G") is taken in English
// ("Plektra_OM_E"). When none is found at all, the asked file in the manuals folder.
// `programFolder` defaults to the folder of the running program.
juce::File findManual (const juce::String& fileName, const juce::File& programFolder = {});
// My Music of ALDOR/Plektra followed by "/My Rippings" or "/My Recordings"; every level is created
// when `create` is set, and the disk is not touched otherwise.
juce::String getMyRippingsFolder (bool create);
juce::String getMyRecordingsFolder (bool create);

// Creates every level of the path; failures (existing levels among them) are ignored.
void createDirectoryPath (const juce::String& path);

// The first name base + N + extension, for N = firstNumber, firstNumber + 1, ..., that names neither a
// file nor a folder inside `folder`. The result has no folder part.
juce::String makeUniqueFileName (const juce::String& folder, const juce::String& baseName,
                                 const juce::String& extension, int firstNumber);

// Turns a "file://localhost/" location (as the iTunes library export writes it) into a path:
// URL escapes undone, the prefix removed. A drive-letter location keeps its drive
// ("C:/x y.mp3"); any other location becomes an absolute path ("/Users/a/x.mp3", "//server/share/x.mp3").
juce::String localhostFileUrlToPath (const juce::String& location);

// The kind texts of files.
inline constexpr const char* fileKindMusic = "Music";
inline constexpr const char* fileKindEffect = "Effect";
inline constexpr const char* fileKindSieve = "Sieve";

// The audio library's probe of a file's content: a non-empty type word when one of its readers
// recognises the file. Empty until the audio library installs it.
using AudioFileTypeDetector = juce::String (*) (const juce::File& file);
void setAudioFileTypeDetector (AudioFileTypeDetector detector) noexcept;
AudioFileTypeDetector getAudioFileTypeDetector() noexcept;

// "Music", "Effect", "Sieve" or the empty kind, by extension first, then by the audio reader's probe,
// then (for ".xml") by the root element's Type attribute.
juce::String detectFileKind (const juce::File& file);

// Whether a library of `libraryType` ("Music", "Effect", "EffectEx", "Sieve", "Sieve_200"; empty for
// no particular library) accepts the file, by its extension only.
bool isImportableFile (const juce::File& file, const juce::String& libraryType);

// The song files a music library takes, as a chooser's filter text ("*.aif;*.aiff;..."): the
// original seven, then every further kind the audio library reads (FLAC, Ogg, Opus, DSF, DSDIFF).
juce::String songFilePatterns();

// A CD image's cue sheet (".cue"), by its extension: dropped on a library it opens the CD
// importer rather than being added as a file.
bool isCdImageFile (const juce::File& file);

// True as soon as one path names an existing folder, an importable file or a CD image.
bool containsImportableFile (const juce::StringArray& paths, const juce::String& libraryType);

// Song paths are never checked against the disk: false for every node.
bool checkSongItemPath (const CPKLibData* node);
