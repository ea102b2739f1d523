// Ripping one 3-minute track of a BIN/CUE image into a WAV file: our rip job (cdio-paranoia reads,
// the recorder's writer thread) beside cd-paranoia writing the same track. The counter
// "xRealTime" is the track's length over the time one rip takes. The track list, the rip job and
// the recorder run as the CD window runs them; pauses meant for the window's display are off.
#include "common/import/CPKCDRipJob.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace
{
namespace fs = std::filesystem;
constexpr int trackSectors = 180 * 75;

int run (std::vector<std::string> argv)
{
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back (a.data());
    args.push_back (nullptr);
    pid_t pid = 0;
    if (posix_spawnp (&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid (pid, &status, 0);
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}

const fs::path& image()
{
    static const fs::path cue = [] {
        const auto dir = fs::temp_directory_path() / ("plektra-rip-bench-" + std::to_string (getpid()));
        fs::create_directories (dir);
        setenv ("PLEKTRA_HOME", (dir / "home").c_str(), 1);
        run ({ "sox", "-r", "44100", "-c", "2", "-n", "-b", "16", "-e", "signed", "-L", "-t", "raw", (dir / "disc.bin").string(), "synth",
               std::to_string (trackSectors * 588) + "s", "pinknoise", "vol", "0.5" });
        std::FILE* f = std::fopen ((dir / "disc.cue").c_str(), "w");
        std::fputs ("FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n", f);
        std::fclose (f);
        plektra::cd::CdDrive::registerImageDrive ("B: bench image", (dir / "disc.cue").string());
        return dir / "disc.cue";
    }();
    return cue;
}

void setRealTime (benchmark::State& state)
{
    state.counters["xRealTime"] = benchmark::Counter (trackSectors / 75.0 * static_cast<double> (state.iterations()), benchmark::Counter::kIsRate);
}

void BM_CPKCDRipJob_RipImageTrack (benchmark::State& state)
{
    image();
    for (auto _ : state)
    {
        CPKCDTrackList list;
        list.setImportState (CPKCDTrackList::ImportState::DiscReady);
        list.refreshTrackList();
        CPKCDRipJob job (list);
        job.pauseAfterTrackMs = 0;
        job.pauseAfterProgressMs = 0;
        job.waitForRoomMs = static_cast<int> (state.range (0));
        job.prepareRipping();
        job.run ({});
        if (job.getResults().empty() || ! job.getResults().front().isSound())
            state.SkipWithError ("the rip failed");
        state.PauseTiming();
        fs::remove_all (job.getFolderPath().toStdString());
        state.ResumeTiming();
    }
    setRealTime (state);
}

void BM_CdParanoia_RipImageTrack (benchmark::State& state)
{
    const auto cue = image();
    const auto out = cue.parent_path() / "paranoia.wav";
    for (auto _ : state)
        if (run ({ "cd-paranoia", "-q", "-d", cue.string(), "-w", "1", out.string() }) != 0)
            state.SkipWithError ("cd-paranoia failed");
    setRealTime (state);
}
} // namespace

// The rip waits 100 ms whenever the recorder's ring (65536 frames) is full; 10 ms shows what that
// wait costs.
BENCHMARK (BM_CPKCDRipJob_RipImageTrack)->ArgName ("waitForRoomMs")->Arg (100)->Arg (10)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_CdParanoia_RipImageTrack)->Unit (benchmark::kMillisecond)->UseRealTime();
