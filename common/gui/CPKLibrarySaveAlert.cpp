#include "common/gui/CPKLibrarySaveAlert.h"

#include "common/app/CPKSystemErrorText.h"
#include "common/app/CPKTextHelpers.h"
#include "common/gui/CPKDialogService.h"
#include "marlow_juce/common/CMBXResource.h"
#include "platform/Termination.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace
{
// Counts the program's runs in this process (a test may start it again in place): a box asked for
// in one run and not shown by its end is not shown in the next, whose strings and look it would meet
// half made.
std::atomic<unsigned> runOfTheBoxes { 0 };

bool messageLoopEnded()
{
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    return messages == nullptr || messages->hasStopMessageBeenSent();
}

// The system's own reason where it gave one, in the table's words; else the program's.
juce::String reasonFor (int errorNumber, const CMBXResource* strings)
{
    return errorNumber != 0 ? systemErrorText (errorNumber, strings) : textOrKey (strings, "AlertDialogWindow_LibraryNotSaved_NoReason");
}
} // namespace

CPKLibrarySaveNotice describeLibrarySaveFailure (const CPKLibraryManager::SaveFailure& failure, const CMBXResource* strings)
{
    if (strings == nullptr)
        strings = CMBXResource::instance();
    auto text = [strings] (const char* key) { return textOrKey (strings, key); };
    const auto reason = reasonFor (failure.errorNumber, strings);
    const auto path = failure.file.getFullPathName();
    CPKLibrarySaveNotice notice;
    notice.title = text ("AlertDialogWindow_LibraryNotSaved_Title");
    if (! failure.atQuit)
        notice.message = fillPlaceholders (text ("AlertDialogWindow_LibraryNotSaved_Message"), { path, reason });
    else if (failure.keptIn != juce::File())
        notice.message = fillPlaceholders (text ("AlertDialogWindow_LibraryNotSavedAtQuit_Message"), { path, reason, failure.keptIn.getFullPathName() });
    else
        notice.message = fillPlaceholders (text ("AlertDialogWindow_LibraryNotSavedAtQuitLost_Message"), { path, reason });
    return notice;
}

juce::String describeKeptCopyLoaded (const plektra::librarywriter::DocumentNotes& notes, const juce::File& copy,
                                     const CMBXResource* strings)
{
    if (strings == nullptr)
        strings = CMBXResource::instance();
    return fillPlaceholders (textOrKey (strings, "AlertDialogWindow_LibraryKeptCopyLoaded_Message"),
                             { notes.keptFor, reasonFor (notes.keptErrorNumber, strings), copy.getFullPathName() });
}

void forgetUnshownLibrarySaveAlerts() { ++runOfTheBoxes; }

void tellLibraryNotSaved (const CPKLibraryManager::SaveFailure& failure)
{
    if (messageLoopEnded())
        return;
    const auto notice = describeLibrarySaveFailure (failure);
    const auto ok = textOrKey (nullptr, "Common_Action_OK");
    auto show = [notice, ok, run = runOfTheBoxes.load()] {
        if (run != runOfTheBoxes.load() || messageLoopEnded())
            return;
        CPKDialogService::get().showMessage (juce::MessageBoxIconType::WarningIcon, notice.title, notice.message, ok);
    };
    auto* messages = juce::MessageManager::getInstance();
    if (failure.atQuit && messages->isThisTheMessageThread())
    {
        if (! plektra::platform::terminationRequested())
            show();
        return;
    }
    // Later on the message thread: the write may have come from inside a command, or from the save
    // queue's thread.
    juce::MessageManager::callAsync (show);
}
