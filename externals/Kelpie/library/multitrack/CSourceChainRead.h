#pragma once

#include "externals/Kelpie/library/multitrack/CMultitrackRead.h"
#include "externals/Kelpie/library/multitrack/SourceChain.h"

#include <vector>

class CAudioFileReadBase;
class CChannelGroupRead;

// A multitrack reader of parts played one after another (a track's file segments, a song's channel
// groups). Rate, sample width, bit rate, compression and tags are the first part's (44100 Hz and 16
// bits without parts); the channel count is the widest part's; length, position and reads run along
// the chain.
template <typename Part>
class CSourceChainRead : public CMultitrackRead
{
public:
    uint32_t getSampleRate() const override;
    uint16_t getBitsPerSample() const override;
    uint16_t getNumChannels() const override;
    uint32_t getBitRate() const override;
    int isCompressed() const override;
    int isVariableBitRate() const override;
    int64_t getLengthFrames() const override;
    int64_t getPositionFrames() const override;
    int64_t setPositionFrames (int64_t frame) override;
    CAudioMetaData& getMetaData() override;

protected:
    // read (part, count, at) on the current part and on into the next ones.
    template <typename Read>
    uint32_t readAlong (uint32_t count, uint32_t offset, Read read)
    {
        return kelpie::sourcechain::read (parts, current, count, offset, read);
    }

    std::vector<Part*> parts;
    uint32_t current = 0;
};

extern template class CSourceChainRead<CAudioFileReadBase>;
extern template class CSourceChainRead<CChannelGroupRead>;
