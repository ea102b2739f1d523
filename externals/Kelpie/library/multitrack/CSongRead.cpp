/*
 * Opens one group per playlist section and chains the groups into a single timeline. The groups
 * belong to this object: open creates them, close deletes them, and the destructor closes. Reads
 * go along the chain with a small call per sample format, while a song without groups fills the
 * buffers with silence and returns 0. Export and split walk the same groups, shifting the range or
 * split time by each group's length, and let each group write its share into a playlist section.
 */
#include "externals/Kelpie/library/multitrack/CSongRead.h"

#include "externals/Kelpie/library/multitrack/CChannelGroupRead.h"
#include "externals/Kelpie/library/multitrack/CPlaylist.h"
#include "externals/Kelpie/library/util/DsdUtil.h"

#include <algorithm>
#include <cstring>

using kelpie::MultitrackError;

CSongRead::~CSongRead()
{
    close();
}

void CSongRead::close()
{
    for (auto* g : parts)
        delete g;
    parts.clear();
    getMarker().clear();
    current = 0;
}

// A null song, or one without sections, succeeds and leaves no groups.
bool CSongRead::open (const CPlaylistSong* song, bool markersFromGroups)
{
    close();
    clearError();
    if (song == nullptr)
        return true;
    parts.reserve (song->getSectionCount());
    for (uint32_t i = 0; i < song->getSectionCount(); ++i)
    {
        auto* g = new CChannelGroupRead();
        // Listed before it is opened, so that close deletes it too when opening fails.
        parts.push_back (g);
        g->setOutputChannels (outputChannels);
        if (! g->open (song->getSection (i)))
        {
            // The reason is taken over first, because close deletes the group that holds it.
            failAs (*g);
            close();
            return false;
        }
    }
    for (size_t j = 1; j < parts.size(); ++j)
        if (parts[j]->getSampleRate() != parts[0]->getSampleRate())
        {
            fail (MultitrackError::rateUnlikeFirst, {});
            close();
            return false;
        }
    if (markersFromGroups)
        collectGroupMarkers();
    else
        getMarker().copyFrom (*song->getMarkers());
    return true;
}

// Moves each group's markers by the length of the groups before it: after a group of 10 s, a
// marker at 2 s lands at 12 s. The list is not emptied here; open has done that through close.
void CSongRead::collectGroupMarkers()
{
    double shift = 0.0;
    for (auto* g : parts)
    {
        const CMarker& m = g->getMarker();
        for (int i = 0; i < m.getCount(); ++i)
            getMarker().add (m.getPosition (i) + shift);
        shift += g->getLengthSeconds();
    }
}

const char* CSongRead::getFileType() const
{
    return parts.empty() ? "" : parts[0]->getFileType();
}

uint16_t CSongRead::setOutputChannels (uint16_t count)
{
    // Kept as well as passed on, because open gives it to each new group before opening it.
    outputChannels = count;
    for (auto* g : parts)
        g->setOutputChannels (count);
    return count;
}

bool CSongRead::isOpen() const
{
    return ! parts.empty() && parts[0]->isOpen();
}

uint32_t CSongRead::readDsd (uint8_t* const* channels, uint32_t bitCount, uint32_t bitOffset)
{
    if (parts.empty())
    {
        for (uint16_t c = 0; c < outputChannels; ++c)
            if (channels[c] != nullptr)
                std::memset (channels[c] + bitOffset / 8, kelpie::dsdIdleByte, bitCount / 8);
        return 0;
    }
    return readAlong (bitCount, bitOffset, [channels] (CChannelGroupRead* g, uint32_t n, uint32_t at) { return g->readDsd (channels, n, at); });
}

uint32_t CSongRead::readInt (int32_t* const* channels, uint32_t frames, uint32_t offset)
{
    if (parts.empty())
    {
        for (uint16_t c = 0; c < outputChannels; ++c)
            if (channels[c] != nullptr)
                std::memset (channels[c] + offset, 0, frames * sizeof (int32_t));
        return 0;
    }
    return readAlong (frames, offset, [channels] (CChannelGroupRead* g, uint32_t n, uint32_t at) { return g->readInt (channels, n, at); });
}

uint32_t CSongRead::readFloat (float* const* channels, uint32_t frames, uint32_t offset)
{
    if (parts.empty())
    {
        for (uint16_t c = 0; c < outputChannels; ++c)
            if (channels[c] != nullptr)
                std::memset (channels[c] + offset, 0, frames * sizeof (float));
        return 0;
    }
    return readAlong (frames, offset, [channels] (CChannelGroupRead* g, uint32_t n, uint32_t at) { return g->readFloat (channels, n, at); });
}

// Writes sections only, so the song's name and markers end up empty. With groups of 100 and 50
// frames, the range 80 to 120 reaches the first group as 80 to 120 and the second as -20 to 20,
// each in the group's own frames.
void CSongRead::exportRange (CPlaylistSong* song, int64_t startFrame, int64_t endFrame) const
{
    song->clear();
    int64_t from = startFrame, to = endFrame;
    for (const auto* g : parts)
    {
        if (to < 0)
            return;
        g->exportRange (song->addSection(), from, to);
        from -= g->getLengthFrames();
        to -= g->getLengthFrames();
        // A group that contributed no tracks must not leave an empty section behind.
        if (song->getLastSection()->getTrackCount() == 0)
            song->removeLastSection();
    }
}

void CSongRead::splitAt (CPlaylistSong* first, CPlaylistSong* second, double seconds) const
{
    first->clear();
    second->clear();
    double rest = seconds;
    for (const auto* g : parts)
    {
        g->splitAt (first->addSection(), second->addSection(), rest);
        rest -= g->getLengthSeconds();
        if (first->getLastSection()->getTrackCount() == 0)
            first->removeLastSection();
        if (second->getLastSection()->getTrackCount() == 0)
            second->removeLastSection();
    }
    // The groups used up rest, but the markers are in song time and need the full split time.
    marker.splitAt (*first->getMarkers(), *second->getMarkers(), seconds);
}

// At 44100 Hz, a 5 s song with markers at 0 and 2 s gives frames 0 to 88200 and 88200 to 220500.
// The marker at 0 makes no song, since its span would be empty, and neither does a second marker
// on the same frame.
void CSongRead::splitAtMarkers (CPlaylist* playlist)
{
    playlist->clear();
    int64_t previous = 0;
    const CMarker& m = getMarker();
    for (int i = 0; i < m.getCount(); ++i)
    {
        const auto frame = static_cast<int64_t> (m.getPosition (i) * static_cast<double> (getSampleRate()));
        if (previous < frame)
            exportRange (playlist->addSong(), previous, frame);
        previous = frame;
    }
    if (previous < getLengthFrames())
        exportRange (playlist->addSong(), previous, getLengthFrames());
}
