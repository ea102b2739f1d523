#include "common/player/SettingsUpdateChecker.h"

namespace
{
std::unique_ptr<CPKTickSource> orTimer (std::unique_ptr<CPKTickSource> ticks)
{
    return ticks != nullptr ? std::move (ticks) : CPKTickSource::createTimerSource();
}
} // namespace

SettingsUpdateChecker::SettingsUpdateChecker (int periodMs, LibraryOwner* library, PlayerOwner* player,
                                              SaveFunction fn, std::unique_ptr<CPKTickSource> ticks)
    : UpdateChecker (periodMs, orTimer (std::move (ticks))),
      libraryOwner (library),
      playerOwner (player),
      saveFunction (std::move (fn))
{
    if (libraryOwner != nullptr)
        libraryOwner->addListener (static_cast<CPKLibraryListener*> (this));
    if (playerOwner != nullptr)
        playerOwner->addListener (static_cast<CPKAudioPlayerManagerListener*> (this));
}

SettingsUpdateChecker::~SettingsUpdateChecker()
{
    // No tick may start a save while the registrations are taken down.
    stopTicking();
    if (libraryOwner != nullptr)
        libraryOwner->removeListener (static_cast<CPKLibraryListener*> (this));
    if (playerOwner != nullptr)
        playerOwner->removeListener (static_cast<CPKAudioPlayerManagerListener*> (this));
}

bool SettingsUpdateChecker::save() { return saveFunction ? saveFunction() : false; }
