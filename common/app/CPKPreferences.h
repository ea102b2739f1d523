#pragma once

#include "common/app/CPKPreferencesListener.h"
#include "marlow_juce/common/CMBXListenerOwner.h"
#include "marlow_juce/common/CMBXSingleton.h"

#include <atomic>
#include <juce_core/juce_core.h>

#include <memory>
#include <mutex>

// The program's single store of user settings: "Preferences.xml" held in memory as one XML document
// of section / group / key values, with the built-in template's sections merged in at load.
//
// Threads: the message thread reads and writes; the player's worker thread reads a few keys. Every
// typed accessor takes the document lock, so those reads never see a half-changed document. The
// element accessors (getSectionElement ...) hand out pointers into the document and are for the
// message thread only. Listeners are called after the lock is released.
class CPKPreferences : public CMBXSingleton<CPKPreferences>, public CMBXListenerOwner<CPKPreferencesListener>
{
public:
    // The per-user file "ALDOR/Plektra/Preferences.xml"; the folders are created.
    CPKPreferences();
    // A store over another file (tests, tools).
    explicit CPKPreferences (const juce::File& file);
    // Writes the file once more, so that settings stored by managers released after the explicit
    // save still reach it (unless saving was switched off).
    ~CPKPreferences() override;

    CMBXCriticalSection& getLock() override { return getClassLock(); }

    // [message] Reads the file (a damaged one is kept aside, see getDamagedFileBackup), merges the
    // template's missing sections and brings older files up to date.
    void load();
    // [message] Stamps the version and writes the file through a temporary file; false on failure,
    // the old file then stays as it was.
    bool save();
    // [message] Loads the "Preferences_Template" resource when none is held yet.
    void loadTemplate();

    // When false, neither the destructor nor save() write anything (a start that ends before the
    // program ran must not replace the user's file).
    void setSavingEnabled (bool enabled) noexcept { savingEnabled = enabled; }

    // [message] After the shutdown's save the file on disk is the last word: every later change
    // (a value, a section, a save, the destructor's write) is refused and noted in the log.
    void closeAfterShutdownSave();
    bool isClosedAfterShutdownSave() const noexcept { return closedAfterShutdownSave.load(); }

    // [any] Values by section / group / key; names ignore case. The default when any level is missing.
    bool getBoolValue (const juce::String& section, const juce::String& group, const juce::String& key, bool def) const;
    int getIntValue (const juce::String& section, const juce::String& group, const juce::String& key, int def) const;
    double getDoubleValue (const juce::String& section, const juce::String& group, const juce::String& key,
                           double def) const;
    juce::String getStringValue (const juce::String& section, const juce::String& group, const juce::String& key,
                                 const juce::String& def) const;

    // [any] Create the section and group when missing, store, then notify every listener.
    void setIntValue (const juce::String& section, const juce::String& group, const juce::String& key, int value);
    void setDoubleValue (const juce::String& section, const juce::String& group, const juce::String& key,
                         double value);
    void setStringValue (const juce::String& section, const juce::String& group, const juce::String& key,
                         const juce::String& value);

    // [message] Elements owned by the store; valid until replaced or the store is destroyed.
    juce::XmlElement* getSectionElement (const juce::String& section, bool create);
    void setSectionElement (juce::XmlElement* element);
    juce::XmlElement* getGroupElement (const juce::String& section, const juce::String& group, bool create);
    void setGroupElement (const juce::String& section, juce::XmlElement* element);
    // [any] Removes every top-level element with that tag (a hand-edited file may hold several);
    // no listener is told.
    void removeSectionElements (const juce::String& section);

    // [message] The whole document (the root element); null before load.
    juce::XmlElement* getDocument() noexcept { return document.get(); }
    const juce::File& getFile() const noexcept { return file; }

    // Where load() moved an unreadable or damaged file, or an empty File when it found none. The
    // program reports it once; the moved file is never looked at again.
    const juce::File& getDamagedFileBackup() const noexcept { return damagedBackup; }
    const juce::String& getLoadError() const noexcept { return loadError; }

