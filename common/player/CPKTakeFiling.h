#pragma once

#include <juce_core/juce_core.h>

// What became of a take handed to the filer. The program decides on the outcome and the flags
// (what it counts, logs and keeps); `error` is only shown and logged, in whatever words it has.
struct CPKTakeFiling
{
    enum class Outcome
    {
        keptRaw, // nothing was filed: the raw take stays where it was written, for the next start
        empty,   // the take held nothing and went
        filed    // the recording stands complete in the recordings folder
    };

    Outcome outcome = Outcome::keptRaw;
    juce::File recording;  // the filed recording
    bool listed = false;   // My Recordings lists it in this run
    bool saved = false;    // the library file on disk lists it: a kill from now on keeps it listed
    juce::String error;    // why something did not happen, for display and the log

    bool isFiled() const noexcept { return outcome == Outcome::filed; }

    static CPKTakeFiling keptRaw (juce::String why)
    {
        CPKTakeFiling f;
        f.error = std::move (why);
        return f;
    }
    static CPKTakeFiling filedAs (const juce::File& recording)
    {
        CPKTakeFiling f;
        f.outcome = Outcome::filed;
        f.recording = recording;
        return f;
    }
};
