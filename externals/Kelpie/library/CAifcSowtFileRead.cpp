#include "externals/Kelpie/library/CAifcSowtFileRead.h"

#include "externals/Kelpie/library/util/BinaryUtil.h"
#include "externals/Kelpie/library/util/CPcmUtil.h"

int CAifcSowtFileRead::readCommonChunk (int64_t fileSize)
{
    if (const int rc = CAiffFileRead::readCommonChunk (fileSize); rc != openOk)
        return rc;
    // The compression type follows the rate and must lie inside the chunk.
    char compression[4];
    if (commSize < 22 || read (compression, 4) != 4 || ! kelpie::fourCCEquals (compression, "sowt"))
        return openUnsupported;
    return openOk;
}

void CAifcSowtFileRead::convertFrames (const uint8_t* src, int32_t* const* dst, uint32_t frames, uint32_t offset)
{
    kelpie::packedLittleEndianToInt (src, dst, frames, numChannels, sampleSize, offset);
}

void CAifcSowtFileRead::convertFrames (const uint8_t* src, float* const* dst, uint32_t frames, uint32_t offset)
{
    kelpie::packedLittleEndianToInt (src, dst, frames, numChannels, sampleSize, offset);
}
