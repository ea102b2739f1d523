// An 8-track song of two 10-second sections (16-bit mono WAV track files at 44.1 kHz) read in
// 256-frame blocks by the song reader, beside libsndfile reading the same sixteen files in lockstep;
// and the same eight channels recorded by the song writer in 2 MB parts beside one bare 8-channel WAV
// writer.
#include "externals/Kelpie/library/CWavFileWrite.h"
#include "externals/Kelpie/library/multitrack/CChannelGroupWrite.h"
#include "externals/Kelpie/library/multitrack/CPlaylist.h"
#include "externals/Kelpie/library/multitrack/CSongRead.h"
#include "externals/Kelpie/library/multitrack/CSongWrite.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int tracks = 8;
constexpr int sections = 2;
// Ten seconds at 44.1 kHz. It is not a multiple of block: 1722 blocks cover 440832 frames and
// leave 168.
constexpr int64_t sectionFrames = 441000;
constexpr uint32_t block = 256;

// One generator runs through the channels in turn, so they differ from each other, while the fixed
// seed repeats the same data in every run.
std::vector<std::vector<float>> noise (int channels, int64_t frames)
{
    std::mt19937 gen (7);
    std::uniform_real_distribution<float> d (-0.5f, 0.5f);
    std::vector<std::vector<float>> v (static_cast<size_t> (channels), std::vector<float> (static_cast<size_t> (frames)));
    for (auto& c : v)
        for (auto& x : c)
            x = d (gen);
    return v;
}

// Writes the sixteen track files, then describes them twice: as a playlist for the song reader and
// as a flat list of names for libsndfile. Both must keep the same section and track order for the
// two read benchmarks to do equal work.
struct Song
{
    std::filesystem::path dir;
    CPlaylistSong playlist;
    std::vector<std::string> files; // section by section, track by track

    Song()
    {
        // The process id keeps two runs at the same time from sharing a directory, which matters
        // because the destructor deletes it with everything inside.
        dir = std::filesystem::temp_directory_path() / ("plektra-bench-song-" + std::to_string (getpid()));
        std::filesystem::create_directories (dir);
        const auto data = noise (tracks, sectionFrames);
        for (int s = 0; s < sections; ++s)
        {
            const std::wstring base = (dir / ("section" + std::to_string (s))).wstring();
            CChannelGroupWrite g ("WAVE", 44100, 16);
            g.open (base, L".wav", tracks, 1);
            std::vector<float> scratch (static_cast<size_t> (sectionFrames));
            // writeFloat takes pointers to non-const floats while data is const, so each section
            // is written from its own copy; both sections hold the same audio.
            std::vector<std::vector<float>> copy = data;
            std::vector<float*> ptr;
            for (auto& c : copy)
                ptr.push_back (c.data());
            g.writeFloat (ptr.data(), static_cast<uint32_t> (sectionFrames));
            g.close();
            CPlaylistSection* section = playlist.addSection();
            for (int t = 1; t <= tracks; ++t)
            {
                // Rebuilds the names under which the group writer stored its files, such as
                // section0.trk1.wav, with tracks counted from 1. The two must agree, or neither
                // reader finds its input.
                const std::wstring name = base + L".trk" + std::to_wstring (t) + L".wav";
                section->addTrack()->addFile()->set (name.c_str(), 0, -1);
                files.emplace_back (name.begin(), name.end());
            }
        }
    }
    ~Song() { std::filesystem::remove_all (dir); }
};

// Built by the first benchmark that asks for it and shared by the others. Each of them calls this
// before its timed loop, so writing the files is never measured.
Song& song()
{
    static Song s;
    return s;
}

