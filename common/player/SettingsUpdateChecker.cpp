/*
 * Turns change notices from the library, the player and the engine into one dirty mark, which the
 * base class's ticks act on by calling save. Library and player are registered at construction,
 * the engine later through listenToEngine, and the destructor undoes all three after stopping the
 * ticks.
 */
#include "common/player/SettingsUpdateChecker.h"

#include <cstdlib>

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
    // The owners are kept as raw pointers and used again in the destructor, so one that is not
    // null must outlive this object.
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
    if (engineOwner != nullptr)
        engineOwner->removeListener (static_cast<CPKEffectListener*> (this));
}

void SettingsUpdateChecker::listenToEngine (EngineOwner* engine)
{
    // Leaving the previous engine first keeps a single registration when the engine is switched or
    // passed twice; null just detaches.
    if (engineOwner != nullptr)
        engineOwner->removeListener (static_cast<CPKEffectListener*> (this));
    engineOwner = engine;
    if (engineOwner != nullptr)
        engineOwner->addListener (static_cast<CPKEffectListener*> (this));
}

int SettingsUpdateChecker::periodFromEnvironment()
{
    const char* text = std::getenv ("PLEKTRA_AUTOSAVE_PERIOD_MS");
    if (text == nullptr || text[0] == '\0')
        return kDefaultPeriodMs;
    char* end = nullptr;
    const long ms = std::strtol (text, &end, 10);
    // The whole text must be a number in range: "5000" gives 5000, while "5000ms", "999" and
    // "120001" each give the default.
    if (end == text || *end != '\0' || ms < 1000 || ms > kDefaultPeriodMs)
        return kDefaultPeriodMs;
    return static_cast<int> (ms);
}

// Calling an empty std::function would throw, so a missing one reports false.
bool SettingsUpdateChecker::save() { return saveFunction ? saveFunction() : false; }
