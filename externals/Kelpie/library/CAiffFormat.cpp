#include "externals/Kelpie/library/CAiffFormat.h"

#include "externals/Kelpie/library/util/BinaryUtil.h"

#include <cstring>

void CAiffFormat::reset() noexcept
{
    std::memcpy (formId, "FORM", 4);
    formSize = 46;
    std::memcpy (formType, "AIFF", 4);
    std::memcpy (commId, "COMM", 4);
    commSize = 18;
    numChannels = 2;
    sampleFrames = 0;
    sampleSize = 16;
    setSampleRate (44100);
    std::memcpy (ssndId, "SSND", 4);
    ssndSize = 8;
    ssndOffset = 0;
    ssndBlockSize = 0;
}

uint32_t CAiffFormat::getSampleRate() const noexcept
{
    if ((sampleRate[0] & 0x80) != 0 || sampleRate[0] != 0x40 || sampleRate[1] >= 29)
        return 0;
    const auto mantissa = static_cast<uint32_t> (kelpie::unpackUIntBE (sampleRate + 2, 4));
    return mantissa >> (30 - sampleRate[1]);
}

uint32_t CAiffFormat::setSampleRate (uint32_t rate) noexcept
{
    // Any whole rate is an exact extended number: the exponent says where the top bit is and the
    // mantissa carries that bit explicitly. Zero stays ten zero bytes, which is how extended zero reads.
    std::memset (sampleRate, 0, sizeof sampleRate);
    if (rate != 0)
    {
        int topBit = 31;
        while ((rate & (1u << topBit)) == 0)
            --topBit;
        const uint32_t exponent = 16383u + static_cast<uint32_t> (topBit);
        const uint64_t mantissa = static_cast<uint64_t> (rate) << (63 - topBit);
        sampleRate[0] = static_cast<uint8_t> (exponent >> 8);
        sampleRate[1] = static_cast<uint8_t> (exponent);
        for (int i = 0; i < 8; ++i)
            sampleRate[2 + i] = static_cast<uint8_t> (mantissa >> (56 - 8 * i));
    }
    return getSampleRate();
}
