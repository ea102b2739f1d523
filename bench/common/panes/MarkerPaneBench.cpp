// The marker line and the marker list on a song with all 22 markers: one layout plus one GUI tick of
// the line, and one refresh of the list's 22 rows, against the 20 ms tick of the message thread.
// Needs a display (run under Xvfb) and sox for the song.
#include "bench/common/gui/GuiBenchXErrors.h"
#include "common/app/CPKPreferences.h"
#include "common/audio/CPKAudioProcessor.h"
#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKCommandManager.h"
#include "common/gui/CPKGuiManager.h"
#include "common/library/CPKLibData.h"
#include "common/library/CPKLibraryManager.h"
#include "common/online/CPKSearchManager.h"
#include "common/panes/marker/CPKPlayerDisplayMarkerLinePane.h"
#include "common/panes/marker/CPKSeqView.h"
#include "common/player/CPKAudioPlayerManager.h"
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKImageManager.h"
#include "marlow_juce/common/CMBXResource.h"
#include "marlow_juce/common/CPKGuidManager.h"

#include <benchmark/benchmark.h>


#include <cstdlib>
#include <vector>

static void BM_MarkerPanes_22Markers (benchmark::State& state)
{
    char folderTemplate[] = "/tmp/plektra_bench_XXXXXX";
    const juce::File home (mkdtemp (folderTemplate));
    setenv ("PLEKTRA_HOME", home.getFullPathName().toRawUTF8(), 1);
    const auto song = home.getChildFile ("song.wav");
    juce::ChildProcess sox;
    if (! sox.start (juce::StringArray { "sox", "-n", "-r", "44100", "-c", "2", "-b", "16", song.getFullPathName(), "synth", "200",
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

            // Real programs, so that every marker's names are looked up in the library as in use.
            juce::XmlElement fx ("Item"), sieve ("Item");
            fx.setAttribute ("ID", juce::Uuid().toString());
            sieve.setAttribute ("ID", juce::Uuid().toString());
            fx.setAttribute ("Type", "Effect");
            fx.setAttribute ("Name", "Crunch");
            sieve.setAttribute ("Type", "Sieve");
            sieve.setAttribute ("Name", "Vocal Cut");
            auto* fxItem = library->addItemFromXml (&fx, library->findMasterLibrary ("Effect"), {});
            auto* sieveItem = library->addItemFromXml (&sieve, library->findMasterLibrary ("Sieve"), {});
            const auto fxId = fxItem != nullptr ? fxItem->id : juce::Uuid::null();
            const auto sieveId = sieveItem != nullptr ? sieveItem->id : juce::Uuid::null();
            for (int i = 1; i <= 20; ++i)
                player->addMarker (i * 9.5, fxId, i % 2 == 0 ? sieveId : juce::Uuid::null(), i % 3, 0, false, true);
            std::vector<float> left (882), right (882);
            float* out[] = { left.data(), right.data() };

            player->setLoopEnabled (true);
            if (player->getMarkerCount (false) != 22)
                state.SkipWithError ("the song does not hold 22 markers");
            auto run = [&] (auto& subject, auto&& step) {
                subject.addToDesktop (0);
                subject.setVisible (true);
                for (int i = 0; i < 10; ++i)
                    manager->tick();
                for (auto _ : state)
                {
                    state.PauseTiming();
                    player->processAudioBlock (out, 882);
                    state.ResumeTiming();
                    step();
                }
                subject.removeFromDesktop();
            };
            if (state.range (0) == 0)
            {
                CPKPlayerDisplayMarkerLinePane line;
                run (line, [&] {
                    line.layoutMarkers();
                    manager->tick();
                });
            }
            else
            {
                CPKSeqView view;
                view.setSize (655, 420);
                run (view, [&] { view.getTable().updateContent(); });
            }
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
BENCHMARK (BM_MarkerPanes_22Markers)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond)->Iterations (2000);


