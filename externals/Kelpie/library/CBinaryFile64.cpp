#include "externals/Kelpie/library/CBinaryFile64.h"

#include "externals/Kelpie/library/CMultiString.h"
#include "externals/Kelpie/library/util/BinaryUtil.h"
#include "platform/media/OpenWatch.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr unsigned pathCapacity = 1025;
}

CBinaryFile64::CBinaryFile64 (Mode mode)
    : path (std::make_unique<CMultiString> (pathCapacity)),
      openFlags (mode == Mode::read ? O_RDONLY : (O_WRONLY | O_CREAT | O_TRUNC)),
      permissionMode (mode == Mode::read ? 0 : 0644)
{
    openFlags |= O_CLOEXEC;
}

CBinaryFile64::~CBinaryFile64()
{
    if (handle != -1)
        ::close (handle);
}

int CBinaryFile64::open (const wchar_t* p)
{
    path->setWide (p, -1, true);
    // Opening a FIFO waits for a writer (a reader, when writing) for as long as there is none, and
    // the music player opens songs where a user is waiting. Without O_NONBLOCK the open returns at
    // once; only regular files and block devices are kept (nothing else reads like a file: a folder
    // reads nothing, a character device or socket may never answer), and reads block as usual after.
    handle = ::open (path->getNarrow(), openFlags | O_NONBLOCK, permissionMode);
    struct stat st{};
    if (handle != -1)
    {
        int refusal = 0;
        if (::fstat (handle, &st) != 0)
            refusal = errno;
        else if (S_ISDIR (st.st_mode))
            refusal = EISDIR;
        else if (! S_ISREG (st.st_mode) && ! S_ISBLK (st.st_mode))
            refusal = ENXIO;
        else if (const int flags = ::fcntl (handle, F_GETFL); flags == -1 || ::fcntl (handle, F_SETFL, flags & ~O_NONBLOCK) != 0)
            refusal = errno;
        if (refusal != 0)
        {
            ::close (handle);
            handle = -1;
            errno = refusal;
        }
    }
    if (handle == -1)
    {
        lastError = errno;
        path->clear();
        return -1;
    }
    lastError = 0;
    position = aheadStart = aheadLength = 0;
    sizeAtOpen = -1;
    if ((openFlags & O_ACCMODE) == O_RDONLY)
    {
        if (readAhead == nullptr)
            readAhead = std::make_unique<uint8_t[]> (static_cast<size_t> (readAheadBytes));
        // A file opened for reading is taken as it was at open: every chunk hop clamps against the size,
        // and asking the system each time made files of many small chunks quadratic to open.
        sizeAtOpen = st.st_size;
    }
    return handle;
}

int CBinaryFile64::close()
{
    int rc = 0;
    if (handle != -1)
    {
        rc = ::close (handle);
        if (rc != 0)
        {
            lastError = errno;
            rc = -1;
        }
        handle = -1;
    }
    position = aheadStart = aheadLength = 0;
    sizeAtOpen = -1;
    path->clear();
    return rc;
}

const wchar_t* CBinaryFile64::getPath() const
{
    return path->getWide();
}

template <typename Call>
ssize_t CBinaryFile64::retried (Call call)
{
    for (;;)
    {
        const ssize_t n = call();
        if (n >= 0)
            return n;
        if (errno != EINTR)
        {
            lastError = errno;
            return n;
        }
    }
}

template <typename Call>
int64_t CBinaryFile64::transferAll (int64_t count, int errorAtNone, Call call)
{
    int64_t done = 0;
    while (done < count)
    {
        const ssize_t n = retried ([&call, done] { return call (done); });
        if (n < 0)
            return done > 0 ? done : -1;
        if (n == 0)
        {
            if (errorAtNone != 0)
                lastError = errorAtNone;
            break;
        }
        done += n;
    }
    return done;
}

