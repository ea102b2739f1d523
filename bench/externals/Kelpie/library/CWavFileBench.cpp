// WAV and AIFF, 16-bit stereo: our readers and writers beside libsndfile doing the same job on the
// same file in the same run (planar floats on our side, interleaved on libsndfile's), in frames per
// second.
#include "externals/Kelpie/library/CAiffFileRead.h"
#include "externals/Kelpie/library/CAiffFileWrite.h"
#include "externals/Kelpie/library/CWavFileRead.h"
#include "externals/Kelpie/library/CWavFileWrite.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Ten seconds at 44.1 kHz. The writers send whole blocks until at least this many frames are out,
// so a file can be slightly longer: blocks of 256 give 1723 * 256 = 441088 frames.
constexpr uint32_t fileFrames = 44100 * 10;

// The directory is made once, on the first call, and every later call reuses it. mkdtemp replaces
// the X characters in the string it is given, so the template must be a writable string. If it
// fails, the files go to the current directory.
std::filesystem::path scratchFile (const char* name)
{
    static const std::filesystem::path dir = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "kelpie-bench-XXXXXX").string();
        const char* made = mkdtemp (tmpl.data());
        return std::filesystem::path (made != nullptr ? made : ".");
    }();
    return dir / name;
}

// A guitar-like level that changes with time rather than a constant, so that no zero run helps.
std::vector<float> channelBlock (uint32_t block, float sign)
{
    std::vector<float> v (block);
    // The product may wrap at 32 bits without harm, because 65536 divides 2^32. For i = 1 the
    // fraction is 40503 / 65536 = 0.618, which gives about 0.071 with sign 1 and -0.671 with sign
    // -1; the -0.3 offset is not multiplied by the sign.
    for (uint32_t i = 0; i < block; ++i)
        v[i] = sign * 0.6f * static_cast<float> ((i * 40503u) % 65536u) / 65536.0f - 0.3f;
    return v;
}

// Sets no rate, depth or channel count, so the file takes the writer's defaults, and these must be
// stereo to match the two pointers passed. Creating, filling and closing all happen here, so an
// encode iteration times the whole life of a file.
template <typename Writer>
void writeOurs (const std::filesystem::path& path, uint32_t frames, uint32_t block)
{
    Writer w;
    w.getMetaData().clear();
    w.create (path.wstring().c_str());
    auto l = channelBlock (block, 1.0f), r = channelBlock (block, -1.0f);
    float* ptrs[2] = { l.data(), r.data() };
    for (uint32_t done = 0; done < frames; done += block)
        w.writeFloat (ptrs, block);
    w.close();
}

// Also makes the input for both decode benchmarks, so our reader and libsndfile decode files
// written by the same encoder. The format argument is only the container; the 16-bit sample type
// is added here.
void writePeer (const std::filesystem::path& path, int format, uint32_t frames, uint32_t block)
{
    SF_INFO info {};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = format | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open (path.c_str(), SFM_WRITE, &info);
    auto l = channelBlock (block, 1.0f), r = channelBlock (block, -1.0f);
    // Interleaving is done once per file and the same buffer is written repeatedly.
    // sf_writef_float counts frames, not samples, so it gets block although the buffer holds 2 *
    // block floats.
    std::vector<float> interleaved (2 * block);
    for (uint32_t i = 0; i < block; ++i)
    {
        interleaved[2 * i] = l[i];
        interleaved[2 * i + 1] = r[i];
    }
    for (uint32_t done = 0; done < frames; done += block)
        sf_writef_float (f, interleaved.data(), block);
    sf_close (f);
}

template <typename Writer>
void encodeOurs (benchmark::State& state, const char* name)
{
    const auto block = static_cast<uint32_t> (state.range (0));
    const auto path = scratchFile (name);
    for (auto _ : state)
        writeOurs<Writer> (path, fileFrames, block);
    // One item is one stereo frame, so the reported items per second are frames per second.
    state.SetItemsProcessed (state.iterations() * fileFrames);
    std::filesystem::remove (path);
}

void encodePeer (benchmark::State& state, const char* name, int format)
{
    const auto block = static_cast<uint32_t> (state.range (0));
    const auto path = scratchFile (name);
    for (auto _ : state)
        writePeer (path, format, fileFrames, block);
    state.SetItemsProcessed (state.iterations() * fileFrames);
    std::filesystem::remove (path);
}

