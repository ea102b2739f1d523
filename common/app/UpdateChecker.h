#pragma once

#include "common/app/CPKTickSource.h"

#include <atomic>
#include <memory>

// A periodic saver: every period, when something was marked dirty since the last good save, it
// saves. The flag is cleared before the save starts, so a change reported while the save runs is
// written by the next one; a save that fails marks the state dirty again so the next tick retries.
class UpdateChecker
{
public:
    // [message] Starts ticking at once, on the message thread's timer.
    explicit UpdateChecker (int periodMs);
    // Ticks from another source (tests drive a manual clock).
    UpdateChecker (int periodMs, std::unique_ptr<CPKTickSource> ticks);
    virtual ~UpdateChecker();

    // [message] One tick.
    virtual void timerCallback();
    // What to write; true when it was written.
    virtual bool save() = 0;
    // [any]
    virtual void markDirty() noexcept { dirty.store (true); }

    bool isDirty() const noexcept { return dirty.load(); }

protected:
    // Subclasses whose listener registrations must end before the ticks do call this first.
    void stopTicking();

private:
    std::unique_ptr<CPKTickSource> tickSource;
    std::atomic<bool> dirty { false };
};
