#pragma once

#include "externals/Kelpie/library/CAudioFileWriteBase.h"

// Base of PCM file writers: they supply writeInt and writeFloat; writeDsd takes nothing. The samples
// go behind a provisional header through a small buffer of whole frames; close writes what is
// pending, the format's trailing chunks and the header again with the final sizes.
class CPcmFileWriteBase : public CAudioFileWriteBase
{
public:
    ~CPcmFileWriteBase() override = default;
    uint32_t writeDsd (uint8_t* const* channels, uint32_t bitCount) override { return 0; }
    uint32_t writeInt (int32_t* const* channels, uint32_t frames) override = 0;
    uint32_t writeFloat (float* const* channels, uint32_t frames) override = 0;

    int create (const wchar_t* path) override;
    int close() override;
    int64_t getLengthFrames() const override;

protected:
    static constexpr uint32_t maxUnitBytes = 1032;
    // The formats' buffer units are whole multiples of every frame size they accept. The file gets them
    // in batches: one system call per unit cost more than packing the samples did.
    static constexpr uint32_t unitsPerWrite = 32;
    static constexpr uint32_t maxBufferBytes = maxUnitBytes * unitsPerWrite;

    // bufferSize (at most maxUnitBytes) is the unit of whole frames; unitsPerWrite of them go to the
    // file in one write. formatMaxDataBytes is the most sample data the format's size fields can describe.
    CPcmFileWriteBase (uint32_t bufferSize, uint64_t formatMaxDataBytes, bool bigEndian) noexcept;

    // Both write at the current position; false when the file refused bytes.
    virtual bool writeHeader() = 0;
    virtual bool writeTrailer() = 0;
    // Back to the format's default fields once a file is closed.
    virtual void resetFormat() = 0;
    // Bytes of one frame of all channels; 0 while the format has none.
    virtual uint32_t getFrameBytes() const = 0;

    // Packs 32-bit top-aligned words into the buffer and hands full buffers to the file; answers the
    // frames of this call that were taken (or, after a write error, that reached the file).
    template <typename T>
    uint32_t writeWords (T* const* buffers, uint32_t frames);

    int64_t dataStart = 0;
    int64_t dataEnd = 0;
    // True when 32-bit samples are IEEE floats: integer words handed to writeInt are then stored as the
    // floats they stand for (word x 2^-31), as readInt gives such files back as integer words.
    virtual bool storesFloats() const { return false; }
    // 8-bit samples are stored offset by 128 (unsigned), as WAV files keep them.
    bool eightBitUnsigned = false;

private:
    static void intWordsToLittleEndianFloats (uint8_t* bytes, uint32_t count) noexcept;
    bool flush();
    // Writes what is pending, the pad byte, the trailing chunks and the final header, then closes the
    // file; the format stays as it is.
    void finishFile();
    void resetState();

    const uint32_t bufferSize;
    const uint64_t formatMaxDataBytes;
    const bool bigEndian;
    uint8_t writeBuffer[maxBufferBytes] = {};
    uint32_t bufferFill = 0;
};
