/*
 * Maps frame positions and ranges onto byte offsets of the open file and delivers its samples
 * through the format's convertFrames. The range is computed from dataStart and dataEnd, so these
 * must be set before setRange. Changes of range or position end in seekData, which empties the
 * buffer and brings filePosition in line with the file; readWords then advances both by the same
 * bytes.
 */
#include "externals/Kelpie/library/CPcmFileReadBase.h"

#include <algorithm>

CPcmFileReadBase::CPcmFileReadBase (uint32_t bufferSize) noexcept : bufferSize (std::min (bufferSize, maxBufferBytes))
{
}

void CPcmFileReadBase::resetData() noexcept
{
    dataStart = dataEnd = rangeStart = rangeEnd = filePosition = 0;
    bufferFill = bufferReadPos = 0;
}

void CPcmFileReadBase::seekData (int64_t position)
{
    seek (position, 0);
    filePosition = position;
    bufferFill = bufferReadPos = 0;
}

int64_t CPcmFileReadBase::getRangeStartFrames() const
{
    const uint32_t fs = getFrameBytes();
    return fs == 0 ? 0 : (rangeStart - dataStart) / fs;
}

int CPcmFileReadBase::setRange (int64_t startFrame, int64_t endFrame)
{
    const uint32_t fs = getFrameBytes();
    const int64_t total = fs == 0 ? 0 : (dataEnd - dataStart) / fs;
    startFrame = std::clamp<int64_t> (startFrame, 0, total);
    if (endFrame >= total)
        endFrame = total;
    rangeStart = dataStart + startFrame * fs;
    // An end at or before the start means "to the end of the data". With 4-byte frames, dataStart
    // 44 and 1000 frames, (200, 500) gives bytes 844 to 2044, while (200, 0) runs from 844 to
    // dataEnd.
    rangeEnd = endFrame <= startFrame ? dataEnd : dataStart + endFrame * fs;
    rangeChanged();
    seekData (rangeStart);
    return 0;
}

int64_t CPcmFileReadBase::getLengthFrames() const
{
    const uint32_t fs = getFrameBytes();
    return fs == 0 ? 0 : (rangeEnd - rangeStart) / fs;
}

int64_t CPcmFileReadBase::getPositionFrames() const
{
    const uint32_t fs = getFrameBytes();
    // filePosition is already past everything in the buffer, so the unread part is taken off: 1000
    // bytes into the range with 1000 buffered and 200 of them used, 4-byte frames give position
    // 50.
    return fs == 0 ? 0 : (filePosition - bufferFill + bufferReadPos - rangeStart) / fs;
}

int64_t CPcmFileReadBase::setPositionFrames (int64_t frame)
{
    // The length itself is a valid position; a read from there delivers only silence.
    frame = std::clamp<int64_t> (frame, 0, getLengthFrames());
    seekData (rangeStart + frame * getFrameBytes());
    return getPositionFrames();
}

template <typename T>
uint32_t CPcmFileReadBase::readWords (T* const* buffers, uint32_t frames, uint32_t offset)
{
    const uint32_t fs = getFrameBytes();
    uint32_t delivered = 0;
    while (delivered < frames)
    {
        // Buffered frames go first because they lie before filePosition in the file; only when no
        // whole frame is left may the view or a refill be used.
        const uint32_t whole = fs == 0 ? 0 : (bufferFill - bufferReadPos) / fs;
        if (whole > 0)
        {
            const uint32_t k = std::min (whole, frames - delivered);
            convertFrames (readBuffer + bufferReadPos, buffers, k, offset + delivered);
            bufferReadPos += k * fs;
            delivered += k;
            continue;
        }
        // Straight from the file's read-ahead while it holds whole frames: no copy, and one conversion
        // for as many frames as it shows. A frame split across its edge goes through the buffer below.
        if (fs > 0 && rangeEnd - filePosition >= fs && isOpen())
        {
            const uint8_t* view = nullptr;
            const int64_t shown = peek (view, std::min<int64_t> (rangeEnd - filePosition,
                                                                 static_cast<int64_t> (frames - delivered) * fs));
            if (shown >= fs)
            {
                bufferFill = bufferReadPos = 0;
                // Only whole frames are taken and skipped. If 4096 bytes are shown for 6-byte
                // frames, 682 frames use 4092 bytes, and the last 4 stay unread as the start of
                // the next frame.
                const auto k = static_cast<uint32_t> (shown / fs);
                convertFrames (view, buffers, k, offset + delivered);
                skip (static_cast<int64_t> (k) * fs);
                filePosition += static_cast<int64_t> (k) * fs;
                delivered += k;
                continue;
            }
        }
        // Whole frames only, so that no frame is split across two refills whatever the frame size.
        const int64_t want = std::min<int64_t> (rangeEnd - filePosition, fs == 0 ? 0 : bufferSize / fs * fs);
        // A closed file, a used-up range and a frame larger than bufferSize (the rounding then
        // gives 0) all read nothing and end in the silence below.
        const int64_t got = (isOpen() && want > 0 && fs > 0) ? read (readBuffer, want) : 0;
        if (got <= 0)
        {
            bufferFill = bufferReadPos = 0;
            const uint16_t channels = getNumChannels();
            // Asked for 500 frames with 120 left, this zeroes the last 380 in each channel that
            // has a buffer and answers 120.
            for (uint16_t c = 0; c < channels; ++c)
                if (buffers[c] != nullptr)
                    std::fill (buffers[c] + offset + delivered, buffers[c] + offset + frames, T {});
            return delivered;
        }
        filePosition += got;
        bufferFill = static_cast<uint32_t> (got);
        bufferReadPos = 0;
    }
    return delivered;
}

// The template body is visible only here, so derived readers in other source files link against
// these two instances; another sample type needs its own line.
template uint32_t CPcmFileReadBase::readWords<int32_t> (int32_t* const*, uint32_t, uint32_t);
template uint32_t CPcmFileReadBase::readWords<float> (float* const*, uint32_t, uint32_t);
