#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

class CMBXResource;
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

    // [message] Modal; true when the work ended by itself, false after Cancel. The files the work
    // did not take are named afterwards, in one notice (CPKImportAlerts).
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

    // A file the import did not take, and why: a kind of file the library does not take (a text
    // file in a dropped folder), a path with nothing there, a song no reader can read (damaged, or
    // not audio), a program file the library refused.
    enum class NotTakenReason
    {
        kind,
        missing,
        unreadable,
        program
    };
    struct NotTaken
    {
        juce::File file;
        NotTakenReason reason = NotTakenReason::kind;
    };
    // [after the work] In the order they were met.
    const std::vector<NotTaken>& getNotTaken() const noexcept { return notTaken; }
    // The one notice that names them all, in the language of `strings` (the program's table when
    // null): each file's name with why, the first maxNamed of them and how many more. Empty texts
    // when every file was taken.
    struct Notice
    {
        juce::String title, message;
    };
    static constexpr int maxNamed = 12;
    static Notice describeNotTaken (const std::vector<NotTaken>& files, const CMBXResource* strings = nullptr);

    const juce::Array<juce::File>& getFiles() const noexcept { return files; }
    juce::Uuid getLastImportedId() const noexcept { return lastImportedId; }
    int getImportedCount() const noexcept { return importedCount; }
    // [message] Fetches the receiving library (runImport does it first).
    void prepareTarget() { target = getTargetLibrary(); }
    CPKLibData* getTarget() const noexcept { return target; }

protected:
    // Fills `list` with the files to import; a file it passes over goes into notTaken with why.
    virtual void collectFiles (juce::Array<juce::File>& list, const std::function<bool()>& shouldExit) = 0;
    std::vector<NotTaken> notTaken;
    virtual CPKLibData* getTargetLibrary() = 0;
    virtual juce::String getTitle() { return {}; }

private:
    juce::Array<juce::File> files;
    CPKLibData* target = nullptr;
    juce::Uuid lastImportedId = juce::Uuid::null();
    int index = -1;
    int importedCount = 0;
};
