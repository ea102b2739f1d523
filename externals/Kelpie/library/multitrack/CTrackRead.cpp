#include "externals/Kelpie/library/multitrack/CTrackRead.h"

#include "externals/Kelpie/library/multitrack/SourceChain.h"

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
    files.reserve (track->getFileCount());
    for (uint32_t i = 0; i < track->getFileCount(); ++i)
    {
        const CPlaylistFile* f = track->getFile (i);
        if (! addFile (f->getPath(), f->getStart(), f->getEnd()))
        {
            close();
            return false;
        }
    }
    return true;
}

void CTrackRead::close()
{
    for (auto* r : files)
        delete r;
    files.clear();
    currentFile = 0;
}

bool CTrackRead::addFile (const std::wstring& path, int64_t start, int64_t end)
{
    CAudioFileReadBase* r = createAudioFileReader (path.c_str());
    if (r == nullptr)
        return fail (kelpie::pathExists (path) ? MultitrackError::noReader : MultitrackError::fileMissing, path);
    if (! files.empty())
    {
        const bool rateDiffers = r->getSampleRate() != files.front()->getSampleRate();
        if (rateDiffers || r->getNumChannels() != files.front()->getNumChannels())
        {
            delete r;
            return fail (rateDiffers ? MultitrackError::rateUnlikeFirst : MultitrackError::channelsUnlikeFirst, path);
        }
    }
    files.push_back (r);
    r->setRange (start, end);
    appendLastFileMarkers();
    return true;
}

void CTrackRead::appendLastFileMarkers()
{
    if (files.empty())
        return;
    CAudioFileReadBase* last = files.back();
    const double shift = getLengthSeconds() - last->getLengthSeconds();
    CMarker& own = getMarker();
    const CMarker& theirs = last->getMarker();
    for (int i = 0; i < theirs.getCount(); ++i)
        own.add (theirs.getPosition (i) + shift);
}

const char* CTrackRead::getFileType() const
{
    return files.empty() ? "" : files.front()->getFormatName();
}

uint32_t CTrackRead::getSampleRate() const
{
    return files.empty() ? 44100 : files.front()->getSampleRate();
}

uint16_t CTrackRead::getBitsPerSample() const
{
    return files.empty() ? 16 : files.front()->getBitsPerSample();
}

uint16_t CTrackRead::getNumChannels() const
{
    uint16_t n = 0;
    for (const auto* r : files)
        n = std::max (n, r->getNumChannels());
    return n;
}

uint32_t CTrackRead::getBitRate() const
{
    return files.empty() ? getSampleRate() * getBitsPerSample() : files.front()->getBitRate();
}

int CTrackRead::isCompressed() const
{
    return files.empty() ? 0 : files.front()->isCompressed();
}

int CTrackRead::isVariableBitRate() const
{
    return files.empty() ? 0 : files.front()->isVariableBitRate();
}

int64_t CTrackRead::getLengthFrames() const
{
    return kelpie::sourcechain::length (files);
}

int64_t CTrackRead::getPositionFrames() const
{
    return kelpie::sourcechain::position (files, currentFile);
}

int64_t CTrackRead::setPositionFrames (int64_t frame)
{
    return kelpie::sourcechain::seek (files, currentFile, frame);
}

uint32_t CTrackRead::readDsd (uint8_t* const* channels, uint32_t bitCount, uint32_t bitOffset)
{
    if (! isOpen())
        return 0;
    return kelpie::sourcechain::read (files, currentFile, bitCount, bitOffset, [channels] (CAudioFileReadBase* r, uint32_t n, uint32_t at) { return r->readDsd (channels, n, at); });
}

uint32_t CTrackRead::readInt (int32_t* const* channels, uint32_t frames, uint32_t offset)
{
    if (! isOpen())
        return 0;
    return kelpie::sourcechain::read (files, currentFile, frames, offset, [channels] (CAudioFileReadBase* r, uint32_t n, uint32_t at) { return r->readInt (channels, n, at); });
}

uint32_t CTrackRead::readFloat (float* const* channels, uint32_t frames, uint32_t offset)
{
    if (! isOpen())
        return 0;
    return kelpie::sourcechain::read (files, currentFile, frames, offset, [channels] (CAudioFileReadBase* r, uint32_t n, uint32_t at) { return r->readFloat (channels, n, at); });
}

CAudioMetaData& CTrackRead::getMetaData()
{
    return files.empty() ? CAudioPlayerInput::getMetaData() : files.front()->getMetaData();
}

void CTrackRead::exportRange (CPlaylistTrack* track, int64_t startFrame, int64_t endFrame) const
{
    if (endFrame < startFrame)
        endFrame = getLengthFrames();
    track->clear();
    int64_t from = startFrame, to = endFrame;
    for (const auto* r : files)
    {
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
    int64_t rest = static_cast<int64_t> (seconds * static_cast<double> (getSampleRate()));
    for (const auto* r : files)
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
            second->addFile()->set (r->getFilePath(), base + rest, base + len);
        }
        rest -= len;
    }
}
