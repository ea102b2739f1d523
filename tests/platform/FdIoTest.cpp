/*
 * Checks that the fdio calls move the whole byte count or report failure, using real pipes and a
 * socket pair. Pipe closes both ends however a test leaves its scope, and closeEnd lets a test end
 * one side early.
 */
#include "platform/FdIo.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace plektra::platform;

namespace
{
struct Pipe
{
    int fds[2] = { -1, -1 };
    Pipe() { EXPECT_EQ (::pipe (fds), 0); }
    ~Pipe()
    {
        closeEnd (0);
        closeEnd (1);
    }
    void closeEnd (int i)
    {
        if (fds[i] >= 0)
            ::close (fds[i]);
        // Marks the end as closed, so the destructor does not close a descriptor number that may
        // since have been reused.
        fds[i] = -1;
    }
};

std::vector<char> pattern (size_t size)
{
    std::vector<char> bytes (size);
    // Runs 7, 138, 13 (269 & 255) and repeats after 256 bytes, so a piece that is slightly shifted
    // shows up.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char> ((i * 131u + 7u) & 0xffu);
    return bytes;
}
} // namespace

// Far more than a pipe holds goes through in pieces the kernel chooses, on both sides, and arrives whole.
TEST (FdIo, WholeTransferThroughPartialReadsAndWrites)
{
    Pipe pipe;
    const auto sent = pattern (1 << 20);
    std::vector<char> received (sent.size());
    bool readOk = false;
    // Reading needs its own thread: the writer blocks once the pipe is full. readOk is looked at
    // after the join.
    std::thread reader ([&] { readOk = fdio::readExactly (pipe.fds[0], received.data(), received.size()); });
    EXPECT_TRUE (fdio::writeAll (pipe.fds[1], sent.data(), sent.size()));
    reader.join();
    EXPECT_TRUE (readOk);
    EXPECT_EQ (received, sent);
}

TEST (FdIo, ShortInputOrGonePeerIsAFailure)
{
    {
        Pipe pipe;
        const auto sent = pattern (10);
        ASSERT_TRUE (fdio::writeAll (pipe.fds[1], sent.data(), sent.size()));
        // With the writing end open, the read would wait for the eleventh byte instead of seeing
        // the end of input.
        pipe.closeEnd (1);
        std::vector<char> received (11);
        EXPECT_FALSE (fdio::readExactly (pipe.fds[0], received.data(), received.size())) << "the input ends one byte short";
    }
    {
        Pipe pipe;
        pipe.closeEnd (1);
        char none = 0;
        EXPECT_TRUE (fdio::readExactly (pipe.fds[0], &none, 0)) << "nothing asked, nothing read";
    }
    {
        int pair[2] = { -1, -1 };
        ASSERT_EQ (::socketpair (AF_UNIX, SOCK_STREAM, 0, pair), 0);
        ::close (pair[1]);
        const auto sent = pattern (100);
        // Without MSG_NOSIGNAL this would end the test process with SIGPIPE.
        EXPECT_FALSE (fdio::sendAll (pair[0], sent.data(), sent.size()));
        ::close (pair[0]);
    }
}
