#pragma once

namespace plektra::platform
{
// SIGTERM, SIGINT and SIGHUP set a flag instead of killing the process, so the program can end
// through its ordinary shutdown (which saves the settings). Poll the flag from the message thread.
// SIGPIPE is ignored: a write to a peer that has gone fails with EPIPE instead.
void installTerminationHandlers();
bool terminationRequested() noexcept;
} // namespace plektra::platform
