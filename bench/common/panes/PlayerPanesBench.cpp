// One GUI tick of the transport strip's pane tree while a song plays: what the 20 ms tick costs the
// message thread. Needs a display (run under Xvfb) and sox for the song.
#include "bench/common/gui/GuiBenchXErrors.h"
#include "common/app/CPKPreferences.h"
#include "common/audio/CPKAudioProcessor.h"
#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKCommandManager.h"
#include "common/gui/CPKGuiManager.h"
#include "common/library/CPKLibData.h"
#include "common/library/CPKLibraryManager.h"
#include "common/online/CPKSearchManager.h"
#include "common/panes/player/CPKPlayerTransportPane.h"
#include "common/player/CPKAudioPlayerManager.h"
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKImageManager.h"
#include "marlow_juce/common/CMBXResource.h"
#include "marlow_juce/common/CPKGuidManager.h"

#include <benchmark/benchmark.h>


#include <cstdlib>
#include <vector>

static void BM_CPKPlayerTransportPane_GuiTick (benchmark::State& state)
{
    char folderTemplate[] = "/tmp/plektra_bench_XXXXXX";
    const juce::File home (mkdtemp (folderTemplate));
    setenv ("PLEKTRA_HOME", home.getFullPathName().toRawUTF8(), 1);
    const auto song = home.getChildFile ("song.wav");
    juce::ChildProcess sox;
    if (! sox.start (juce::StringArray { "sox", "-n", "-r", "44100", "-c", "2", "-b", "16", song.getFullPathName(), "synth", "120",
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

            CPKPlayerTransportPane pane;
            pane.addToDesktop (0);
            pane.setVisible (true);
            std::vector<float> left (882), right (882);
            float* out[] = { left.data(), right.data() };
            for (int i = 0; i < 10; ++i)
                manager->tick();
            for (auto _ : state)
            {
                state.PauseTiming();
                // 20 ms of music, so the position and the labels move as they do while playing.
                player->processAudioBlock (out, 882);
                state.ResumeTiming();
                manager->tick();
            }
            pane.removeFromDesktop();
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
BENCHMARK (BM_CPKPlayerTransportPane_GuiTick)->Unit (benchmark::kMicrosecond)->Iterations (2000);


