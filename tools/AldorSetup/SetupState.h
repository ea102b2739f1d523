#pragma once

#include "tools/AldorSetup/SetupConfig.h"

#include <juce_core/juce_core.h>

namespace plektra::tools::aldorsetup
{
// The resume state of an interrupted run, kept in the user's key store under
// Software\MARLOW\ALDORSETUP, and the run-once entry that starts the setup again with "/Reboot" at
// the next log-in: an XDG autostart entry that the started setup removes first thing.
class ResumeState
{
public:
    // `autostartFolder`: where the run-once entry goes (the user's autostart folder).
    ResumeState (platform::KeyStore& userKeys, juce::File autostartFolder);

    static constexpr const char* key = "Software\\MARLOW\\ALDORSETUP";
    static constexpr const char* entryName = "MarlowSetup.desktop";

    // Item, Item01.., CurStatus. False when the store could not be written.
    bool saveReg (const SetupInfo& info);
    // CurItem = position + 1 (only when the key exists), then the run-once entry.
    void saveCurItem (const SetupInfo& info, int position);
    // The key and the run-once entry.
    void deleteReg();
    // One value of the key; -1 when the key or the value is missing.
    std::int64_t readRegItem (const juce::String& name);
    std::optional<CurStatus> loadCurStatus();
    // What the load checks a resumed start against.
    ResumeValues resumeValues (int upTo = maximumItems);

    juce::File runOnceEntry() const { return autostart.getChildFile (entryName); }
    // The run-once entry's text for the program at `ownPath`.
    static juce::String runOnceText (const juce::String& ownPath);
    // Removes the run-once entry: the first thing a start with "/Reboot" does, so it runs once.
    void removeRunOnce();

    // The user's autostart folder ($XDG_CONFIG_HOME/autostart).
    static juce::File defaultAutostartFolder();

private:
    platform::KeyStore& keys;
    juce::File autostart;
};
} // namespace plektra::tools::aldorsetup
