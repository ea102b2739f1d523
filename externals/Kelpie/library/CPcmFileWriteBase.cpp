#include "externals/Kelpie/library/CPcmFileWriteBase.h"

#include "externals/Kelpie/library/util/BinaryUtil.h"
#include "externals/Kelpie/library/util/CPcmUtil.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

CPcmFileWriteBase::CPcmFileWriteBase (uint32_t bufferSize, uint64_t formatMaxDataBytes, bool bigEndian) noexcept
    : bufferSize (std::min (bufferSize, maxUnitBytes) * unitsPerWrite), formatMaxDataBytes (formatMaxDataBytes), bigEndian (bigEndian)
{
}

void CPcmFileWriteBase::resetState()
{
    resetFormat();
    bufferFill = 0;
    dataStart = dataEnd = 0;
}

int CPcmFileWriteBase::create (const wchar_t* path)
{
    // The format set before create is the one this file gets; only the previous file is finished.
    if (isOpen())
        finishFile();
    resetWriteState();
    bufferFill = 0;
    dataStart = dataEnd = 0;
    if (CBinaryFile64::open (path) == -1)
        return createFailed;
    if (! writeHeader())
    {
        CBinaryFile64::close();
        return createFailed;
    }
    dataStart = dataEnd = tell();
    return createOk;
}

bool CPcmFileWriteBase::flush()
{
    if (bufferFill == 0)
        return true;
    const int64_t n = write (writeBuffer, bufferFill);
    const bool ok = n == static_cast<int64_t> (bufferFill);
    if (n > 0)
        dataEnd += n;
    bufferFill = 0;
    if (! ok)
        noteWriteError();
    return ok;
}

int CPcmFileWriteBase::close()
{
    if (! isOpen())
    {
        resetState();
        return 0;
    }
    finishFile();
    resetState();
    return writeError != 0 ? -1 : 0;
}

void CPcmFileWriteBase::finishFile()
{
    flush();
    // Whole frames only: a partial frame from a failed write, and anything else behind the samples, is
    // cut so that the trailing chunks follow the last frame directly.
    const uint32_t fs = getFrameBytes();
    int64_t bytes = dataEnd - dataStart;
    if (fs != 0)
        bytes -= bytes % fs;
    dataEnd = dataStart + bytes;
    if (truncate (dataEnd) != 0)
        noteWriteError();
    seek (dataEnd, 0);
    // Sample data of odd length gets its pad byte, so that the chunks behind it start on an even offset
    // where every reader looks for them; the size fields keep counting the samples only.
    int64_t trailerStart = dataEnd;
    if ((bytes & 1) != 0)
    {
        const uint8_t pad = 0;
        if (write (&pad, 1) == 1)
            trailerStart = dataEnd + 1;
        else
            noteWriteError();
    }
    if (! writeTrailer())
    {
        noteWriteError();
        truncate (trailerStart); // no half-written chunk behind the samples
    }
    if (! writeHeader())
        noteWriteError();
    if (CBinaryFile64::close() != 0)
        noteWriteError();
}

int64_t CPcmFileWriteBase::getLengthFrames() const
{
    const uint32_t fs = getFrameBytes();
    return fs == 0 ? 0 : (dataEnd + bufferFill - dataStart) / fs;
}

void CPcmFileWriteBase::intWordsToLittleEndianFloats (uint8_t* bytes, uint32_t count) noexcept
{
    for (uint32_t i = 0; i < count; ++i, bytes += 4)
    {
        const auto word = static_cast<int32_t> (kelpie::unpackUIntLE (bytes, 4));
        const auto x = static_cast<float> (word * (1.0 / 2147483648.0));
        uint32_t bits;
        std::memcpy (&bits, &x, 4);
        kelpie::packUIntLE (bytes, bits, 4);
    }
}

template <typename T>
uint32_t CPcmFileWriteBase::writeWords (T* const* buffers, uint32_t frames)
{
    // A frame that does not fit the buffer (or has no bytes at all) cannot be written.
    const uint32_t fs = getFrameBytes();
    const uint16_t bits = getBitsPerSample();
    if (! isOpen() || writeError != 0 || fs == 0 || fs > bufferSize || bits > 32 || bits % 8 != 0)
        return 0;
    const uint16_t channels = getNumChannels();
    const uint32_t capacity = bufferSize / fs * fs;
    const uint64_t limit = std::min (formatMaxDataBytes, requestedMaxDataBytes) / fs * fs;
    const int64_t accountedBefore = dataEnd + bufferFill - dataStart;
    uint32_t taken = 0;
    while (taken < frames)
    {
        if (bufferFill >= capacity && ! flush())
            break;
        const auto used = static_cast<uint64_t> (dataEnd + bufferFill - dataStart);
        const uint64_t room = used >= limit ? 0 : (limit - used) / fs;
        if (room == 0)
        {
            limitReached = true;
            break;
        }
        const auto k =
            static_cast<uint32_t> (std::min<uint64_t> ({(capacity - bufferFill) / fs, frames - taken, room}));
        if (bigEndian)
            kelpie::intToPackedBigEndian<T> (buffers, writeBuffer + bufferFill, k, channels, bits, taken);
        else
            kelpie::intToPackedLittleEndian<T> (buffers, writeBuffer + bufferFill, k, channels, bits, taken);
        if constexpr (std::is_same_v<T, int32_t>)
            if (bits == 32 && storesFloats())
                intWordsToLittleEndianFloats (writeBuffer + bufferFill, k * fs / 4);
        if (eightBitUnsigned && bits == 8)
            for (uint32_t i = 0; i < k * fs; ++i)
                writeBuffer[bufferFill + i] ^= 0x80u;
        bufferFill += k * fs;
        taken += k;
        if (bufferFill >= capacity && ! flush())
            break;
    }
    if (writeError != 0)
    {
        // Report only the frames of this call that reached the file.
        const int64_t onDisk = (dataEnd - dataStart) / fs - accountedBefore / fs;
        return static_cast<uint32_t> (std::clamp<int64_t> (onDisk, 0, taken));
    }
    return taken;
}

template uint32_t CPcmFileWriteBase::writeWords<int32_t> (int32_t* const*, uint32_t);
template uint32_t CPcmFileWriteBase::writeWords<float> (float* const*, uint32_t);
