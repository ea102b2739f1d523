#pragma once

#include "externals/Kelpie/library/CPcmFileReadBase.h"
#include "platform/media/MediaDecoder.h"

#include <string>

// Common part of the readers that decode compressed files through the media decoder: the file is
// opened by the audio library's own file access (so the path, the open test and the file time work
// as for every reader) and its bytes are handed to the decoder; the decoder never opens a path.
// Positions and ranges are in output frames; reads deliver planar words or floats.
class CMediaFileReadBase : public CPcmFileReadBase
{
public:
    ~CMediaFileReadBase() override;

    int open (const wchar_t* path) override;
    void close() override;
    bool isOpen() const override;

    uint32_t getSampleRate() const override;
    uint16_t getNumChannels() const override;
    int isCompressed() const override { return 1; }

    int64_t getRangeStartFrames() const override { return rangeStart; }
    int setRange (int64_t startFrame, int64_t endFrame) override;
    int64_t getLengthFrames() const override;
    int64_t getPositionFrames() const override;
    int64_t setPositionFrames (int64_t frame) override;

    uint32_t readInt (int32_t* const* channels, uint32_t frames, uint32_t offset) override;
    uint32_t readFloat (float* const* channels, uint32_t frames, uint32_t offset) override;

    // Whether a file's first bytes are those of a WAV (RIFF, RIFX or RF64 "WAVE") or an AIFF or
    // AIFC file, which reach the media decoder only for encodings the PCM readers refuse.
    static bool isWavOrAiffHeader (const uint8_t* first, int64_t count);
    // Where such a file's chunks end: at the file's end or at a chunk header of zero bytes,
    // whichever comes first. `first` holds the file's first 12 bytes.
    static int64_t endOfWavOrAiffChunks (CBinaryFile64& file, const uint8_t* first);

    const plektra::media::MediaInfo& getMediaInfo() const noexcept { return decoder.getInfo(); }
    // The first value of a container or stream tag (UTF-8, key without regard to case); empty when absent.
    std::string getTag (const char* key) const { return decoder.getTag (key); }

protected:
    CMediaFileReadBase();

    // What the decoder is asked for (output rate, channel limit, whether a picture track is allowed).
    virtual plektra::media::MediaDecoder::Options decoderOptions() const { return {}; }
    // The open code for a decoder error (the reader's own codes differ).
    virtual int codeForDecoderError (int decoderResult) const = 0;
    // 0 when the decoded stream is one this reader takes, else its open code.
    virtual int checkStream (const plektra::media::MediaInfo& info) const = 0;
    // Fills the metadata fields from the file's tags (after the base cleared them).
    virtual void readMetaData() = 0;
    // False: positions are held inside the range (0 to its length). True: they may go from the
    // start of the file (a negative position) to its end, and reads from beyond the range's end go
    // on to the end of the file.
    virtual bool positionsCoverWholeFile() const { return false; }

    // A container tag (UTF-8) into a field when the tag is present.
    bool setFieldFromTag (unsigned field, const char* key);
    bool isFieldEmpty (unsigned field) const;
    // Empty fields from the file's ID3v2 tag, then from its ID3v1 block.
    void fillFromID3Tags();
    // Fields 5 and 6 from the file time when field 5 holds no year.
    void fillDateFromFileTime();

    const plektra::media::MediaDecoder& getDecoder() const noexcept { return decoder; }
    // The end of the range follows the decoder's length while it is the end of the file.
    int64_t rangeEndFrames() const;

private:
    uint32_t getFrameBytes() const override { return 0; }
    void convertFrames (const uint8_t*, int32_t* const*, uint32_t, uint32_t) override {}
    void convertFrames (const uint8_t*, float* const*, uint32_t, uint32_t) override {}

    template <typename T>
    uint32_t readFrames (T* const* channels, uint32_t frames, uint32_t offset);

    plektra::media::MediaDecoder decoder;
    bool rangeToEnd = true;
};
