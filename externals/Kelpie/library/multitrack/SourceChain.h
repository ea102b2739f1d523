#pragma once

#include <cstdint>
#include <vector>

// Sources played one after another on one timeline from 0 (a track's file segments, a song's channel
// groups): lengths add up, a position picks the source it falls in (a position at a source's end stays
// there, one beyond the chain stays with the last), and a read runs on into the next source while the
// current one has nothing left.
namespace kelpie::sourcechain
{
template <typename Source>
int64_t length (const std::vector<Source*>& sources)
{
    int64_t n = 0;
    for (const auto* s : sources)
        n += s->getLengthFrames();
    return n;
}

template <typename Source>
int64_t position (const std::vector<Source*>& sources, uint32_t current)
{
    if (sources.empty())
        return 0;
    int64_t p = 0;
    for (uint32_t i = 0; i < current; ++i)
        p += sources[i]->getLengthFrames();
    return p + sources[current]->getPositionFrames();
}

// Positions the source the frame falls in and every later one at its start; earlier ones stay.
template <typename Source>
int64_t seek (const std::vector<Source*>& sources, uint32_t& current, int64_t frame)
{
    if (sources.empty())
        return 0;
    uint32_t i = 0;
    int64_t p = frame;
    while (sources[i]->getLengthFrames() < p && i + 1 < sources.size())
    {
        p -= sources[i]->getLengthFrames();
        ++i;
    }
    current = i;
    sources[i]->setPositionFrames (p);
    for (size_t k = i + 1; k < sources.size(); ++k)
        sources[k]->setPositionFrames (0);
    return position (sources, current);
}

// read (source, count, offset) on the current source and on; stops at a short read from a source that
// still has frames, or at the chain's end.
template <typename Source, typename Read>
uint32_t read (const std::vector<Source*>& sources, uint32_t& current, uint32_t count, uint32_t offset, Read readOne)
{
    uint32_t done = 0;
    uint32_t i = current;
    while (true)
    {
        done += readOne (sources[i], count - done, offset + done);
        if (done >= count || sources[i]->getRemainingFrames() > 0 || i + 1 >= sources.size())
            return done;
        current = ++i;
    }
}
} // namespace kelpie::sourcechain
