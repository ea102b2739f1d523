/*
 * Creates one writer per track file, splits each incoming block among them, and completes and
 * renames the files at the end. writers and names run in step by index, which finish relies on to
 * rename the right file. The group's markers and metadata are held here and copied into each
 * writer just before it is closed or deleted. Closing releases the writers but keeps names, and
 * the sample rate and bit depth getters then fall back to the constructor's values.
 */
#include "externals/Kelpie/library/multitrack/CChannelGroupWrite.h"

#include "externals/Kelpie/library/AudioFileFactory.h"
#include "externals/Kelpie/library/CAudioFileWriteBase.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using kelpie::MultitrackError;

namespace
{
// A rename that never replaces its target.
bool renameNoReplace (const std::wstring& from, const std::wstring& to)
{
    // RENAME_NOREPLACE lets the kernel test and rename in one step, so a file that appears at the
    // target in between is not overwritten. A file system without support for the flag refuses the
    // rename, which counts as a failure.
    return ::renameat2 (AT_FDCWD, kelpie::nativePath (from).c_str(), AT_FDCWD, kelpie::nativePath (to).c_str(), RENAME_NOREPLACE) == 0;
}
} // namespace

CChannelGroupWrite::CChannelGroupWrite (const char* type, uint32_t rate, uint16_t bits)
    : fileType (type != nullptr ? type : ""), sampleRate (rate), bitsPerSample (bits)
{
}

CChannelGroupWrite::~CChannelGroupWrite()
{
    close();
}

bool CChannelGroupWrite::fail (MultitrackError e, const std::wstring& path)
{
    error = e;
    errorPath = path;
    return false;
}

int CChannelGroupWrite::open (const std::wstring& basePath, const std::wstring& extension, uint16_t numChannels,
                              uint16_t channelsPerTrack)
{
    close();
    names.clear();
    error = MultitrackError::none;
    errorPath.clear();
    if (fileType.size() > kelpie::trackFileWordLimit)
    {
        fail (MultitrackError::typeWordTooLong, basePath);
        return 0;
    }
    const MultitrackError check = kelpie::checkTrackFileGroup (basePath, extension, numChannels, channelsPerTrack);
    if (check != MultitrackError::none)
    {
        fail (check, basePath);
        return 0;
    }
    const auto wanted = kelpie::trackFileNames (basePath, extension, numChannels, channelsPerTrack);
    // All names are tested before any file is created, so a clash on the last one leaves nothing
    // to remove.
    for (const auto& name : wanted)
        if (kelpie::pathExists (name))
        {
            fail (MultitrackError::fileExists, name);
            return 0;
        }
    names.reserve (wanted.size());
    for (size_t i = 0; i < wanted.size(); ++i)
    {
        if (! addTrackFile (wanted[i], channelsPerTrack))
        {
            // All or nothing: the files made so far go again, so no channel lands in another track.
            for (auto* w : writers)
                w->discard();
            close();
            return 0;
        }
        if (channelsPerTrack == 1)
            writers.back()->setChannelId (static_cast<int> (i), numChannels);
    }
    return 1;
}

bool CChannelGroupWrite::addTrackFile (const std::wstring& path, uint16_t channels)
{
    CAudioFileWriteBase* w = createAudioFileWriter (path.c_str(), fileType.c_str());
    if (w == nullptr)
        return fail (MultitrackError::cannotCreate, path);
    // Stored at once, so that a later failure in open finds this writer to discard and free.
    writers.push_back (w);
    names.push_back (path);
    w->setSampleRate (sampleRate);
    w->setBitsPerSample (bitsPerSample);
    w->setNumChannels (channels);
    // Grows by the writer's own channel count, since that is the count distribute loops over.
    channelPointers.resize (channelPointers.size() + w->getNumChannels(), nullptr);
    return true;
}

bool CChannelGroupWrite::finish (const std::wstring& newBasePath, const std::wstring& extension)
{
    const int n = static_cast<int> (writers.size());
    bool ok = true;
    // A failure on one file does not stop the others; ok stays false and getError tells of the
    // last failure.
    for (int i = 0; i < n; ++i)
    {
        std::wstring target;
        CAudioFileWriteBase* w = writers[static_cast<size_t> (i)];
        if (! kelpie::makeTrackFileName (target, newBasePath, extension, n, i))
        {
            // The writer is still open here; the close after the loop completes it under its
            // working name.
            ok = fail (MultitrackError::nameTooLong, newBasePath);
            continue;
        }
        w->getMarker().copyFrom (marker);
        w->getMetaData().copyFrom (metaData);
        const std::wstring current = names[static_cast<size_t> (i)];
        if (w->close() != 0)
            ok = fail (MultitrackError::writeFailed, current);
        // Renaming a file onto itself would be refused, because the target exists.
        if (current == target)
            continue;
        if (! renameNoReplace (current, target))
        {
            ok = fail (kelpie::pathExists (target) ? MultitrackError::fileExists : MultitrackError::renameRefused, target);
            continue;
        }
        // Changed only after the rename succeeded, so names tells where each file really is.
        names[static_cast<size_t> (i)] = target;
    }
    close();
    return ok;
}

