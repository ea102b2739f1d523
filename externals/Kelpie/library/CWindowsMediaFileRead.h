#pragma once

#include "externals/Kelpie/library/CMediaFileReadBase.h"

// Reads Windows Media audio (ASF) and MP3 files; every other container is refused, so a WAV never
// opens here. Mono or stereo at one of the usual rates. Open codes: 2 when the file cannot be opened
// or is neither ASF nor MP3, 4 when its audio cannot be delivered in a format the library takes.
class CWindowsMediaFileRead : public CMediaFileReadBase
{
public:
    CWindowsMediaFileRead() = default;
    ~CWindowsMediaFileRead() override;

    // "WMA" for ASF, "MP3" for MP3.
    const char* getFormatName() const override;
    // 24 for 24-bit lossless sources, else 16.
    uint16_t getBitsPerSample() const override;
    // The file's average, else the stream's declared rate, else 128000.
    uint32_t getBitRate() const override;
    // 1 when the stream's packets differ in size (more than an MP3 frame's padding byte).
    int isVariableBitRate() const override;

    // The attributes that fill the metadata fields, in the order they are read.
    struct AttributeRow
    {
        const char* attribute;
        int field;
    };
    static const AttributeRow attributeTable[];
    static const int attributeTableSize;

    // The container tag a file-level attribute arrives as: the demuxer renames the attributes it knows
    // ("Author" becomes "artist") and keeps every other name as it stands.
    static const char* tagKeyForAttribute (const char* attribute);
    // The attribute's value as UTF-8 text (numbers as decimal text); empty when absent or not open.
    // "Duration" (100 ns units), "Bitrate" (bits per second) and "FileSize" (bytes) come from the
    // file's header figures.
    std::string getAttributeText (const char* attribute) const;
    // The bit rate the file declares for its audio, else the measured average; 0 when neither is known.
    uint32_t getDeclaredBitRate() const;

protected:
    int codeForDecoderError (int decoderResult) const override;
    int checkStream (const plektra::media::MediaInfo& info) const override;
    void readMetaData() override;
};
