#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>

class CAudioPlayerInput;
class CPKAudioFileConverter;
class CPKAudioPlayer;

// Opens a song's audio file for the file player: the first reader that accepts it, or null.
std::unique_ptr<CAudioPlayerInput> openSongFile (const juce::String& path);

// What opening a song's file came to, for what the user is told: no file at the path (the song can
// be searched for), a file that is there but does not open as audio (damaged, not audio, a folder,
// a FIFO), a FLAC file whose header no audio follows (damaged or cut short), a file whose opening
// did not end in time because its reads were slow (a network folder or a disk that does not
// answer), or one whose opening read on quickly past its time (the file itself is damaged: junk
// after the audio, a header chain that runs to the end).
enum class SongOpenFailure
{
    none,
    missing,
    unreadable,
    flacWithoutAudio,
    timedOut,
    damaged
};

struct SongOpenResult
{
    std::unique_ptr<CAudioPlayerInput> input;
    SongOpenFailure failure = SongOpenFailure::none;
    // For an unreadable file: the system's errno when the file itself cannot be opened for reading
    // (its permission refused), 0 when it opens and only its contents are not audio.
    int refusal = 0;
};

// How long a caller waits for a song's file to open.
constexpr int songOpenTimeoutMs = 10000;

// Looks the path up and opens it with `opener` (openSongFile when empty) on a thread of its own,
// and waits up to timeoutMs for it: the caller (the message thread, the start) is never held by a
// file system that does not answer. The opening's reads are watched (plektra::media::OpenWatch): at
// the deadline the watch is told to stop, so the readers fail at their next read and the thread
// ends by itself, dropping what it opened; what the watch saw of the reads says why it was late.
using SongOpener = std::function<std::unique_ptr<CAudioPlayerInput> (const juce::String& path)>;
SongOpenResult openSongFileWithin (const juce::String& path, int timeoutMs, SongOpener opener = {});

// What the reads of an opening that missed its deadline came to, and the cause the user is told.
struct LateOpenReading
{
    int64_t elapsedMicros = 0;     // from the opening's start to the deadline
    int64_t reads = 0;
    int64_t readMicros = 0;        // time spent inside reads, all together
    int64_t slowestReadMicros = 0; // the longest single read
    bool endedWhenStopped = false; // the opening ended soon after it was told to stop
};
// Slow reads (one of a second or more, or half the time spent inside reads), or an opening that did
// not end when told (stuck in a read or a look-up that does not answer): timedOut, the disk or the
// network. Quick reads that went on past the deadline: damaged, the file itself.
SongOpenFailure classifyLateOpen (const LateOpenReading& reading);

// What a user is told about a song whose file is there but did not open (unreadable, a FLAC file
// without audio, or timed out), from the string table; the path stands for the "***" of the
// message. An unreadable file the system refused to open (`refusal`, its errno) is said with the
// system's reason, not as one that may be damaged. Empty for the other failures (a missing file is
// offered for search instead).
struct SongOpenFailureText
{
    juce::String title;
    juce::String message;
};
SongOpenFailureText describeSongOpenFailure (SongOpenFailure failure, const juce::String& path, int refusal = 0);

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