void CChannelGroupWrite::close()
{
    for (auto* w : writers)
    {
        if (w == nullptr)
            continue;
        w->getMarker().copyFrom (marker);
        w->getMetaData().copyFrom (metaData);
        delete w;
    }
    writers.clear();
    channelPointers.clear();
}

void CChannelGroupWrite::discard()
{
    if (writers.empty())
        return;
    // The writers must drop their files before close deletes them, otherwise close would complete
    // the files.
    for (auto* w : writers)
        if (w != nullptr)
            w->discard();
    close();
}

void CChannelGroupWrite::deleteFiles (const std::wstring& basePath, const std::wstring& extension, uint16_t numChannels,
                                      uint16_t channelsPerTrack)
{
    kelpie::deleteTrackFiles (basePath, extension, numChannels, channelsPerTrack);
}

int64_t CChannelGroupWrite::getFileSize() const
{
    return writers.empty() ? 0 : writers.front()->getFileSize();
}

int64_t CChannelGroupWrite::getTotalFileSize() const
{
    int64_t total = 0;
    for (const auto* w : writers)
        total += w->getFileSize();
    return total;
}

int64_t CChannelGroupWrite::getLengthFrames() const
{
    return writers.empty() ? 0 : writers.front()->getLengthFrames();
}

double CChannelGroupWrite::getLengthSeconds() const
{
    const uint32_t rate = getSampleRate();
    // A rate of 0 gives 0 seconds instead of a division by zero; 96000 frames at 48000 give 2.0.
    return rate == 0 ? 0.0 : static_cast<double> (getLengthFrames()) / rate;
}

uint32_t CChannelGroupWrite::getSampleRate() const
{
    return writers.empty() ? sampleRate : writers.front()->getSampleRate();
}

uint16_t CChannelGroupWrite::getNumChannels() const
{
    uint16_t n = 0;
    for (const auto* w : writers)
        n = static_cast<uint16_t> (n + w->getNumChannels());
    return n;
}

uint16_t CChannelGroupWrite::getBitsPerSample() const
{
    return writers.empty() ? bitsPerSample : writers.front()->getBitsPerSample();
}

template <typename Sample, typename Write>
uint32_t CChannelGroupWrite::distribute (Sample* const* channels, uint32_t count, Write write)
{
    if (writers.empty())
        return 0;
    // j runs on over all files while k restarts, so with two channels per file the second file
    // gets channels 2 and 3. The caller must supply as many pointers as getNumChannels answers.
    size_t j = 0;
    // Starts at the maximum so that the first file's count replaces it. A short write does not
    // keep the later files from getting their data.
    uint32_t least = UINT32_MAX;
    for (auto* w : writers)
    {
        const uint16_t n = w->getNumChannels();
        for (uint16_t k = 0; k < n; ++k)
            channelPointers[k] = channels[j++];
        least = std::min (least, write (w, reinterpret_cast<Sample* const*> (channelPointers.data()), count));
    }
    // An earlier error is kept rather than replaced.
    if (least < count && error == MultitrackError::none)
        error = MultitrackError::writeFailed;
    return least;
}

uint32_t CChannelGroupWrite::writeDsd (uint8_t* const* channels, uint32_t bitCount)
{
    // Count and answer are in bits, not bytes.
    return distribute (channels, bitCount, [] (CAudioFileWriteBase* w, uint8_t* const* c, uint32_t n) { return w->writeDsd (c, n); });
}

uint32_t CChannelGroupWrite::writeInt (int32_t* const* channels, uint32_t frames)
{
    return distribute (channels, frames, [] (CAudioFileWriteBase* w, int32_t* const* c, uint32_t n) { return w->writeInt (c, n); });
}

uint32_t CChannelGroupWrite::writeFloat (float* const* channels, uint32_t frames)
{
    return distribute (channels, frames, [] (CAudioFileWriteBase* w, float* const* c, uint32_t n) { return w->writeFloat (c, n); });
}
