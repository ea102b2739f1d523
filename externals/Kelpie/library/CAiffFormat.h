#pragma once

#include <cstdint>

// The AIFF header fields in file order, shared by the AIFF reader and writer, with the sample rate as
// the 80-bit extended number of the COMM chunk.
class CAiffFormat
{
public:
    CAiffFormat() { reset(); }
    virtual ~CAiffFormat() = default;

    // "FORM", 46, "AIFF", "COMM", 18, stereo, 0 frames, 16 bits, 44100 Hz, "SSND", 8, 0, 0.
    void reset() noexcept;
    uint32_t getFrameSize() const noexcept { return static_cast<uint32_t> (sampleSize / 8u) * numChannels; }
    // The integer part of the stored rate for 2 Hz up to 2^30 Hz; 0 for anything else.
    uint32_t getSampleRate() const noexcept;
    // Stores any rate as its exact 80-bit extended number (the six rates the reader accepts keep their
    // familiar bytes) and answers the rate read back from them.
    uint32_t setSampleRate (uint32_t rate) noexcept;

protected:
    char formId[4];
    uint32_t formSize;
    char formType[4];
    char commId[4];
    uint32_t commSize;
    uint16_t numChannels;
    uint32_t sampleFrames;
    uint16_t sampleSize;
    uint8_t sampleRate[10];
    char ssndId[4];
    uint32_t ssndSize;
    uint32_t ssndOffset;
    uint32_t ssndBlockSize;
};
