/*
 * Builds a track from file segments and plays them as one chain. Each file added has to match the
 * first in rate and channel count; it then joins the chain, gets its range, and has its markers
 * moved to track time. The readers belong to this object, and close deletes them. Export and split
 * turn track frames back into frames of each file by adding the start of that reader's range.
 */
#include "externals/Kelpie/library/multitrack/CTrackRead.h"

#include "externals/Kelpie/library/AudioFileFactory.h"
#include "externals/Kelpie/library/CAudioFileReadBase.h"
#include "externals/Kelpie/library/multitrack/CPlaylistTrack.h"
#include "externals/Kelpie/library/util/CPcmKernels.h"
#include "externals/Kelpie/library/util/DsdUtil.h"

#include <algorithm>
#include <cstring>

using kelpie::MultitrackError;

CTrackRead::~CTrackRead()
{
    close();
}

bool CTrackRead::open (const CPlaylistTrack* track)
{
    close();
    clearError();
    if (track == nullptr)
        return true;
    parts.reserve (track->getFileCount());
    for (uint32_t i = 0; i < track->getFileCount(); ++i)
    {
        const CPlaylistFile* f = track->getFile (i);
        if (! addFile (f->getPath(), f->getStart(), f->getEnd()))
        {
            // One bad file drops the whole track; the reason that addFile recorded remains.
            close();
            return false;
        }
    }
    return true;
}

void CTrackRead::close()
{
    for (auto* r : parts)
        delete r;
    parts.clear();
    current = 0;
}

bool CTrackRead::addFile (const std::wstring& path, int64_t start, int64_t end)
{
    CAudioFileReadBase* r = createAudioFileReader (path.c_str());
    // Tells a file that no reader accepts from one that is not there.
    if (r == nullptr)
        return fail (kelpie::pathExists (path) ? MultitrackError::noReader : MultitrackError::fileMissing, path);
    if (! parts.empty())
    {
        const bool rateDiffers = r->getSampleRate() != parts.front()->getSampleRate();
        if (rateDiffers || r->getNumChannels() != parts.front()->getNumChannels())
        {
            // Not yet in parts, so close would not delete it. When both rate and channel count
            // differ, the rate is reported.
            delete r;
            return fail (rateDiffers ? MultitrackError::rateUnlikeFirst : MultitrackError::channelsUnlikeFirst, path);
        }
    }
    parts.push_back (r);
    r->setRange (start, end);
    // Has to come after the push and the range, since the shift is worked out from the lengths of
    // the chain and its last part.
    appendLastFileMarkers();
    return true;
}

void CTrackRead::appendLastFileMarkers()
{
    if (parts.empty())
        return;
    CAudioFileReadBase* last = parts.back();
    // The last file's start in track time: with 10 s before it and 4 s of its own, 14 - 4 = 10, so
    // its marker at 1.5 s lands at 11.5 s.
    const double shift = getLengthSeconds() - last->getLengthSeconds();
    CMarker& own = getMarker();
    const CMarker& theirs = last->getMarker();
    for (int i = 0; i < theirs.getCount(); ++i)
        own.add (theirs.getPosition (i) + shift);
}

const char* CTrackRead::getFileType() const
{
    return parts.empty() ? "" : parts.front()->getFormatName();
}

// Without files the reads return 0 and leave the channel buffers untouched.
uint32_t CTrackRead::readDsd (uint8_t* const* channels, uint32_t bitCount, uint32_t bitOffset)
{
    if (! isOpen())
        return 0;
    return readAlong (bitCount, bitOffset, [channels] (CAudioFileReadBase* r, uint32_t n, uint32_t at) { return r->readDsd (channels, n, at); });
}

uint32_t CTrackRead::readInt (int32_t* const* channels, uint32_t frames, uint32_t offset)
{
    if (! isOpen())
        return 0;
    return readAlong (frames, offset, [channels] (CAudioFileReadBase* r, uint32_t n, uint32_t at) { return r->readInt (channels, n, at); });
}

uint32_t CTrackRead::readFloat (float* const* channels, uint32_t frames, uint32_t offset)
{
    if (! isOpen())
        return 0;
    return readAlong (frames, offset, [channels] (CAudioFileReadBase* r, uint32_t n, uint32_t at) { return r->readFloat (channels, n, at); });
}

// Take files of 100 and 50 frames, the second with its range starting at frame 1000 of its file.
// Exporting 80 to 120 gives the first file's frames 80 to 100 past its base, and 1000 to 1020 of
// the second, where from has become -20 and is raised to 0.
void CTrackRead::exportRange (CPlaylistTrack* track, int64_t startFrame, int64_t endFrame) const
{
    if (endFrame < startFrame)
        endFrame = getLengthFrames();
    track->clear();
    int64_t from = startFrame, to = endFrame;
    for (const auto* r : parts)
    {
        // Both ends are relative to the current file, so this one and those after it lie past the
        // range.
        if (to <= 0)
            return;
        const int64_t len = r->getLengthFrames();
        if (from < len)
        {
            const int64_t base = r->getRangeStartFrames();
            track->addFile()->set (r->getFilePath(), base + std::max<int64_t> (from, 0), base + std::min (to, len));
        }
        from -= len;
        to -= len;
    }
}

void CTrackRead::splitAt (CPlaylistTrack* first, CPlaylistTrack* second, double seconds) const
{
    first->clear();
    second->clear();
    // The fraction of a frame is cut off: 1.5 s at 44100 Hz is frame 66150. With two files of
    // 44100 frames, the first goes whole to the first half, and the second is cut 22050 frames
    // after its base.
    int64_t rest = static_cast<int64_t> (seconds * static_cast<double> (getSampleRate()));
    for (const auto* r : parts)
    {
        const int64_t len = r->getLengthFrames();
        const int64_t base = r->getRangeStartFrames();
        if (rest >= len)
            first->addFile()->set (r->getFilePath(), base, base + len);
        else if (rest <= 0)
            second->addFile()->set (r->getFilePath(), base, base + len);
        else
        {
            first->addFile()->set (r->getFilePath(), base, base + rest);
            // Starts on the frame where the first half ends, so no frame is lost or played twice.
            second->addFile()->set (r->getFilePath(), base + rest, base + len);
        }
        // Zero or negative once the split has been passed, which sends the remaining files whole
        // to the second half.
        rest -= len;
    }
}
