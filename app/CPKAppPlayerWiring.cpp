#include "app/CPKAppPlayerWiring.h"

#include "common/app/CPKPreferences.h"
#include "common/app/CPKTextHelpers.h"
#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKCommandManager.h"
#include "common/library/CPKLibraryManager.h"
#include "common/player/CPKAudioPlayerManager.h"
#include "common/player/CPKRecordingNames.h"
#include "common/player/CPKTakeConversion.h"
#include "marlow_juce/common/CMBXApplicationFolders.h"
#include "marlow_juce/common/CMBXLog.h"
#include "marlow_juce/common/CMBXResource.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
juce::String localText (const char* key)
{
    auto* resources = CMBXResource::instance();
    return resources != nullptr ? resources->getString (key) : juce::String (key);
}
} // namespace

void wirePlayerManager()
{
    auto* player = CPKAudioPlayerManager::instance();
    if (player == nullptr)
        return;
    // The count-in's start note: the take and the song begin together, unless the song already
    // plays (then the note is consumed without effect).
    if (auto* engine = CPKEffectManager::instance())
        engine->setRecordingStarter ([] {
            if (auto* p = CPKAudioPlayerManager::instance(); p != nullptr && p->getPlayState() != 2)
                p->startRecordingAndPlay();
        });
    // The menu asks its targets for the states again whenever the player's change.
    player->setCommandStateSink ([] (int commandId, bool enabled) {
        if (CPKCommandManager::instance() != nullptr)
            juce::MessageManager::callAsync ([commandId, enabled] {
                if (auto* c = CPKCommandManager::instance())
                {
                    c->setCommandEnabled (commandId, enabled);
                    c->commandStatusChanged();
                }
            });
    });
    player->setTakeFiler (fileTakeAsRecording);
    // A take a crash or a kill interrupted, while it recorded or while it was filed, is filed once
    // the start is over, in My Recordings; a copy of it that such a filing had begun goes first.
    juce::MessageManager::callAsync ([] {
        auto* p = CPKAudioPlayerManager::instance();
        if (p == nullptr)
            return;
        const auto removed = removeHalfMadeRecordings();
        const auto finished = finishEndedFilings();
        const bool any = p->recoverInterruptedTakes().found > 0;
        if (auto* log = CMBXLog::instance())
        {
            if (! removed.isEmpty())
                log->write ("Removed the half-made copy of an interrupted filing: " + removed.joinIntoString (", ") + "\n");
            if (! finished.isEmpty())
                log->write ("Finished the interrupted filing of " + finished.joinIntoString (", ") + "\n");
            if (any)
                log->write (p->getLastRecordingReport() + "\n");
        }
    });
    player->setSongAvailabilityQuery ([] {
        auto* library = CPKLibraryManager::instance();
        return library != nullptr && ! library->getSelectedLibraryId().isNull();
    });
    // Shown later on the message thread: the player calls this outside its locks, but possibly
    // from inside a command whose caller is still in the middle of its own work.
    player->setAlertSink ([] (const char* titleKey, const char* messageKey, const juce::StringArray& fills) {
        const auto title = localText (titleKey);
        const auto message = fillPlaceholders (localText (messageKey), fills);
        juce::MessageManager::callAsync ([title, message] {
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message,
                                                    localText ("Common_Action_OK"));
        });
    });
}

void fileTakeAtQuit()
{
    if (auto* player = CPKAudioPlayerManager::instance(); player != nullptr && player->getRecordState() != 0)
    {
        player->stopRecording();
        if (auto* log = CMBXLog::instance())
            log->write ("Quit during a recording: " + player->getLastRecordingReport() + "\n");
    }
}

void unwirePlayerManager()
{
    if (auto* engine = CPKEffectManager::instance())
        engine->setRecordingStarter ({});
    if (auto* player = CPKAudioPlayerManager::instance())
    {
        player->setCommandStateSink ({});
        player->setAlertSink ({});
        player->setSongAvailabilityQuery ({});
        player->setTakeFiler ({});
    }
}
