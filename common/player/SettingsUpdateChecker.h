#pragma once

#include "common/app/UpdateChecker.h"
#include "common/library/CPKLibraryListener.h"
#include "common/player/CPKAudioPlayerManagerListener.h"
#include "marlow_juce/common/CMBXListenerOwner.h"

#include <functional>

// The settings auto-save: changes of library contents and of the current song's markers mark the
// state dirty, and every period a dirty state writes the library with the player state into the
// auto-save copy (through the save function the application hands in).
class SettingsUpdateChecker : public UpdateChecker, public CPKLibraryListener, public CPKAudioPlayerManagerListener
{
public:
    using LibraryOwner = CMBXListenerOwner<CPKLibraryListener>;
    using PlayerOwner = CMBXListenerOwner<CPKAudioPlayerManagerListener>;
    using SaveFunction = std::function<bool()>;

    static constexpr int kDefaultPeriodMs = 120000;

    // [message] Registers with both owners (either may be null); `saveFunction` writes the copy.
    SettingsUpdateChecker (int periodMs, LibraryOwner* library, PlayerOwner* player, SaveFunction saveFunction,
                           std::unique_ptr<CPKTickSource> ticks = nullptr);
    ~SettingsUpdateChecker() override;

    bool save() override;

    // Library changes that mark the state dirty.
    void libraryIconChanged (CPKLibraryManager*, CPKLibData*) override { markDirty(); }
    void libraryContentsChanged (CPKLibraryManager*, CPKLibData*) override { markDirty(); }
    void libraryAdded (CPKLibraryManager*, CPKLibData*) override { markDirty(); }
    void libraryRemoved (CPKLibraryManager*, CPKLibData*) override { markDirty(); }
    void itemAdded (CPKLibraryManager*, CPKLibData*, CPKLibData*) override { markDirty(); }
    void itemRemoved (CPKLibraryManager*, CPKLibData*, CPKLibData*) override { markDirty(); }
    void itemModified (CPKLibraryManager*, CPKLibData*) override { markDirty(); }

    // Player changes that mark it: markers added, removed or moved (setting a loop point moves or
    // adds its marker, so loop edits arrive here too), tempo and pitch and their switches.
    void markerAdded (CPKAudioPlayerManager*, int, juce::Uuid) override { markDirty(); }
    void markerRemoved (CPKAudioPlayerManager*, int, juce::Uuid) override { markDirty(); }
    void markerMoved (CPKAudioPlayerManager*, int, juce::Uuid) override { markDirty(); }
    // The song's pitch and tempo are written with it: a crash must not lose a new one.
    void tempoOrPitchChanged (CPKAudioPlayerManager*) override { markDirty(); }

private:
    LibraryOwner* libraryOwner;
    PlayerOwner* playerOwner;
    SaveFunction saveFunction;
};
