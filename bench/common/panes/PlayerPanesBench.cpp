// One GUI tick of the transport strip's pane tree while a song plays: what the 20 ms tick costs the
// message thread. Needs a display (run under Xvfb) and sox for the song.
#include "bench/common/panes/PlayerSongBench.h"
#include "common/panes/player/CPKPlayerTransportPane.h"

#include <vector>

static void BM_CPKPlayerTransportPane_GuiTick (benchmark::State& state)
{
    panebench::withPlayingSong (state, 120, [&] (CPKGuiManager* manager, CPKLibraryManager*, CPKAudioPlayerManager* player) {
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
    });
}
BENCHMARK (BM_CPKPlayerTransportPane_GuiTick)->Unit (benchmark::kMicrosecond)->Iterations (2000);
