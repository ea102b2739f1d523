#pragma once

#include "common/audio/CPKAudioFile.h"

#include <memory>

// Tag reader of an MPEG-4 audio file (".m4a"): length from the movie header, rate from the first
// track's "mp4a" entry, bit rate from the size of "mdat", tags from the iTunes-style item list. Its own
// atom walker keeps every atom inside the one that holds it and inside the file.
class CPKAACFile : public CPKAudioFile
{
public:
    explicit CPKAACFile (const juce::String& path);
    ~CPKAACFile() override;

    bool isValid() const override { return loaded; }
    juce::String getKind() const override { return "AAC"; }
    juce::String getValue (const juce::String& name) const override;
    double getSampleRate() const override { return sampleRate; }
    int64_t getLengthFrames() const override;

    // The file position of the atom at the end of a ":"-separated path of types (matched ignoring
    // case), with its size; -1 when a component is missing or the tree is malformed.
    int64_t findAtomPath (const char* atomPath, uint32_t& size);
    // From the current position, over at most limit bytes: the offset of the first atom of that type
    // relative to the start of the scan, with its size; -1 when there is none.
    int64_t findChildAtom (int64_t limit, const char* type, uint32_t& size);

private:
    void readMovieHeader();
    void readSampleRate();
    void readBitRate();
    void readItemList();
    // The next atom header at the current position within end: size and type; false when malformed.
    bool readAtomHeader (int64_t end, uint32_t& size, char* type);

    bool loaded = false;
    juce::File file;
    std::unique_ptr<juce::FileInputStream> stream;
    int64_t fileSize = 0;
    juce::String name, artist, albumArtist, album, genre, comment, composer, grouping;
    int32_t bitRate = 0, sampleRate = 0, lengthMs = 0, movieDuration = 0, movieTimeScale = 0;
    int32_t year = 0, trackNumber = 0, totalTracks = 0, discNumber = 0, totalDiscs = 0, tempo = 0;
    bool compilation = false;
};
