#pragma once

#include "externals/Kelpie/library/CAiffFileRead.h"

// Reads AIFC files: the compression type behind COMM's rate chooses the sample coding. "sowt" is
// integer PCM stored least significant byte first, "NONE" and "twos" the big-endian integers of AIFF,
// "fl32" and "fl64" big-endian IEEE floats.
class CAifcSowtFileRead : public CAiffFileRead
{
public:
    ~CAifcSowtFileRead() override = default;

protected:
    int readCommonChunk (int64_t fileSize) override;
    const char* getFormType() const override { return "AIFC"; }
};
