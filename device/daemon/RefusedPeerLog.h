#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

// What the daemon writes about the programs of other users it turns away. Another user may connect
// as often as it likes, and each try once wrote a line of its own: the first few are said one by
// one, then at most one line a minute, which counts the ones not said since.
namespace plektra::daemon
{
class RefusedPeerLog
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int saidOneByOne = 5;
    static constexpr std::chrono::seconds between { 60 };

    // [any] The line to write for this refusal (with its newline), or empty when it is only counted.
    std::string refused (long uid, long pid, long ownUid, Clock::time_point now = Clock::now());

private:
    std::mutex lock;
    std::uint64_t total = 0;
    std::uint64_t unsaid = 0;
    Clock::time_point lastSaid {};
};
} // namespace plektra::daemon
