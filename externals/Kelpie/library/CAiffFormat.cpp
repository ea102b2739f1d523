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
    std::memset (sampleRate, 0, sizeof sampleRate);
    uint8_t exponent = 0;
    uint16_t mantissa = 0;
    switch (rate)
    {
    case 44100:
        exponent = 0x0E, mantissa = 0xAC44;
        break;
    case 48000:
        exponent = 0x0E, mantissa = 0xBB80;
        break;
    case 88200:
        exponent = 0x0F, mantissa = 0xAC44;
        break;
    case 96000:
        exponent = 0x0F, mantissa = 0xBB80;
        break;
    case 176400:
        exponent = 0x10, mantissa = 0xAC44;
        break;
    case 192000:
        exponent = 0x10, mantissa = 0xBB80;
        break;
    default:
        return getSampleRate();
    }
    sampleRate[0] = 0x40;
    sampleRate[1] = exponent;
    sampleRate[2] = static_cast<uint8_t> (mantissa >> 8);
    sampleRate[3] = static_cast<uint8_t> (mantissa);
    return getSampleRate();
}
