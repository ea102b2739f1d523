#include "common/gui/CPKLibrarySaveAlert.h"

#include "common/app/CPKSystemErrorText.h"
#include "common/app/CPKTextHelpers.h"
#include "marlow_juce/common/CMBXResource.h"
#include "platform/Termination.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
bool messageLoopEnded()
{
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    return messages == nullptr || messages->hasStopMessageBeenSent();
}
} // namespace

CPKLibrarySaveNotice describeLibrarySaveFailure (const CPKLibraryManager::SaveFailure& failure, const CMBXResource* strings)
{
    if (strings == nullptr)
        strings = CMBXResource::instance();
    auto text = [strings] (const char* key) { return strings != nullptr ? strings->getString (key) : juce::String (key); };
    // The system's own reason where it gave one, in the table's words; else the program's.
    const auto reason = failure.errorNumber != 0 ? systemErrorText (failure.errorNumber, strings)
                                                 : text ("AlertDialogWindow_LibraryNotSaved_NoReason");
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

void tellLibraryNotSaved (const CPKLibraryManager::SaveFailure& failure)
{
    if (messageLoopEnded())
        return;
    const auto notice = describeLibrarySaveFailure (failure);
    auto* strings = CMBXResource::instance();
    const auto ok = strings != nullptr ? strings->getString ("Common_Action_OK") : juce::String ("OK");
    auto* messages = juce::MessageManager::getInstance();
    if (failure.atQuit && messages->isThisTheMessageThread())
    {
        if (! plektra::platform::terminationRequested())
            juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::WarningIcon, notice.title, notice.message, ok);
        return;
    }
    // Later on the message thread: the write may have come from inside a command, or another thread.
    juce::MessageManager::callAsync ([notice, ok] {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, notice.title, notice.message, ok);
    });
}
