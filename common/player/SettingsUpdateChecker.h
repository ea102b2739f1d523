#pragma once

#include "common/app/UpdateChecker.h"
#include "common/engine/CPKEffectListener.h"
#include "common/library/CPKLibraryListener.h"
#include "common/player/CPKAudioPlayerManagerListener.h"
#include "marlow_juce/common/CMBXListenerOwner.h"

#include <functional>

// The settings auto-save: changes of library contents, of the current song's markers and of the
// current programs mark the state dirty, and every period a dirty state writes the library with the
// player state into the auto-save copy, and the programs' edited state with the settings (through
// the save function the application hands in).
class SettingsUpdateChecker : public UpdateChecker,
                              public CPKLibraryListener,
                              public CPKAudioPlayerManagerListener,
                              public CPKEffectListener
{
public:
    using LibraryOwner = CMBXListenerOwner<CPKLibraryListener>;
    using PlayerOwner = CMBXListenerOwner<CPKAudioPlayerManagerListener>;
    using EngineOwner = CMBXListenerOwner<CPKEffectListener>;
    using SaveFunction = std::function<bool()>;

    static constexpr int kDefaultPeriodMs = 120000;

    // [message] Registers with both owners (either may be null); `saveFunction` writes the copy.
    SettingsUpdateChecker (int periodMs, LibraryOwner* library, PlayerOwner* player, SaveFunction saveFunction,
                           std::unique_ptr<CPKTickSource> ticks = nullptr);
    ~SettingsUpdateChecker() override;

    // [message] Listens to the engine too (null: no engine), until destruction.
    void listenToEngine (EngineOwner* engine);

    // The period the program uses: kDefaultPeriodMs, or PLEKTRA_AUTOSAVE_PERIOD_MS (milliseconds, 1000
    // to kDefaultPeriodMs; anything else is ignored) when that is set, which lets a test see a tick
    // without waiting two minutes.
    static int periodFromEnvironment();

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

    // Engine changes that mark it: another current program, and every edit of one (a crash must
    // not lose an edit a tick could have written).
    void guitarProgramChanged (CPKEffectManager*) override { markDirty(); }
    void sieveProgramChanged (CPKEffectManager*) override { markDirty(); }
    void parameterChanged (CPKEffectManager*, int, int, int, double, double) override { markDirty(); }
    void modelChanged (CPKEffectManager*, int, int) override { markDirty(); }
    void moduleOrderChanged (CPKEffectManager*, int) override { markDirty(); }
    void selectedModuleChanged (CPKEffectManager*, int, int) override { markDirty(); }
    void moduleConnected (CPKEffectManager*, int) override { markDirty(); }
    void moduleDisconnected (CPKEffectManager*, int) override { markDirty(); }
    void moduleActivated (CPKEffectManager*, int) override { markDirty(); }
    void moduleBypassed (CPKEffectManager*, int) override { markDirty(); }
    void guitarProgramEdited (CPKEffectManager*) override { markDirty(); }
    void sieveProgramEdited (CPKEffectManager*) override { markDirty(); }
    void programModified (CPKEffectManager*) override { markDirty(); }
    void controlPedalTargetChanged (CPKEffectManager*) override { markDirty(); }

private:
    LibraryOwner* libraryOwner;
    PlayerOwner* playerOwner;
    EngineOwner* engineOwner = nullptr;
    SaveFunction saveFunction;
};
