/*
 * Converts float blocks to interleaved 16-bit samples, collects them in a memory buffer and writes
 * that to the temporary file when it fills up. openFile creates the file and the provisional
 * header, write fills the buffer and flush empties it. closeOutput flushes the rest, cuts the file
 * to whole frames and writes the final header. sampleBytes counts what reached the file and
 * bufferFill what still waits, so their sum is the length of the take so far.
 */
#include "common/audio/CPKRawPcmAudioRecorder.h"

#include <cerrno>
#include <limits>

namespace
{
constexpr size_t streamBufferBytes = 32768;
}

CPKRawPcmAudioRecorder::CPKRawPcmAudioRecorder (const juce::String& path, double rate, int channels, double maximumMinutes)
    : CPKRawPcmAudioRecorder (path, rate, channels, maximumMinutes, 0, static_cast<uint64_t> (std::numeric_limits<int64_t>::max()))
{
    // The constructor with a header length does not open the file itself: writeHeader is virtual,
    // and a subclass's version can be reached only once the subclass's own constructor is running.
    openFile();
}

CPKRawPcmAudioRecorder::CPKRawPcmAudioRecorder (const juce::String& path, double rate, int channels, double maximumMinutes,
                                                int headerBytes, uint64_t maxDataBytes)
    : CPKAudioRecorder (path, rate, channels, maximumMinutes),
      headerLength (headerBytes),
      maxData (maxDataBytes),
      frameBytes (2 * juce::jmax (1, channels))
{
    buffer.resize (streamBufferBytes);
}

CPKRawPcmAudioRecorder::~CPKRawPcmAudioRecorder() { stop(); }

bool CPKRawPcmAudioRecorder::openFile()
{
    if (getNumChannels() < 1)
        return false;
    if (file.open (getTemporaryFile().getFullPathName().toWideCharPointer()) == -1)
    {
        // Why the take cannot even begin (a full disk, a folder that refuses new files): the owner
        // says so where the user pressed Record.
        noteWriteError (file.getLastError());
        return false;
    }
    if (! writeHeader (0, false))
    {
        noteWriteError (file.getLastError());
        file.close();
        // A file without its header is of no use, so it is closed and removed again.
        getTemporaryFile().deleteFile();
        return false;
    }
    opened = true;
    return true;
}

int16_t CPKRawPcmAudioRecorder::toPcm16 (float x) noexcept
{
    // True for NaN alone, which would pass both comparisons below and has no defined integer
    // value.
    if (x != x)
        return 0;
    const float y = x > 1.0f ? 1.0f : (x < -1.0f ? -1.0f : x);
    // 1.0 gives 32767, -1.0 gives -32767 and 0.5 gives 16383; -32768 is not produced.
    return static_cast<int16_t> (static_cast<int32_t> (y * 32767.9f));
}

void CPKRawPcmAudioRecorder::write (float** channels, int frames)
{
    if (! opened || frames < 1)
        return;
    const int numChannels = getNumChannels();
    const uint64_t used = static_cast<uint64_t> (sampleBytes) + bufferFill;
    // Whole frames that still fit, counting the buffered bytes as used. With 10 bytes left and
    // 4-byte stereo frames, room is 2. The test for used >= maxData keeps the unsigned subtraction
    // from wrapping.
    const uint64_t room = used >= maxData ? 0 : (maxData - used) / static_cast<uint64_t> (frameBytes);
    int count = frames;
    if (static_cast<uint64_t> (count) > room)
    {
        count = static_cast<int> (room);
        addLostFrames (frames - count);
        noteLimitReached();
    }
    for (int i = 0; i < count; ++i)
    {
        // Flushes before a frame that would not fit whole, so frames are not split between two
        // buffers. Stereo fills all 32768 bytes with 8192 frames; three channels stop at 32766
        // bytes.
        if (bufferFill + static_cast<size_t> (frameBytes) > buffer.size() && ! flush())
        {
            addLostFrames (count - i);
            return;
        }
        for (int c = 0; c < numChannels; ++c)
        {
            const auto v = static_cast<uint16_t> (toPcm16 (channels[c][i]));
            buffer[bufferFill++] = static_cast<uint8_t> (v & 0xFF);
            buffer[bufferFill++] = static_cast<uint8_t> (v >> 8);
        }
    }
    // Includes frames still in the buffer; closeOutput sets the count again from what the file
    // really holds.
    setFramesWritten ((sampleBytes + static_cast<int64_t> (bufferFill)) / frameBytes);
}

bool CPKRawPcmAudioRecorder::flush()
{
    if (bufferFill == 0)
        return true;
    const int64_t n = file.write (buffer.data(), static_cast<int64_t> (bufferFill));
    const bool ok = n == static_cast<int64_t> (bufferFill);
    if (n > 0)
        sampleBytes += n;
    if (! ok)
    {
        // Frames that were in the buffer but not written completely are lost.
        const int64_t lostBytes = static_cast<int64_t> (bufferFill) - juce::jmax<int64_t> (0, n);
        // Rounded up, because a partly written frame is lost too: 2 missing bytes of a 4-byte
        // frame count as (2 + 3) / 4 = 1 frame.
        addLostFrames ((lostBytes + frameBytes - 1) / frameBytes);
        noteWriteError (file.getLastError() != 0 ? file.getLastError() : EIO);
    }
    bufferFill = 0;
    return ok;
}

bool CPKRawPcmAudioRecorder::closeOutput()
{
    if (! opened)
        return true;
    bool ok = flush() || true;   // a failed flush is already recorded as the write error
    // Whole frames only: a frame cut by a refused write is removed so that the file stays valid.
    sampleBytes -= sampleBytes % frameBytes;
    setFramesWritten (sampleBytes / frameBytes);
    if (file.truncate (headerLength + sampleBytes) != 0)
        ok = false;
    // The data size is final only now, after the flush and the cut, so a header that states it has
    // to be written last.
    if (! writeHeader (static_cast<uint64_t> (sampleBytes), true))
        ok = false;
    if (file.close() != 0)
        ok = false;
    opened = false;
    return ok;
}
