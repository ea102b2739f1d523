#pragma once

#include "externals/Kelpie/library/CMediaFileReadBase.h"

#include <string>

// Reads whatever else the media decoder knows (FLAC, Ogg Vorbis, Opus, ...), never a WAV or AIFF file. Rates other than the usual ones are resampled to 44100 Hz (48000 Hz for
// multiples of 8000), more than two channels are mixed to stereo. Format name: the container's
// name in capitals. Open codes: 2 when the file cannot be opened or holds no known container, 3 when
// the stream cannot be decoded, 4 when it holds no audio.
class CMediaFileRead : public CMediaFileReadBase
{
public:
    CMediaFileRead() = default;
    ~CMediaFileRead() override;

    const char* getFormatName() const override { return formatName.c_str(); }
    // The lossless source depth, else 32 (floats).
    uint16_t getBitsPerSample() const override;
    uint32_t getBitRate() const override;
    int isVariableBitRate() const override;

    // The rate a source rate is delivered at.
    static int outputRateFor (int sourceRate);

    int open (const wchar_t* path) override;
    void close() override;

protected:
    plektra::media::MediaDecoder::Options decoderOptions() const override;
    int codeForDecoderError (int decoderResult) const override;
    int checkStream (const plektra::media::MediaInfo& info) const override;
    void readMetaData() override;

private:
    int probedRate = 0;
    std::string formatName;
};
