#pragma once

#include <cstddef>

// Whole transfers over a file descriptor. Each moves all `size` bytes or answers false: at an error,
// at the end of the input, or when the other side takes nothing. A call a signal interrupts is made
// again; errno tells the error (it is left as the last call set it).
namespace plektra::platform::fdio
{
bool readExactly (int fd, void* data, size_t size);
// readExactly from `offset` on, without moving the descriptor's own position (threads may read
// several parts of one file side by side).
bool readExactlyAt (int fd, void* data, size_t size, size_t offset);
bool writeAll (int fd, const void* data, size_t size);
// writeAll on a socket, without SIGPIPE when the peer has gone.
bool sendAll (int fd, const void* data, size_t size);
} // namespace plektra::platform::fdio