int64_t CBinaryFile64::read (void* dst, int64_t count)
{
    // A song's open that was given up stops reading at once; the reads of a watched open report
    // their duration, which tells a slow disk from a file that is itself the trouble.
    if (handle == -1 || count < 0 || plektra::media::openStopped())
        return -1;
    auto* out = static_cast<uint8_t*> (dst);
    const plektra::media::TimedRead timed;
    const int64_t n = readsAhead() ? readThrough (out, count)
                                   : transferAll (count, 0, [this, out, count] (int64_t done) {
                                         return ::read (handle, out + done, static_cast<size_t> (count - done));
                                     });
    timed.done (n);
    return n;
}

int64_t CBinaryFile64::readThrough (uint8_t* out, int64_t count)
{
    int64_t done = 0;
    while (done < count)
    {
        const int64_t offsetInAhead = position - aheadStart;
        if (offsetInAhead >= 0 && offsetInAhead < aheadLength)
        {
            const int64_t n = std::min (count - done, aheadLength - offsetInAhead);
            std::memcpy (out + done, readAhead.get() + offsetInAhead, static_cast<size_t> (n));
            done += n;
            position += n;
            continue;
        }
        // A large request goes straight to the caller's memory; a small one refills the buffer.
        const bool direct = count - done >= readAheadBytes;
        uint8_t* target = direct ? out + done : readAhead.get();
        const int64_t want = direct ? count - done : readAheadBytes;
        const ssize_t n = retried ([this, target, want] { return ::pread (handle, target, static_cast<size_t> (want), static_cast<off_t> (position)); });
        if (n < 0)
            return done > 0 ? done : -1;
        if (n == 0)
            break;
        if (direct)
        {
            done += n;
            position += n;
        }
        else
        {
            aheadStart = position;
            aheadLength = n;
        }
    }
    return done;
}

int64_t CBinaryFile64::peek (const uint8_t*& data, int64_t count)
{
    data = nullptr;
    if (handle == -1 || count < 0 || ! readsAhead() || plektra::media::openStopped())
        return -1;
    for (;;)
    {
        const int64_t offsetInAhead = position - aheadStart;
        if (offsetInAhead >= 0 && offsetInAhead < aheadLength)
        {
            data = readAhead.get() + offsetInAhead;
            return std::min (count, aheadLength - offsetInAhead);
        }
        if (count == 0)
            return 0;
        const ssize_t n = retried ([this] { return ::pread (handle, readAhead.get(), static_cast<size_t> (readAheadBytes), static_cast<off_t> (position)); });
        if (n < 0)
            return -1;
        if (n == 0)
            return 0;
        aheadStart = position;
        aheadLength = n;
    }
}

int64_t CBinaryFile64::write (const void* src, int64_t count)
{
    if (handle == -1 || count < 0)
        return -1;
    auto* in = static_cast<const uint8_t*> (src);
    // A write that takes nothing means the disk is full.
    return transferAll (count, ENOSPC, [this, in, count] (int64_t done) { return ::write (handle, in + done, static_cast<size_t> (count - done)); });
}

int64_t CBinaryFile64::seek (int64_t offset, int origin)
{
    if (handle == -1)
        return -1;
    if (readsAhead())
    {
        // What lseek would answer, without moving the kernel's offset that reads no longer use.
        int64_t base = 0;
        if (origin == 1)
            base = position;
        else if (origin == 2)
        {
            base = getFileSize();
            if (base < 0)
                return -1;
        }
        if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0)
        {
            lastError = offset > 0 ? EOVERFLOW : EINVAL;
            return -1;
        }
        position = base + offset;
        return position;
    }
    const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
    const off_t r = ::lseek (handle, static_cast<off_t> (offset), whence);
    if (r < 0)
    {
        lastError = errno;
        return -1;
    }
    return r;
}

