#pragma once

namespace plektra::platform
{
// SIGTERM, SIGINT and SIGHUP set a flag instead of killing the process, so the program can end
// through its ordinary shutdown (which saves the settings). Poll the flag from the message thread.
void installTerminationHandlers();
bool terminationRequested() noexcept;
} // namespace plektra::platform
