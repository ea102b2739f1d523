// The marker line and the marker list on a song with all 22 markers: one layout plus one GUI tick of
// the line, and one refresh of the list's 22 rows, against the 20 ms tick of the message thread.
// Needs a display (run under Xvfb) and sox for the song.
#include "bench/common/panes/PlayerSongBench.h"
#include "common/panes/marker/CPKPlayerDisplayMarkerLinePane.h"
#include "common/panes/marker/CPKSeqView.h"

#include <vector>

static void BM_MarkerPanes_22Markers (benchmark::State& state)
{
    panebench::withPlayingSong (state, 200, [&] (CPKGuiManager* manager, CPKLibraryManager* library, CPKAudioPlayerManager* player) {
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
        if (player->getNumMarkers (false) != 22)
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
    });
}
BENCHMARK (BM_MarkerPanes_22Markers)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond)->Iterations (2000);
