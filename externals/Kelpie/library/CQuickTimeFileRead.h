#pragma once

#include "externals/Kelpie/library/CMediaFileReadBase.h"

// Reads the compressed music files the program has always taken through its platform decoder: MPEG-4
// with AAC or Apple Lossless, and MP3 (a WAV or AIFF file is left to the PCM readers). Exactly one sound track, mono or stereo, at one
// of the usual rates; samples as 32-bit floats. Open codes: 2 when the file cannot be opened or is not
// one sound track (a picture track counts; a cover picture does not), 3 for any other codec, rate or
// channel count.
class CQuickTimeFileRead : public CMediaFileReadBase
{
public:
    CQuickTimeFileRead() = default;
    ~CQuickTimeFileRead() override;

    const char* getFormatName() const override;
    uint16_t getBitsPerSample() const override { return 32; }
    // The bit rate the stream declares, else the file's average.
    uint32_t getBitRate() const override;
    int isVariableBitRate() const override;

protected:
    plektra::media::MediaDecoder::Options decoderOptions() const override;
    int codeForDecoderError (int decoderResult) const override;
    int checkStream (const plektra::media::MediaInfo& info) const override;
    void readMetaData() override;
    // A seek goes anywhere in the movie, before the range's start or past its end, as the movie's
    // own time does; only the range's length and reads from inside it keep to the range.
    bool positionsCoverWholeFile() const override { return true; }
};
