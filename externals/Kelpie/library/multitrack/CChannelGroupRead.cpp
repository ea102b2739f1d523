/*
 * Opens the tracks of a section all or none, then spreads each read call over them. Opening
 * settles two things later calls depend on: which track gives length and position, and how large
 * the shared pointer array must be for the widest track. The three read methods differ only in
 * sample type and in how they copy or clear a buffer, and hand those parts to one template. With
 * no tracks open, the format getters answer fixed defaults and reads yield silence.
 */
#include "externals/Kelpie/library/multitrack/CChannelGroupRead.h"

#include "externals/Kelpie/library/CAudioFileReadBase.h"

#include "externals/Kelpie/library/multitrack/CPlaylistSection.h"
#include "externals/Kelpie/library/multitrack/CTrackRead.h"
#include "externals/Kelpie/library/util/DsdUtil.h"

#include <algorithm>
#include <cstring>

using kelpie::MultitrackError;

CChannelGroupRead::~CChannelGroupRead()
{
    close();
}

void CChannelGroupRead::close()
{
    for (auto* t : tracks)
        delete t;
    tracks.clear();
    channelPointers.clear();
    // The search in open moves this index only when a later track is longer than track 0, so it
    // must start from 0 again.
    referenceTrack = 0;
}

bool CChannelGroupRead::open (const CPlaylistSection* section)
{
    close();
    clearError();
    if (section == nullptr)
        return true;
    // The error is stored before close runs, because path may refer to a string inside a track
    // that close deletes. close leaves the error alone, so getError still answers afterwards.
    auto failed = [this] (MultitrackError e, const std::wstring& path) {
        fail (e, path);
        close();
        return false;
    };
    tracks.reserve (section->getTrackCount());
    for (uint32_t i = 0; i < section->getTrackCount(); ++i)
    {
        auto* t = new CTrackRead();
        // Stored before it is opened, so that close also frees a track whose open fails.
        tracks.push_back (t);
        if (! t->open (section->getTrack (i)))
            return failed (t->getError(), t->getErrorPath());
    }
    for (size_t j = 1; j < tracks.size(); ++j)
        if (tracks[j]->getSampleRate() != tracks[0]->getSampleRate())
            return failed (MultitrackError::rateUnlikeFirst,
                           tracks[j]->getFileCount() > 0 ? std::wstring (tracks[j]->getFile (0)->getFilePath()) : std::wstring());
    int64_t longest = tracks.empty() ? 0 : tracks[0]->getLengthFrames();
    size_t widest = 0;
    for (size_t k = 0; k < tracks.size(); ++k)
    {
        // Strictly longer, so the first of equals wins: lengths 100, 300 and 300 make track 1 the
        // reference.
        if (tracks[k]->getLengthFrames() > longest)
        {
            longest = tracks[k]->getLengthFrames();
            referenceTrack = static_cast<uint32_t> (k);
        }
        widest = std::max<size_t> (widest, tracks[k]->getNumChannels());
    }
    channelPointers.assign (widest, nullptr);
    return true;
}

const char* CChannelGroupRead::getFileType() const
{
    return tracks.empty() ? "" : tracks[0]->getFileType();
}

bool CChannelGroupRead::isOpen() const
{
    return ! tracks.empty() && tracks[0]->isOpen();
}

uint32_t CChannelGroupRead::getSampleRate() const
{
    return tracks.empty() ? 44100 : tracks[0]->getSampleRate();
}

uint16_t CChannelGroupRead::getBitsPerSample() const
{
    return tracks.empty() ? 16 : tracks[0]->getBitsPerSample();
}

uint16_t CChannelGroupRead::getNumChannels() const
{
    uint16_t n = 0;
    for (const auto* t : tracks)
        n = static_cast<uint16_t> (n + t->getNumChannels());
    return n;
}

uint32_t CChannelGroupRead::getBitRate() const
{
    return tracks.empty() ? getSampleRate() * getBitsPerSample() : tracks[0]->getBitRate();
}

int CChannelGroupRead::isCompressed() const
{
    return tracks.empty() ? 0 : tracks[0]->isCompressed();
}

int CChannelGroupRead::isVariableBitRate() const
{
    return tracks.empty() ? 0 : tracks[0]->isVariableBitRate();
}

int64_t CChannelGroupRead::getLengthFrames() const
{
    return tracks.empty() ? 0 : tracks[referenceTrack]->getLengthFrames();
}

int64_t CChannelGroupRead::getPositionFrames() const
{
    return tracks.empty() ? 0 : tracks[referenceTrack]->getPositionFrames();
}

int64_t CChannelGroupRead::setPositionFrames (int64_t frame)
{
    if (tracks.empty())
        return 0;
    // Every track is sent to the same frame, which keeps them aligned; the answer comes from the
    // reference track alone.
    for (auto* t : tracks)
        t->setPositionFrames (frame);
    return getPositionFrames();
}

