/*
 * Turns a path or a library item into a running player: the constructor starts the thread, and run
 * builds the player, fills its ring, starts its reader and reports to the listener, then passes
 * the creator to the task manager.
 */
#include "common/player/CPKAudioPlayerCreator.h"

#include "common/app/CPKTaskManager.h"
#include "common/library/CPKSongData.h"
#include "common/player/CPKAudioPlayer.h"
#include "common/player/CPKAudioPlayerFactory.h"

CPKAudioPlayerCreator::CPKAudioPlayerCreator (const juce::String& filePath, CPKAudioPlayerCreatorListener* l, double rate, bool f)
    : juce::Thread ("CPKTest"), path (filePath), listener (l), sampleRate (rate), flag (f)
{
    startThread();
}

CPKAudioPlayerCreator::CPKAudioPlayerCreator (CPKLibData* libItem, CPKAudioPlayerCreatorListener* l, double rate, bool f)
    : juce::Thread ("CPKAudioPlayerCreator"), item (libItem), listener (l), sampleRate (rate), flag (f)
{
    if (item != nullptr)
        item->retain();
    // Done here as well so that getPath can answer at once; run looks again only if the path is
    // still empty.
    resolvePath();
    startThread();
}

CPKAudioPlayerCreator::~CPKAudioPlayerCreator()
{
    // The thread uses the item, so it must end before the count is given back.
    stopThread (-1);
    if (item != nullptr)
        item->release();
}

void CPKAudioPlayerCreator::resolvePath()
{
    if (path.isEmpty() && item != nullptr && dynamic_cast<CPKSongData*> (item) != nullptr)
        if (const auto* xml = item->getXml())
            path = songFilePath (*xml);
}

void CPKAudioPlayerCreator::run()
{
    resolvePath();
    std::unique_ptr<CPKAudioPlayer> player;
    if (path.isNotEmpty())
        player = createPlayerForFile (path, sampleRate);
    if (player == nullptr)
    {
        if (listener != nullptr)
            listener->playerCreationFailed (this, "Failed to create a player.");
    }
    else
    {
        // Filled before the reader thread starts, so the listener gets a player that already has
        // its first audio queued.
        player->fillBuffer();
        player->startThread();
        if (listener != nullptr)
            listener->playerCreated (this, player.release(), flag);
        // Without a listener nobody takes the player: it goes with this thread's end.
    }
    handedOver.store (CPKTaskManager::handOver (this));
}
