#include "app/CPKAppPlayerWiring.h"

#include "common/app/CPKPreferences.h"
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
    // A take a crash or a kill interrupted is filed once the start is over, in My Recordings.
    juce::MessageManager::callAsync ([] {
        if (auto* p = CPKAudioPlayerManager::instance(); p != nullptr && p->recoverInterruptedTakes() > 0)
            if (auto* log = CMBXLog::instance())
                log->write (p->getLastRecordingReport() + "\n");
    });
    player->setSongAvailabilityQuery ([] {
        auto* library = CPKLibraryManager::instance();
        return library != nullptr && ! library->getSelectedLibraryId().isNull();
    });
    // Shown later on the message thread: the player calls this outside its locks, but possibly
    // from inside a command whose caller is still in the middle of its own work.
    player->setAlertSink ([] (const char* titleKey, const char* messageKey) {
        const auto title = localText (titleKey), message = localText (messageKey);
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