void setRealtime (benchmark::State& state, double seconds)
{
    state.counters["xRealtime"] = benchmark::Counter (seconds, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_CSongRead_8Tracks (benchmark::State& state)
{
    CSongRead r;
    r.setOutputChannels (tracks);
    r.open (&song().playlist, false);
    std::vector<std::vector<float>> out (tracks, std::vector<float> (block));
    std::vector<float*> ptr;
    for (auto& c : out)
        ptr.push_back (c.data());
    for (auto _ : state)
    {
        r.setPositionFrames (0);
        // A short read is taken as the end of the song, so the reader has to fill blocks across
        // the section join. Section one ends 168 frames into a block, and the other 88 must come
        // from section two.
        while (r.readFloat (ptr.data(), block, 0) == block)
            benchmark::ClobberMemory();
    }
    // Both sections count: 2 * 441000 / 44100 = 20 seconds of audio per iteration.
    setRealtime (state, sections * sectionFrames / 44100.0);
}

void BM_Libsndfile_8Tracks (benchmark::State& state)
{
    std::vector<SNDFILE*> files;
    for (const auto& f : song().files)
    {
        SF_INFO info {};
        files.push_back (sf_open (f.c_str(), SFM_READ, &info));
    }
    std::vector<std::vector<float>> out (tracks, std::vector<float> (block));
    for (auto _ : state)
    {
        for (int s = 0; s < sections; ++s)
        {
            // The list is ordered by section, so file s * tracks + t belongs to track t; section
            // 1, track 3 is entry 11.
            for (int t = 0; t < tracks; ++t)
                sf_seek (files[static_cast<size_t> (s * tracks + t)], 0, SEEK_SET);
            bool more = true;
            // The read stands before "&& more" on purpose: in the other order, the first short
            // track would stop the remaining tracks from being read in that pass, and they would
            // fall out of step.
            while (more)
                for (int t = 0; t < tracks; ++t)
                    more = sf_readf_float (files[static_cast<size_t> (s * tracks + t)], out[static_cast<size_t> (t)].data(), block) == block && more;
            benchmark::ClobberMemory();
        }
    }
    for (auto* f : files)
        sf_close (f);
    setRealtime (state, sections * sectionFrames / 44100.0);
}

// Shared by both write benchmarks, so the copying into block-sized buffers costs each of them the
// same. Whole blocks only: 1722 of them, 440832 frames per channel, with the last 168 frames left
// out.
template <typename Writer>
void writeBlocks (Writer& w, std::vector<std::vector<float>>& data)
{
    std::vector<std::vector<float>> scratch (tracks, std::vector<float> (block));
    std::vector<float*> ptr;
    for (auto& c : scratch)
        ptr.push_back (c.data());
    for (int64_t pos = 0; pos + block <= sectionFrames; pos += block)
    {
        for (int c = 0; c < tracks; ++c)
            std::copy_n (data[static_cast<size_t> (c)].begin() + pos, block, scratch[static_cast<size_t> (c)].begin());
        w.writeFloat (ptr.data(), block);
    }
}

void BM_CSongWrite_Parts (benchmark::State& state)
{
    auto data = noise (tracks, sectionFrames);
    const auto dir = song().dir;
    for (auto _ : state)
    {
        CSongWrite w ("WAVE", 44100, 16, tracks, tracks);
        // Taken as bytes, the limit is 3145728. Eight 16-bit channels need 16 bytes a frame, so
        // the 440832 frames come to 7053312 bytes and cross the limit more than once per
        // iteration.
        w.setMaxPartSize (3 * 1048576);
        w.open ((dir / "written").wstring(), L".wav");
        writeBlocks (w, data);
        w.discard();
    }
    setRealtime (state, sectionFrames / 44100.0);
}

// The baseline for the song writer: same samples, same block size and the same ending with
// discard, but a single file with no splitting.
void BM_CWavFileWrite_Bare (benchmark::State& state)
{
    auto data = noise (tracks, sectionFrames);
    const auto path = (song().dir / "bare.wav").wstring();
    for (auto _ : state)
    {
        CWavFileWrite w;
        w.setSampleRate (44100);
        w.setBitsPerSample (16);
        w.setNumChannels (tracks);
        w.create (path.c_str());
        writeBlocks (w, data);
        w.discard();
    }
    setRealtime (state, sectionFrames / 44100.0);
}
} // namespace

BENCHMARK (BM_CSongRead_8Tracks)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Libsndfile_8Tracks)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_CSongWrite_Parts)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_CWavFileWrite_Bare)->Unit (benchmark::kMillisecond);
