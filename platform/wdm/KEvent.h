#pragma once

#include <cstdint>
#include <memory>

// An event object (manual- or auto-reset) over an eventfd, so that one event can be shared by the
// driver, a user-mode program and another process (the descriptor travels over a Unix socket).
namespace plektra::wdm
{
class KEvent
{
public:
    enum class Type
    {
        manualReset,   // stays signalled until reset
        autoReset      // one successful wait consumes the signal
    };

    // [any] Creates a fresh eventfd; isValid() is false when the system refuses one.
    KEvent (Type type, bool signalled);
    // [any] Takes ownership of an eventfd received from elsewhere.
    KEvent (Type type, int adoptedFd);
    ~KEvent();
    KEvent (const KEvent&) = delete;
    KEvent& operator= (const KEvent&) = delete;

    bool isValid() const noexcept { return fd >= 0; }
    Type getType() const noexcept { return type; }
    int getFd() const noexcept { return fd; }

    void set() noexcept;     // [any] real-time safe: one write()
    void reset() noexcept;   // [any]

    // [any] 0 signalled, 258 time-out, -1 failure; timeoutMs < 0 waits without time-out.
    int wait (int timeoutMs) noexcept;
    bool isSignalled() noexcept;

    static constexpr int waitObject0 = 0;
    static constexpr int waitTimeout = 258;

private:
    Type type;
    int fd = -1;
};

using KEventPtr = std::shared_ptr<KEvent>;
} // namespace plektra::wdm
