#pragma once

#include "common/player/CPKAudioPlayerFactory.h"
#include "marlow_juce/common/CMBXListenerOwner.h"
#include "marlow_juce/common/CMBXSingleton.h"

#include <juce_core/juce_core.h>

#include <array>
#include <memory>

class CPKAutoloadManager;
class CPKLibData;

class CPKAutoloadManagerListener
{
public:
    virtual ~CPKAutoloadManagerListener() = default;
    virtual void songAutoloaded (CPKAutoloadManager*) {}
    virtual void guitarProgramAutoloaded (CPKAutoloadManager*) {}
    virtual void sieveProgramAutoloaded (CPKAutoloadManager*) {}
};

// Brings the user back to where they stopped: at start the last song with its list, the last guitar
// program and the last Sieve program (each with the edits it carried unsaved) come back, each when
// its switch is on; at shutdown all of this is recorded in the "Autoload" section of the
// preferences. A program that cannot come back is replaced by the first of its master library, so
// the chain never starts without one.
//
// Threads: message thread only. Loading and saving hold the singleton's class lock.
class CPKAutoloadManager : public CMBXSingleton<CPKAutoloadManager>, public CMBXListenerOwner<CPKAutoloadManagerListener>
{
public:
    // Runs the whole start-up load.
    CPKAutoloadManager();
    // Records the state once more (into the preferences document in memory).
    ~CPKAutoloadManager() override;

    CMBXCriticalSection& getLock() override { return getClassLock(); }

    // [message] Records the current song and programs and hands a copy of the section to the
    // preferences store; the file is written by the store's own save. At the quit a comparison of
    // the guitar program is ended first; `whileRunning` (the auto-save) leaves it on and keeps the
    // edited state recorded before it began.
    void saveState (bool whileRunning = false);

    // [message] The switch of a type: "Music"; "Effect" or "EffectEx"; "Sieve" or "Sieve_200".
    // Other types select no switch: canLoad is false and the setters change nothing.
    bool canLoad (const juce::String& type) const;
    void setCanLoad (const juce::String& type, bool on);
    void toggleCanLoad (const juce::String& type);

    // Why the last song did not load at start, and its file (none and empty when it loaded or was not
    // asked for): the start tells the user once its window is up.
    SongOpenFailure getSongLoadFailure() const noexcept { return songFailure; }
    const juce::String& getFailedSongPath() const noexcept { return failedSongPath; }
    // The system's errno when the file could not even be opened for reading (0: none).
    int getSongLoadRefusal() const noexcept { return songRefusal; }

    // The working copy of the section (tests, the preferences page).
    const juce::XmlElement& getWorkingElement() const noexcept { return *working; }

    // Applies a stored guitar program element to the engine, every value clamped to what the
    // engine accepts. Public for the tests of the clamping; start-up is its caller.
    static void applyEditedGuitarProgram (const juce::XmlElement* item);
    static void applyEditedSieveProgram (const juce::XmlElement* item);

private:
    enum Switch { songSwitch, guitarSwitch, sieveSwitch };
    static int switchOf (const juce::String& type);

    void loadAtStartup();
    bool loadLastSong();
    bool loadLastGuitarProgram();
    bool loadLastSieveProgram();
    bool loadLastProgram (bool sieve);
    static bool loadFirstProgram (bool sieve);
    void saveProgramState (bool sieve, bool whileRunning);

    std::unique_ptr<juce::XmlElement> working;
    std::array<bool, 3> switches { true, true, true };
    SongOpenFailure songFailure = SongOpenFailure::none;
    juce::String failedSongPath;
    int songRefusal = 0;
};