int64_t CBinaryFile64::seekRelative (int64_t delta)
{
    const int64_t pos = tell();
    const int64_t size = getFileSize();
    if (pos < 0 || size < 0)
        return -1;
    int64_t target;
    if (delta > 0 && pos > INT64_MAX - delta)
        target = size;
    else
        target = pos + delta;
    if (target < 0)
        target = 0;
    if (target > size)
        target = size;
    return seek (target, 0);
}

int64_t CBinaryFile64::seekToEnd()
{
    return seek (0, 2);
}

int64_t CBinaryFile64::tell() const
{
    if (handle == -1)
        return -1;
    if (readsAhead())
        return position;
    return ::lseek (handle, 0, SEEK_CUR);
}

int64_t CBinaryFile64::getFileSize() const
{
    if (handle == -1)
        return -1;
    if (sizeAtOpen >= 0)
        return sizeAtOpen;
    struct stat st{};
    if (::fstat (handle, &st) != 0)
        return -1;
    return st.st_size;
}

int CBinaryFile64::truncate (int64_t size)
{
    if (handle == -1)
        return -1;
    if (::ftruncate (handle, static_cast<off_t> (size)) != 0)
    {
        lastError = errno;
        return -1;
    }
    return 0;
}

uint64_t CBinaryFile64::readUInt (unsigned count)
{
    return readUIntLE (count);
}

int64_t CBinaryFile64::writeUInt (uint64_t value, unsigned count)
{
    return writeUIntLE (value, count);
}

uint64_t CBinaryFile64::readUIntLE (unsigned count)
{
    if (count > 8)
        count = 8;
    uint8_t b[8] = {};
    read (b, count);
    return kelpie::unpackUIntLE (b, count);
}

uint64_t CBinaryFile64::readUIntBE (unsigned count)
{
    if (count > 8)
        count = 8;
    uint8_t b[8] = {};
    read (b, count);
    return kelpie::unpackUIntBE (b, count);
}

int64_t CBinaryFile64::writeUIntLE (uint64_t value, unsigned count)
{
    if (count > 8)
        count = 8;
    uint8_t b[8];
    kelpie::packUIntLE (b, value, count);
    const int64_t n = write (b, count);
    return n == static_cast<int64_t> (count) ? n : -1;
}

int64_t CBinaryFile64::writeUIntBE (uint64_t value, unsigned count)
{
    if (count > 8)
        count = 8;
    uint8_t b[8];
    kelpie::packUIntBE (b, value, count);
    const int64_t n = write (b, count);
    return n == static_cast<int64_t> (count) ? n : -1;
}

