/*
 * Turns ticks into saves: a tick that finds the dirty flag set calls the subclass's save.
 */
#include "common/app/UpdateChecker.h"

UpdateChecker::UpdateChecker (int periodMs) : UpdateChecker (periodMs, CPKTickSource::createTimerSource()) {}

UpdateChecker::UpdateChecker (int periodMs, std::unique_ptr<CPKTickSource> ticks) : tickSource (std::move (ticks))
{
    tickSource->start (periodMs, [this] { timerCallback(); });
}

UpdateChecker::~UpdateChecker() { stopTicking(); }

void UpdateChecker::stopTicking()
{
    if (tickSource != nullptr)
        tickSource->stop();
}

void UpdateChecker::timerCallback()
{
    // Reading and clearing in one step keeps a mark set by another thread in between.
    if (! dirty.exchange (false))
        return;
    if (! save())
        dirty.store (true);
}
