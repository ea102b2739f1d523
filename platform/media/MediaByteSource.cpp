/*
 * Reads a file through a POSIX descriptor held from constructor to destructor. A failed open
 * leaves it negative, and read, seekTo and size then answer -1.
 */
#include "platform/media/MediaByteSource.h"

#include "platform/media/OpenWatch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plektra::media
{
FileByteSource::FileByteSource (const std::string& utf8Path) { fd = ::open (utf8Path.c_str(), O_RDONLY | O_CLOEXEC); }

FileByteSource::~FileByteSource()
{
    if (fd >= 0)
        ::close (fd);
}

int64_t FileByteSource::read (uint8_t* dst, int64_t count)
{
    if (fd < 0 || openStopped())
        return -1;
    const TimedRead timed;
    // May deliver fewer bytes than count; 0 for a non-zero count means the end of the file.
    const int64_t n = ::read (fd, dst, static_cast<size_t> (count));
    timed.done (n);
    return n;
}

int64_t FileByteSource::seekTo (int64_t position)
{
    if (fd < 0)
        return -1;
    return ::lseek (fd, position, SEEK_SET);
}

int64_t FileByteSource::size()
{
    struct stat st{};
    if (fd < 0 || ::fstat (fd, &st) != 0)
        return -1;
    return st.st_size;
}
} // namespace plektra::media
