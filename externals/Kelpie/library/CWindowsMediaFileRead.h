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
    int isVariableBitRate() const override;

    // The file's attribute names and the container tags they arrive as, with the field they fill.
    struct AttributeRow
    {
        const char* attribute;
        const char* tagKey;
        int field;
    };
    static const AttributeRow attributeTable[];
    static const int attributeTableSize;

protected:
    int codeForDecoderError (int decoderResult) const override;
    int checkStream (const plektra::media::MediaInfo& info) const override;
    void readMetaData() override;
};