    // Named accessors.
    bool getGlobalTempoChange() const { return getBoolValue ("Player", "Settings", "GlobalTempoChange", true); }
    void setGlobalTempoChange (bool v) { setIntValue ("Player", "Settings", "GlobalTempoChange", v ? 1 : 0); }
    bool getGlobalPitchChange() const { return getBoolValue ("Player", "Settings", "GlobalPitchChange", false); }
    void setGlobalPitchChange (bool v) { setIntValue ("Player", "Settings", "GlobalPitchChange", v ? 1 : 0); }
    bool getTempoChange() const { return getBoolValue ("Player", "Settings", "TempoChange", false); }
    void setTempoChange (bool v) { setIntValue ("Player", "Settings", "TempoChange", v ? 1 : 0); }
    bool getPitchChange() const { return getBoolValue ("Player", "Settings", "PitchChange", true); }
    void setPitchChange (bool v) { setIntValue ("Player", "Settings", "PitchChange", v ? 1 : 0); }
    // Stored as a real by older versions: read as a real and cut toward zero.
    int getRecordingTiming() const { return (int) getDoubleValue ("Recording", "Settings", "Timing", 0.0); }
    void setRecordingTiming (int v) { setIntValue ("Recording", "Settings", "Timing", v); }
    int getCountVolume() const { return getIntValue ("Recording", "Settings", "CountVolume", 90); }
    void setCountVolume (int v) { setIntValue ("Recording", "Settings", "CountVolume", v); }
    // The key is spelt "Threhold" in every file ever written.
    double getRecordingThreshold() const { return getDoubleValue ("Recording", "Settings", "Threhold", (double) 0.53f); }
    void setRecordingThreshold (double v) { setDoubleValue ("Recording", "Settings", "Threhold", v); }
    bool getAutoRecStop() const { return getBoolValue ("Recording", "Settings", "AutoRecStop", true); }
    void setAutoRecStop (bool v) { setIntValue ("Recording", "Settings", "AutoRecStop", v ? 1 : 0); }
    // The developer debug window's flag. Older files hold "1"/"0", hand-edited ones "true"/"false":
    // read through getBoolValue like every boolean setting.
    bool isDebugWindowShown() const { return getBoolValue ("Debug", "DebugWindow", "shown", false); }
    juce::String getTabSearchUrl() const { return getStringValue ("TabSearch", "Item", "Url", {}); }
    void setTabSearchUrl (const juce::String& v) { setStringValue ("TabSearch", "Item", "Url", v); }

    // The value encodings of the settings and library files. Every boolean setting, whether read
    // through getBoolValue or from an element of the store, is read with parseBool: "1", "true",
    // "yes" (any case, leading blanks skipped) are true, "0", "false", "no" and empty text false.
    static bool parseBool (const juce::String& text);
    static juce::String formatDouble (double value);

    // Lookups ignoring case, shared with the upgrade steps.
    static juce::XmlElement* findChild (const juce::XmlElement* parent, const juce::String& tag);
    // The index of the attribute named `name` ignoring case, or -1.
    static int findAttribute (const juce::XmlElement* element, const juce::String& name);

private:
    juce::String findValue (const juce::String& section, const juce::String& group, const juce::String& key,
                            bool& found) const;
    void store (const juce::String& section, const juce::String& group, const juce::String& key,
                const juce::String& value);
    void notify (const juce::String& section, const juce::String& group, const juce::String& key);
    bool writeFile();

    mutable std::recursive_mutex documentLock;
    std::unique_ptr<juce::XmlElement> document;
    std::unique_ptr<juce::XmlElement> templateElement;
    juce::File file;
    juce::File damagedBackup;
    juce::String loadError;
    bool savingEnabled = true;
    std::atomic<bool> closedAfterShutdownSave { false };
    // true (after a refusal was noted) when the store is closed
    bool refusesChange (const juce::String& what) const;
};
