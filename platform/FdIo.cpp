/*
 * Repeats read, pread, write or send until the whole size has moved; the public functions differ
 * only in the call they hand to the shared loop.
 */
#include "platform/FdIo.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace plektra::platform::fdio
{
namespace
{
// `step` gets the count already moved and returns the system call's result. With size 10 and steps
// giving 4 and 6, it is called with 0, then 4. A size of zero succeeds without a call.
template <typename Step>
bool moveAll (size_t size, Step step)
{
    size_t done = 0;
    while (done < size)
    {
        const auto n = step (done);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is end of input for a read; retrying it would loop forever.
        if (n <= 0)
            return false;
        done += static_cast<size_t> (n);
    }
    return true;
}
} // namespace

bool readExactly (int fd, void* data, size_t size)
{
    auto* bytes = static_cast<char*> (data);
    return moveAll (size, [fd, bytes, size] (size_t done) { return ::read (fd, bytes + done, size - done); });
}

bool readExactlyAt (int fd, void* data, size_t size, size_t offset)
{
    auto* bytes = static_cast<char*> (data);
    return moveAll (size, [fd, bytes, size, offset] (size_t done) {
        return ::pread (fd, bytes + done, size - done, static_cast<off_t> (offset + done));
    });
}

bool writeAll (int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*> (data);
    return moveAll (size, [fd, bytes, size] (size_t done) { return ::write (fd, bytes + done, size - done); });
}

bool sendAll (int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*> (data);
    return moveAll (size, [fd, bytes, size] (size_t done) { return ::send (fd, bytes + done, size - done, MSG_NOSIGNAL); });
}
} // namespace plektra::platform::fdio
