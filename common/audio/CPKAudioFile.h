#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// The tags and properties of one music file as name/value texts, for the library's import: a reader
// per kind of file, made by createAudioFileTagReader. Everything is read at construction; readers
// never write.
class CPKAudioFile
{
public:
    explicit CPKAudioFile (const juce::String& path) : path (path) {}
    virtual ~CPKAudioFile() = default;

    CPKAudioFile (const CPKAudioFile&) = delete;
    CPKAudioFile& operator= (const CPKAudioFile&) = delete;

    // Whether the reader could open its file.
    virtual bool isValid() const = 0;
    virtual int32_t reservedQuery (int32_t) const { return 0; }
    // "AAC", "MP3", "AIFF", "WAVE", "WMA", "DSF", "DSDIFF" or a media container's name.
    virtual juce::String getKind() const = 0;
    // The value of a library attribute name ("Album", "TrackNumber", "Time", ...); empty when absent.
    virtual juce::String getValue (const juce::String& name) const;
    virtual juce::String getReservedValue (const juce::String&) const { return {}; }
    virtual double getSampleRate() const = 0;
    virtual int64_t getLengthFrames() const = 0;

    double getLengthSeconds() const;
    const juce::String& getPath() const noexcept { return path; }

protected:
    // "Time" as the library stores it: the length in seconds, up to nine significant digits.
    juce::String getTimeText() const;

    const juce::String path;
};