CMarker& CChannelGroupRead::getMarker()
{
    return tracks.empty() ? CAudioPlayerInput::getMarker() : tracks[0]->getMarker();
}

CAudioMetaData& CChannelGroupRead::getMetaData()
{
    return tracks.empty() ? CAudioPlayerInput::getMetaData() : tracks[0]->getMetaData();
}

template <typename Sample, typename Read, typename Copy, typename Clear>
uint32_t CChannelGroupRead::readTracks (Sample* const* channels, uint32_t count, uint32_t offset, Read read, Copy copy,
                                        Clear clear)
{
    uint32_t filled = 0, result = 0;
    if (isOpen())
    {
        // filled runs on across the tracks while k restarts for each. With two stereo tracks and
        // three outputs, the first track gets outputs 0 and 1, the second gets output 2 and a null
        // pointer.
        for (auto* t : tracks)
        {
            const uint16_t n = t->getNumChannels();
            for (uint16_t k = 0; k < n; ++k, ++filled)
                channelPointers[k] = filled < outputChannels ? channels[filled] : nullptr;
            // The largest count wins, so a short track that has run out does not end the group
            // while a longer one still delivers.
            result = std::max (result, read (t, reinterpret_cast<Sample* const*> (channelPointers.data()), count, offset));
        }
        if (filled == 1 && outputChannels >= 2)
        {
            if (channels[0] != nullptr && channels[1] != nullptr)
                copy (channels[1], channels[0]);
            // Marks output 1 as done, or the loop below would wipe the copy.
            filled = 2;
        }
    }
    for (uint32_t c = filled; c < outputChannels; ++c)
        if (channels[c] != nullptr)
            clear (channels[c]);
    return result;
}

uint32_t CChannelGroupRead::readFloat (float* const* channels, uint32_t frames, uint32_t offset)
{
    return readTracks (
        channels, frames, offset, [] (CTrackRead* t, float* const* c, uint32_t n, uint32_t at) { return t->readFloat (c, n, at); },
        [=] (float* to, const float* from) { std::memcpy (to + offset, from + offset, frames * sizeof (float)); },
        [=] (float* to) { std::memset (to + offset, 0, frames * sizeof (float)); });
}

uint32_t CChannelGroupRead::readInt (int32_t* const* channels, uint32_t frames, uint32_t offset)
{
    return readTracks (
        channels, frames, offset, [] (CTrackRead* t, int32_t* const* c, uint32_t n, uint32_t at) { return t->readInt (c, n, at); },
        [=] (int32_t* to, const int32_t* from) { std::memcpy (to + offset, from + offset, frames * sizeof (int32_t)); },
        [=] (int32_t* to) { std::memset (to + offset, 0, frames * sizeof (int32_t)); });
}

uint32_t CChannelGroupRead::readDsd (uint8_t* const* channels, uint32_t bitCount, uint32_t bitOffset)
{
    // Count and offset are in bits, eight to a byte: bitOffset 64 and bitCount 4096 touch 512
    // bytes from byte 8. Both should be multiples of 8, since the divisions drop a remainder.
    // Silence is the idle byte, as zero bytes in DSD mean a full-scale level.
    return readTracks (
        channels, bitCount, bitOffset,
        [] (CTrackRead* t, uint8_t* const* c, uint32_t n, uint32_t at) { return t->readDsd (c, n, at); },
        [=] (uint8_t* to, const uint8_t* from) { std::memcpy (to + bitOffset / 8, from + bitOffset / 8, bitCount / 8); },
        [=] (uint8_t* to) { std::memset (to + bitOffset / 8, kelpie::dsdIdleByte, bitCount / 8); });
}

void CChannelGroupRead::exportRange (CPlaylistSection* section, int64_t startFrame, int64_t endFrame) const
{
    section->clear();
    for (const auto* t : tracks)
    {
        // A track is added first and taken away again if the range left it without files, so
        // positions in the section can differ from the track indexes here.
        t->exportRange (section->addTrack(), startFrame, endFrame);
        if (section->getLastTrack()->getFileCount() == 0)
            section->removeLastTrack();
    }
}

void CChannelGroupRead::splitAt (CPlaylistSection* first, CPlaylistSection* second, double seconds) const
{
    first->clear();
    second->clear();
    for (const auto* t : tracks)
    {
        // Each side drops its own empty track, so the two sections can end up with different track
        // counts.
        t->splitAt (first->addTrack(), second->addTrack(), seconds);
        if (first->getLastTrack()->getFileCount() == 0)
            first->removeLastTrack();
        if (second->getLastTrack()->getFileCount() == 0)
            second->removeLastTrack();
    }
}
