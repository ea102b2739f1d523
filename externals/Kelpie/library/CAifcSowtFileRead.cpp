/*
 * Extends the COMM step of the AIFF reader to AIFC by mapping the compression type to a sample
 * coding; the rest of opening and reading is inherited.
 */
#include "externals/Kelpie/library/CAifcSowtFileRead.h"

#include "externals/Kelpie/library/util/BinaryUtil.h"

int CAifcSowtFileRead::readCommonChunk (int64_t fileSize)
{
    if (const int rc = readCommonFields (fileSize); rc != openOk)
        return rc;
    // The compression type follows the rate and must lie inside the chunk.
    char compression[4];
    // 22 is the 18 bytes of common fields plus this type; readCommonFields leaves the position
    // exactly on it.
    if (commSize < 22 || read (compression, 4) != 4)
        return openUnsupported;
    if (kelpie::fourCCEquals (compression, "sowt"))
        sampleCoding = SampleCoding::littleEndianInt;
    else if (kelpie::fourCCEquals (compression, "NONE") || kelpie::fourCCEquals (compression, "twos"))
        sampleCoding = SampleCoding::bigEndianInt;
    else if (kelpie::fourCCEquals (compression, "fl32") || kelpie::fourCCEquals (compression, "FL32"))
        sampleCoding = sampleSize == 32 ? SampleCoding::bigEndianFloat : SampleCoding::unsupported;
    else if (kelpie::fourCCEquals (compression, "fl64") || kelpie::fourCCEquals (compression, "FL64"))
        sampleCoding = sampleSize == 64 ? SampleCoding::bigEndianFloat : SampleCoding::unsupported;
    else
        return openUnsupported;
    // Which sizes are accepted depends on the coding chosen above, so this check comes last.
    return sampleCoding != SampleCoding::unsupported && isSupportedSampleSize() ? openOk : openUnsupported;
}
