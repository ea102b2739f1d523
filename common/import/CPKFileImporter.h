#pragma once

#include <juce_core/juce_core.h>

#include <functional>

class CPKLibData;

// The base of the background importers: collects a list of files, hands each to the library
// manager's importFile into one target library, tells the library views once at the end and asks
// them to select the last entry imported. runImport shows the modal progress window (title,
// progress bar, status line, Cancel) and runs the work on its own thread at priority 5; runJob is
// that work, which tests drive without a window.
//
// Cancel is read before each file and waits for the file being imported: the thread is never
// abandoned inside a library call, however long one import takes.
class CPKFileImporter
{
public:
    CPKFileImporter();
    virtual ~CPKFileImporter();

    // [message] Modal; true when the work ended by itself, false after Cancel.
    bool runImport();

    // What the work tells its window; every member may be empty.
    struct Progress
    {
        std::function<bool()> shouldExit;
        std::function<void (double)> setProgress;
        std::function<void (const juce::String&)> setStatus;
        // Shown on the message thread; the work waits until it is dismissed.
        std::function<void()> showIncompatibleProgramAlert;
        int pauseMs = 500;
    };
    // [import thread] The whole import: collect, import one by one, the contents notification.
    void runJob (const Progress& progress);

    // [message, after the work] Asks the library views to select the last imported entry.
    void requestSelection();

    const juce::Array<juce::File>& getFiles() const noexcept { return files; }
    juce::Uuid getLastImportedId() const noexcept { return lastImportedId; }
    int getImportedCount() const noexcept { return importedCount; }
    // [message] Fetches the receiving library (runImport does it first).
    void prepareTarget() { target = getTargetLibrary(); }
    CPKLibData* getTarget() const noexcept { return target; }

protected:
    virtual void collectFiles (juce::Array<juce::File>& list, const std::function<bool()>& shouldExit) = 0;
    virtual CPKLibData* getTargetLibrary() = 0;
    virtual juce::String getTitle() { return {}; }

private:
    juce::Array<juce::File> files;
    CPKLibData* target = nullptr;
    juce::Uuid lastImportedId = juce::Uuid::null();
    int index = -1;
    int importedCount = 0;
};
