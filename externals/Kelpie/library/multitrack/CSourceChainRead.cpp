/*
 * Answers format questions from the first part and leaves length, position and seeking to the
 * shared chain functions. Without parts it falls back to fixed values, so callers may ask before
 * anything is open. The template bodies live here and are built for the two part types named at
 * the end.
 */
#include "externals/Kelpie/library/multitrack/CSourceChainRead.h"

#include "externals/Kelpie/library/CAudioFileReadBase.h"
#include "externals/Kelpie/library/multitrack/CChannelGroupRead.h"

#include <algorithm>

template <typename Part>
uint32_t CSourceChainRead<Part>::getSampleRate() const
{
    return parts.empty() ? 44100 : parts.front()->getSampleRate();
}

template <typename Part>
uint16_t CSourceChainRead<Part>::getBitsPerSample() const
{
    return parts.empty() ? 16 : parts.front()->getBitsPerSample();
}

template <typename Part>
uint16_t CSourceChainRead<Part>::getNumChannels() const
{
    // Stays 0 without parts, unlike the rate and sample width.
    uint16_t n = 0;
    for (const auto* p : parts)
        n = std::max (n, p->getNumChannels());
    return n;
}

template <typename Part>
uint32_t CSourceChainRead<Part>::getBitRate() const
{
    // Without parts this is 44100 * 16 = 705600, the rate of one channel.
    return parts.empty() ? getSampleRate() * getBitsPerSample() : parts.front()->getBitRate();
}

template <typename Part>
int CSourceChainRead<Part>::isCompressed() const
{
    return parts.empty() ? 0 : parts.front()->isCompressed();
}

template <typename Part>
int CSourceChainRead<Part>::isVariableBitRate() const
{
    return parts.empty() ? 0 : parts.front()->isVariableBitRate();
}

template <typename Part>
int64_t CSourceChainRead<Part>::getLengthFrames() const
{
    return kelpie::sourcechain::length (parts);
}

template <typename Part>
int64_t CSourceChainRead<Part>::getPositionFrames() const
{
    return kelpie::sourcechain::position (parts, current);
}

template <typename Part>
int64_t CSourceChainRead<Part>::setPositionFrames (int64_t frame)
{
    return kelpie::sourcechain::seek (parts, current, frame);
}

template <typename Part>
CAudioMetaData& CSourceChainRead<Part>::getMetaData()
{
    return parts.empty() ? CAudioPlayerInput::getMetaData() : parts.front()->getMetaData();
}

// The header declares these two as extern, so a further part type needs its own line here and
// there, or it will not link.
template class CSourceChainRead<CAudioFileReadBase>;
template class CSourceChainRead<CChannelGroupRead>;
