#pragma once

#include "externals/Kelpie/library/CID3v2_3Read.h"

// Reads ID3v2.4 tags: syncsafe frame sizes, an extended header whose size counts itself, and date and
// time from the "TDRC" time stamp.
class CID3v2_4Read : public CID3v2_3Read
{
public:
    ~CID3v2_4Read() override = default;

    int getDate (wchar_t* buffer, int capacity) override;
    int getTime (wchar_t* buffer, int capacity) override;

protected:
    bool parseHeader() override;
    bool readFrameSize (uint32_t& size) override;
    unsigned extraBytes (uint8_t formatFlags) const override;
};