// The file is always written in blocks of 4096, whatever block size is being measured, so each
// setting decodes the same 108 * 4096 = 442368 frames. Writing and opening it happen before the
// timed loop.
template <typename Reader>
void decodeOurs (benchmark::State& state, const char* name, int format)
{
    const auto block = static_cast<uint32_t> (state.range (0));
    const auto path = scratchFile (name);
    writePeer (path, format, fileFrames, 4096);
    Reader reader;
    // Zero means success here. The error has to be reported before the timing loop starts, and the
    // early return keeps that loop from running.
    if (reader.open (path.wstring().c_str()) != 0)
    {
        state.SkipWithError ("cannot open the file");
        return;
    }
    std::vector<float> l (block), r (block);
    float* ptrs[2] = { l.data(), r.data() };
    int64_t frames = 0;
    for (auto _ : state)
    {
        reader.setPositionFrames (0);
        // Starting n at block forces the first read, and a short read ends the pass. With 442368
        // frames and blocks of 4096 there are 108 full reads, then one that returns 0.
        for (uint32_t n = block; n == block;)
        {
            n = reader.readFloat (ptrs, block, 0);
            frames += n;
        }
        benchmark::DoNotOptimize (l.data());
    }
    // Uses the frames the reader really returned, summed over all iterations, because the file is
    // longer than fileFrames.
    state.SetItemsProcessed (frames);
    reader.close();
    std::filesystem::remove (path);
}

// Mirrors decodeOurs step by step, with one interleaved buffer instead of two planar ones; keep
// the two loops alike or the comparison loses its meaning.
void decodePeer (benchmark::State& state, const char* name, int format)
{
    const auto block = static_cast<uint32_t> (state.range (0));
    const auto path = scratchFile (name);
    writePeer (path, format, fileFrames, 4096);
    SF_INFO info {};
    SNDFILE* f = sf_open (path.c_str(), SFM_READ, &info);
    std::vector<float> interleaved (2 * block);
    int64_t frames = 0;
    for (auto _ : state)
    {
        sf_seek (f, 0, SEEK_SET);
        for (sf_count_t n = block; n == block;)
        {
            n = sf_readf_float (f, interleaved.data(), block);
            frames += n;
        }
        benchmark::DoNotOptimize (interleaved.data());
    }
    state.SetItemsProcessed (frames);
    sf_close (f);
    std::filesystem::remove (path);
}
} // namespace

static void BM_CWavFileWrite_Encode (benchmark::State& s) { encodeOurs<CWavFileWrite> (s, "encode.wav"); }
static void BM_Libsndfile_EncodeWav (benchmark::State& s) { encodePeer (s, "peer-encode.wav", SF_FORMAT_WAV); }
static void BM_CWavFileRead_Decode (benchmark::State& s) { decodeOurs<CWavFileRead> (s, "decode.wav", SF_FORMAT_WAV); }
static void BM_Libsndfile_DecodeWav (benchmark::State& s) { decodePeer (s, "peer-decode.wav", SF_FORMAT_WAV); }
static void BM_CAiffFileWrite_Encode (benchmark::State& s) { encodeOurs<CAiffFileWrite> (s, "encode.aiff"); }
static void BM_Libsndfile_EncodeAiff (benchmark::State& s) { encodePeer (s, "peer-encode.aiff", SF_FORMAT_AIFF); }
static void BM_CAiffFileRead_Decode (benchmark::State& s) { decodeOurs<CAiffFileRead> (s, "decode.aiff", SF_FORMAT_AIFF); }
static void BM_Libsndfile_DecodeAiff (benchmark::State& s) { decodePeer (s, "peer-decode.aiff", SF_FORMAT_AIFF); }

// The argument is the block size in frames that the functions read through state.range (0). The
// time shown is for a whole file, so 256 against 4096 shows the cost of smaller calls.
BENCHMARK (BM_CWavFileWrite_Encode)->ArgName ("frames")->Arg (256)->Arg (4096)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Libsndfile_EncodeWav)->ArgName ("frames")->Arg (256)->Arg (4096)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_CWavFileRead_Decode)->ArgName ("frames")->Arg (256)->Arg (4096)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Libsndfile_DecodeWav)->ArgName ("frames")->Arg (256)->Arg (4096)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_CAiffFileWrite_Encode)->ArgName ("frames")->Arg (256)->Arg (4096)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Libsndfile_EncodeAiff)->ArgName ("frames")->Arg (256)->Arg (4096)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_CAiffFileRead_Decode)->ArgName ("frames")->Arg (256)->Arg (4096)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Libsndfile_DecodeAiff)->ArgName ("frames")->Arg (256)->Arg (4096)->Unit (benchmark::kMillisecond);
