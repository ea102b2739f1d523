// readDsd of the DSF and DSDIFF readers over 10 s of DSD64 stereo, in 4096-byte requests per channel.
// Items are 1-bit frames, so items per second over 2822400 is the number of real-time streams one core
// keeps up with; its inverse is the share of one core a DSD64 stereo song takes.
#include "externals/Kelpie/library/CDsdiffFileRead.h"
#include "externals/Kelpie/library/CDsdiffFileWrite.h"
#include "externals/Kelpie/library/CDsfFileRead.h"
#include "externals/Kelpie/library/CDsfFileWrite.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr uint32_t rate = 2822400;
constexpr uint32_t seconds = 10;
constexpr uint32_t request = 4096; // bytes per channel

template <typename Writer>
std::wstring writeSong (const char* extension)
{
    const auto path = std::filesystem::temp_directory_path()
                      / ("plektra-dsdbench-" + std::to_string (getpid()) + extension);
    Writer w;
    w.create (path.wstring().c_str());
    w.setNumChannels (2);
    std::vector<uint8_t> l (rate / 8, 0x69), r (rate / 8, 0x96);
    uint8_t* p[] = {l.data(), r.data()};
    for (uint32_t s = 0; s < seconds; ++s)
        w.writeDsd (p, rate);
    w.close();
    return path.wstring();
}

template <typename Reader, typename Writer>
void readSong (benchmark::State& state, const char* extension)
{
    static const std::wstring path = writeSong<Writer> (extension);
    Reader reader;
    reader.open (path.c_str());
    std::vector<uint8_t> l (request), r (request);
    uint8_t* p[] = {l.data(), r.data()};
    int64_t frames = 0;
    for (auto _ : state)
    {
        reader.setPositionFrames (0);
        for (uint32_t got = 1; got != 0;)
        {
            got = reader.readDsd (p, request * 8, 0);
            frames += got;
        }
    }
    state.SetItemsProcessed (frames);
}

void BM_CDsfFileRead_ReadDsd (benchmark::State& state)
{
    readSong<CDsfFileRead, CDsfFileWrite> (state, ".dsf");
}

void BM_CDsdiffFileRead_ReadDsd (benchmark::State& state)
{
    readSong<CDsdiffFileRead, CDsdiffFileWrite> (state, ".dff");
}
} // namespace

BENCHMARK (BM_CDsfFileRead_ReadDsd)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_CDsdiffFileRead_ReadDsd)->Unit (benchmark::kMillisecond);
