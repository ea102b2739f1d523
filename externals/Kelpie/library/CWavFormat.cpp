/*
 * Keeps the derived header fields in step with the basic ones: each setter recomputes what depends
 * on its value. The reader compares the same formulas with the fields of a file.
 */
#include "externals/Kelpie/library/CWavFormat.h"

#include <cstring>

void CWavFormat::reset() noexcept
{
    std::memcpy (riffId, "RIFF", 4);
    // The 44 header bytes less the first 8, with no data yet.
    riffSize = 36;
    std::memcpy (formType, "WAVE", 4);
    std::memcpy (fmtId, "fmt ", 4);
    fmtSize = 16;
    formatTag = formatPcm;
    numChannels = 2;
    sampleRate = 44100;
    byteRate = 176400;
    blockAlign = 4;
    bitsPerSample = 16;
    std::memcpy (dataId, "data", 4);
    dataSize = 0;
}

uint16_t CWavFormat::computeBlockAlign() const noexcept
{
    return static_cast<uint16_t> (numChannels * (bitsPerSample / 8));
}

uint32_t CWavFormat::computeByteRate() const noexcept
{
    return static_cast<uint32_t> (bitsPerSample / 8) * sampleRate * numChannels;
}

int64_t CWavFormat::getTotalFrames() const noexcept
{
    // An incomplete last frame is not counted: 10 bytes at block align 4 are 2 frames.
    return blockAlign == 0 ? 0 : static_cast<int64_t> (dataSize / blockAlign);
}

void CWavFormat::setNumChannels (uint16_t n) noexcept
{
    numChannels = n;
    updateByteRate();
    updateBlockAlign();
}

void CWavFormat::setBitsPerSample (uint16_t bits) noexcept
{
    bitsPerSample = bits;
    // The tag follows the width, so this setter cannot produce 32-bit integer PCM.
    formatTag = bits >= 32 ? formatFloat : formatPcm;
    updateByteRate();
    updateBlockAlign();
}

void CWavFormat::setSampleRate (uint32_t rate) noexcept
{
    sampleRate = rate;
    updateByteRate();
}
