#pragma once

#include "externals/Kelpie/library/CID3v2Read.h"

// Reads ID3v2.3 tags: four-letter frame identifiers, plain 32-bit frame sizes, two flag bytes per frame
// and an optional extended header.
class CID3v2_3Read : public CID3v2Read
{
public:
    ~CID3v2_3Read() override = default;

protected:
    bool parseHeader() override;
    const char* frameId (Query q) const override;
    const char* encoderId (int choice) const override { return choice == 0 ? "TSSE" : "TENC"; }
    const char* yearId (int choice) const override { return choice == 0 ? "TYER" : "TDRC"; }
    const char* userTextId() const override { return "TXXX"; }
    unsigned idLength() const override { return 4; }
    uint8_t forbiddenTagFlags() const override { return 0x80; }
    bool readFrameSize (uint32_t& size) override;
    unsigned sizeLength() const override { return 4; }
    bool hasFrameFlags() const override { return true; }
    unsigned extraBytes (uint8_t formatFlags) const override;
};
