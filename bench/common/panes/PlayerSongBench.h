#pragma once

// The set-up the player panes' benchmarks share: the real player, library, engine, fonts and
// pictures over a home of their own, with a generated song (sox) loaded and playing and the GUI
// manager's clock stopped, so that the benchmark runs the ticks.
#include "bench/common/gui/GuiBenchXErrors.h"
#include "common/app/CPKPreferences.h"
#include "common/audio/CPKAudioProcessor.h"
#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKCommandManager.h"
#include "common/gui/CPKGuiManager.h"
#include "common/library/CPKLibData.h"
#include "common/library/CPKLibraryManager.h"
#include "common/online/CPKSearchManager.h"
#include "common/player/CPKAudioPlayerManager.h"
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKImageManager.h"
#include "marlow_juce/common/CMBXResource.h"
#include "marlow_juce/common/CPKGuidManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace panebench
{
// Calls body (guiManager, library, player) with a song of `seconds` playing; reports an error to
// the benchmark instead when sox cannot make the song.
template <typename Body>
void withPlayingSong (benchmark::State& state, int seconds, Body&& body)
{
    char folderTemplate[] = "/tmp/plektra_bench_XXXXXX";
    const juce::File home (mkdtemp (folderTemplate));
    setenv ("PLEKTRA_HOME", home.getFullPathName().toRawUTF8(), 1);
    const auto song = home.getChildFile ("song.wav");
    juce::ChildProcess sox;
    if (! sox.start (juce::StringArray { "sox", "-n", "-r", "44100", "-c", "2", "-b", "16", song.getFullPathName(), "synth", juce::String (seconds),
                                         "sine", "440", "vol", "0.5" })
        || ! sox.waitForProcessToFinish (60000) || ! song.existsAsFile())
    {
        state.SkipWithError ("sox could not make the song");
        return;
    }
    {
        juce::ScopedJuceInitialiser_GUI gui;
        juce::Desktop::getInstance();
        guibench::letXErrorsPass();
        CMBXResource::getInstance();
        auto* prefs = CPKPreferences::getInstance();
        prefs->setSavingEnabled (false);
        prefs->load();
        CPKGuidManager::getInstance();
        CPKEffectManager::getInstance();
        auto* manager = CPKGuiManager::getInstance();
        manager->stopTicking();
        CPKFontManager::getInstance();
        CPKImageManager::getInstance();
        auto* library = CPKLibraryManager::getInstance();
        library->initialise();
        CPKAudioProcessor::getInstance();
        auto* player = CPKAudioPlayerManager::getInstance();
        player->setDataProvider (library);
        CPKSearchManager::getInstance();
        CPKCommandManager::getInstance();
        {
            auto* allMusic = library->findMasterLibrary ("Music");
            auto* item = library->addAudioFile (song, allMusic, false);
            player->setSourceList (allMusic, false);
            player->loadSong (item, true);
            for (int i = 0; i < 500 && (player->hasPendingSong() || player->getCurrentSongId() != item->id); ++i)
                juce::Thread::sleep (10);

            body (manager, library, player);
            player->unloadSong();
            player->setDataProvider (nullptr);
        }
        CPKCommandManager::releaseInstance();
        CPKSearchManager::releaseInstance();
        CPKAudioPlayerManager::releaseInstance();
        CPKAudioProcessor::releaseInstance();
        CPKLibraryManager::releaseInstance();
        CPKImageManager::releaseInstance();
        CPKFontManager::releaseInstance();
        CPKGuiManager::releaseInstance();
        CPKEffectManager::releaseInstance();
        CPKGuidManager::releaseInstance();
        CPKPreferences::releaseInstance();
        CMBXResource::releaseInstance();
    }
    home.deleteRecursively();
}
} // namespace panebench
