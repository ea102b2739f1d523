// Throughput of WAV 16-bit stereo decoding and encoding, in frames per second.
#include "externals/Kelpie/library/CWavFileRead.h"
#include "externals/Kelpie/library/CWavFileWrite.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t fileFrames = 44100 * 10;

std::filesystem::path scratchFile (const char* name)
{
    static const std::filesystem::path dir = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "kelpie-bench-XXXXXX").string();
        const char* made = mkdtemp (tmpl.data());
        return std::filesystem::path (made != nullptr ? made : ".");
    }();
    return dir / name;
}

void writeFile (const std::filesystem::path& path, uint32_t frames, uint32_t block)
{
    CWavFileWrite w;
    w.getMetaData().clear();
    w.create (path.wstring().c_str());
    std::vector<int32_t> l (block), r (block);
    for (uint32_t i = 0; i < block; ++i)
    {
        l[i] = static_cast<int32_t> (i * 40503u) & ~0xFFFF;
        r[i] = -l[i];
    }
    int32_t* ptrs[2] = {l.data(), r.data()};
    for (uint32_t done = 0; done < frames; done += block)
        w.writeInt (ptrs, block);
    w.close();
}
} // namespace

static void BM_CWavFileWrite_Encode (benchmark::State& state)
{
    const auto block = static_cast<uint32_t> (state.range (0));
    const auto path = scratchFile ("encode.wav");
    for (auto _ : state)
        writeFile (path, fileFrames, block);
    state.SetItemsProcessed (state.iterations() * fileFrames);
    std::filesystem::remove (path);
}
BENCHMARK (BM_CWavFileWrite_Encode)->ArgName ("frames")->Arg (256)->Arg (4096)->Unit (benchmark::kMillisecond);

static void BM_CWavFileRead_Decode (benchmark::State& state)
{
    const auto block = static_cast<uint32_t> (state.range (0));
    const auto path = scratchFile ("decode.wav");
    writeFile (path, fileFrames, 4096);
    CWavFileRead reader;
    if (reader.open (path.wstring().c_str()) != 0)
    {
        state.SkipWithError ("cannot open the file");
        return;
    }
    std::vector<float> l (block), r (block);
    float* ptrs[2] = {l.data(), r.data()};
    int64_t frames = 0;
    for (auto _ : state)
    {
        reader.setPositionFrames (0);
        for (uint32_t n = block; n == block;)
        {
            n = reader.readFloat (ptrs, block, 0);
            frames += n;
        }
        benchmark::DoNotOptimize (l.data());
    }
    state.SetItemsProcessed (frames);
    reader.close();
    std::filesystem::remove (path);
}
BENCHMARK (BM_CWavFileRead_Decode)->ArgName ("frames")->Arg (256)->Arg (4096)->Unit (benchmark::kMillisecond);