int CBinaryFile64::getFileTime (char* date, char* time) const
{
    std::memcpy (date, "    -  -  ", 11);
    std::memcpy (time, "  :  :  ", 9);
    const int fd = ::open (path->getNarrow(), O_RDONLY | O_CLOEXEC);
    if (fd == -1)
        return 0;
    struct stat st{};
    const bool ok = ::fstat (fd, &st) == 0;
    ::close (fd);
    if (! ok)
        return 0;
    struct tm local{};
    if (::localtime_r (&st.st_mtime, &local) == nullptr)
        return 0;
    char d[32];
    char t[32];
    std::snprintf (d, sizeof d, "%04d-%02d-%02d", (local.tm_year + 1900) % 10000, local.tm_mon + 1, local.tm_mday);
    std::snprintf (t, sizeof t, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    std::memcpy (date, d, 10);
    date[10] = 0;
    std::memcpy (time, t, 8);
    time[8] = 0;
    return 1;
}

int64_t CBinaryFile64::searchEnd (int64_t start, int64_t searchLength) const
{
    const int64_t size = getFileSize();
    if (searchLength < 0 || start > size - searchLength)
        return size;
    return start + searchLength;
}

bool CBinaryFile64::skipChunkBody (uint64_t size)
{
    if (size == 0)
        return true;
    const int64_t before = tell();
    if (size > static_cast<uint64_t> (INT64_MAX - before) || seekRelative (static_cast<int64_t> (size)) <= before)
        return false; // no file position reaches past this chunk
    // A chunk of odd size is followed by one zero byte so that the next one starts on an even offset.
    // Some writers leave it out; a chunk identifier never begins with a zero byte, so a byte other than
    // zero there already belongs to the next chunk.
    if ((size & 1u) != 0)
    {
        uint8_t pad = 0;
        if (read (&pad, 1) == 1 && pad != 0)
            seekRelative (-1);
    }
    return true;
}

template <typename Size>
bool CBinaryFile64::findChunkFrom (const char* id, int64_t end, Size& total)
{
    constexpr int64_t sizeBytes = sizeof (Size);
    constexpr int64_t headerBytes = 4 + sizeBytes;
    for (int64_t pos = tell(); pos >= 0 && pos < end; pos = tell())
    {
        char chunkId[4];
        if (read (chunkId, 4) != 4)
            return false;
        uint8_t sizeField[sizeBytes];
        if (read (sizeField, sizeBytes) != sizeBytes)
            return false;
        seekRelative (-sizeBytes);
        const auto size = static_cast<Size> (readUInt (sizeof (Size)));
        // Four zero bytes are no identifier but the unwritten rest of the file (a preallocated or
        // sparse one): nothing behind them is a chunk, and stepping over them eight bytes at a time
        // held a song's opening for minutes when gigabytes of them followed the audio.
        if (chunkId[0] == 0 && chunkId[1] == 0 && chunkId[2] == 0 && chunkId[3] == 0)
            return false;
        if (kelpie::fourCCEquals (chunkId, id))
        {
            seekRelative (-headerBytes);
            total = static_cast<Size> (size + headerBytes);
            return true;
        }
        // An empty chunk is only its header; the walk goes on behind it.
        if (! skipChunkBody (size))
            return false;
    }
    return false;
}

template <typename Size>
Size CBinaryFile64::findChunkOf (const char* id, int64_t searchLength)
{
    const int64_t start = tell();
    Size total = 0;
    if (start >= 0 && findChunkFrom (id, searchEnd (start, searchLength), total))
        return total;
    seek (start, 0);
    return 0;
}

template <typename Size>
Size CBinaryFile64::findListChunkOf (const char* id, const char* type, int64_t searchLength)
{
    constexpr int64_t headerBytes = 4 + sizeof (Size);
    const int64_t start = tell();
    if (start < 0)
        return 0;
    const int64_t end = searchEnd (start, searchLength);
    while (tell() < end)
    {
        Size total = 0;
        if (! findChunkFrom (id, end, total) || total == 0)
            break; // a chunk of 2^32 - 8 bytes wraps its 32-bit total to 0 and counts as not found
        const int64_t at = tell();
        seekRelative (4);
        const auto size = static_cast<Size> (readUInt (sizeof (Size)));
        char listType[4];
        if (size >= 4 && read (listType, 4) == 4 && kelpie::fourCCEquals (listType, type))
        {
            seek (at, 0);
            return static_cast<Size> (size + headerBytes);
        }
        // A list of another type, or one too short to hold a type, is stepped over like any chunk.
        seek (at + headerBytes, 0);
        if (! skipChunkBody (size))
            break;
    }
    seek (start, 0);
    return 0;
}

uint32_t CBinaryFile64::findChunk (const char* id, int64_t searchLength)
{
    return findChunkOf<uint32_t> (id, searchLength);
}

uint32_t CBinaryFile64::findListChunk (const char* id, const char* type, int64_t searchLength)
{
    return findListChunkOf<uint32_t> (id, type, searchLength);
}

uint64_t CBinaryFile64::findChunk64 (const char* id, int64_t searchLength)
{
    return findChunkOf<uint64_t> (id, searchLength);
}

uint64_t CBinaryFile64::findListChunk64 (const char* id, const char* type, int64_t searchLength)
{
    return findListChunkOf<uint64_t> (id, type, searchLength);
}
