#pragma once

#include "common/library/CPKLibraryManager.h"

#include <juce_core/juce_core.h>

class CMBXResource;

// Tells the user that the library could not be written: which file, the system's reason in the
// alert's language, and what becomes of the changes. The library manager calls it for every write
// of the library that fails (saves, renames, deletions, filed takes, the auto-save, the quit).

// The alert's title and message for `failure` from `strings` (the program's table when null).
struct CPKLibrarySaveNotice
{
    juce::String title, message;
};
CPKLibrarySaveNotice describeLibrarySaveFailure (const CPKLibraryManager::SaveFailure& failure,
                                                 const CMBXResource* strings = nullptr);

// What a start says after it loaded a copy that the last quit kept because the library file could
// not be written: that file, the reason and where the copy was.
juce::String describeKeptCopyLoaded (const plektra::librarywriter::DocumentNotes& notes, const juce::File& copy,
                                     const CMBXResource* strings = nullptr);

// [any] Shown through CPKDialogService (which tests replace). A write that failed while the program
// runs gets its box later on the message thread; one said as the program quits is shown there and
// then, until it is answered (not when the system asked the program to end: nobody may be there to
// answer). Once the message loop has ended nothing can be shown, and the failure stays in the log.
void tellLibraryNotSaved (const CPKLibraryManager::SaveFailure& failure);

// [any] Boxes asked for and not shown yet are not shown: the run that asked for them is ending.
void forgetUnshownLibrarySaveAlerts();
