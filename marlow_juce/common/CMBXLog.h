#pragma once

#include "marlow_juce/common/CMBXSingleton.h"

#include <juce_core/juce_core.h>

// Appends texts to one log file ("Startup.log" for the program's start-up and shutdown markers).
class CMBXLog : public CMBXSingleton<CMBXLog>
{
public:
    CMBXLog() = default;
    ~CMBXLog() override = default;

    // [any]
    void setPath (const juce::File& file);
    juce::File getPath() const;

    // [any] Appends the text's 8-bit form: no byte-order mark, no time stamp, no added line break.
    // Creates the file and its folders on first use. Failures are ignored: a log must never stop
    // the program. Writes from several threads are serialised so lines never interleave.
    void write (const juce::String& text);

private:
    mutable std::mutex mutex;
    juce::File path;
};
