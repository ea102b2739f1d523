#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// The alerts import raises: a program this version cannot use, and the one notice of the files an
// import did not take. The windows are the GUI's: the application hands them in at start-up, and
// without them (tests, tools) nothing is shown.
struct CPKImportAlerts
{
    std::function<void()> incompatibleProgram;
    // [message] Waits until the user has read it.
    std::function<void (const juce::String& title, const juce::String& message)> filesNotTaken;

    static CPKImportAlerts& get();

    void showIncompatibleProgram() const
    {
        if (incompatibleProgram)
            incompatibleProgram();
    }
    void showFilesNotTaken (const juce::String& title, const juce::String& message) const
    {
        if (filesNotTaken)
            filesNotTaken (title, message);
    }
};
