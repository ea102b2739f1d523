// Songs whose file is real at its start and something else after it: a download that reserved its
// whole size (zeros), junk appended, the file's own header written again and again, a file cut inside
// a frame. Each is opened through the player's own open path and read to its end in a child process
// of its own, so that a reader which crashes, runs away or fills the memory fails its own case and is
// measured alone: what plays must be the real audio, its stated length that of the audio found, the
// read must end, and neither time nor resident memory may grow with what follows the audio.

#include "common/player/CPKAudioPlayerFactory.h"
#include "externals/Kelpie/library/AudioFileFactory.h"
#include "externals/Kelpie/library/CAudioFileWriteBase.h"
#include "externals/Kelpie/library/CAudioPlayerInput.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <poll.h>
#include <random>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;

constexpr double seconds = 2.0;           // every song holds 2 s of a 440 Hz tone at half scale
constexpr double frameTolerance = 0.11;   // a cut file's stated length: one frame of any codec here (FLAC's 4,096 samples is 0.093 s)
constexpr double caseTimeBound = 5.0;     // seconds for an open and a read to the end on a busy machine (under 1 s idle)
constexpr int64_t memoryBound = 64 << 20; // growth of the peak resident set of one case
constexpr int stderrLineBound = 200;

struct Format
{
    const char* name;
    const char* file;
    std::vector<std::string> encode; // ffmpeg arguments after the input; empty: written by the audio library
    // What a cut may take with it: the frame or page it falls in (FFmpeg's Ogg pages of these songs
    // hold about a second).
    double cutLoss = 0.5;
    // Frames beyond the decoder's own that the read may give: an MP3 followed by more bytes than its
    // audio plays the encoder's padding in its last frame (up to one frame of 1,152), which FFmpeg
    // trims from the file alone.
    int64_t endPadding = 0;
};

const std::vector<Format> formats = {
    { "FLAC", "song.flac", { "-c:a", "flac" } },
    { "MP3", "song.mp3", { "-c:a", "libmp3lame", "-b:a", "128k" }, 0.5, 1152 },
    { "M4A", "song.m4a", { "-c:a", "aac", "-b:a", "128k", "-movflags", "+faststart" } },
    { "Ogg", "song.ogg", { "-c:a", "libvorbis", "-q:a", "4" }, 1.05 },
    { "Opus", "song.opus", { "-c:a", "libopus", "-b:a", "96k" }, 1.05 },
    { "WMA", "song.wma", { "-c:a", "wmav2", "-b:a", "128k" } },
    { "WAV", "song.wav", { "-c:a", "pcm_s16le" } },
    { "AIFF", "song.aiff", { "-c:a", "pcm_s16be" } },
    { "DSF", "song.dsf", {} },
    { "DSDIFF", "song.dff", {} },
};

enum class Tail
{
    zeros300M,
    zeros1G,
    zeros8G,
    random50M,
    headerRepeated16M,
    cutInFrame
};

struct TailRow
{
    Tail tail;
    const char* name;
};

const std::vector<TailRow> tails = {
    { Tail::zeros300M, "zeros 300 MB" }, { Tail::zeros1G, "zeros 1 GB" }, { Tail::zeros8G, "zeros 8 GB" },
    { Tail::random50M, "random 50 MB" }, { Tail::headerRepeated16M, "header x 16 MB" }, { Tail::cutInFrame, "cut in frame" },
};

// A stereo DSD take of the tone at 2,822,400 Hz, first-order sigma-delta, through the library's writer.
bool writeDsd (const fs::path& path, const char* type)
{
    std::unique_ptr<CAudioFileWriteBase> writer (createAudioFileWriter (path.wstring().c_str(), type));
    if (writer == nullptr)
        return false;
    constexpr int rate = 2822400;
    writer->setSampleRate (rate);
    writer->setNumChannels (2);
    const int64_t total = static_cast<int64_t> (seconds * rate);
    constexpr int blockBits = 8 * 4096;
    std::vector<uint8_t> left (blockBits / 8), right (blockBits / 8);
    double acc = 0;
    for (int64_t at = 0; at < total; at += blockBits)
    {
        std::fill (left.begin(), left.end(), 0);
        for (int i = 0; i < blockBits; ++i)
        {
            const double x = 0.5 * std::sin (2.0 * M_PI * 440.0 * double (at + i) / rate);
            const bool one = acc >= 0;
            acc += x - (one ? 1.0 : -1.0);
            if (one)
                left[static_cast<size_t> (i / 8)] |= static_cast<uint8_t> (0x80 >> (i % 8));
        }
        right = left;
        uint8_t* channels[2] = { left.data(), right.data() };
        writer->writeDsd (channels, blockBits);
    }
    return writer->close() == 0;
}

// Where the audio of a file begins: what comes before it is the file's header.
int64_t audioStart (const fs::path& path, const Format& format)
{
    if (std::strcmp (format.name, "DSF") == 0)
        return 92;
    if (std::strcmp (format.name, "DSDIFF") == 0)
        return 130;
    std::string out;
    plektra::test::runProgram ({ "ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries", "packet=pos",
                                 "-read_intervals", "%+#1", "-of", "csv=p=0", path.string() },
                               &out);
    return std::atoll (out.c_str());
}

// The frames FFmpeg decodes from the file, counted at `rate` (a DSD file's at its bit rate, which
// FFmpeg decodes at an eighth of it): the oracle of a song's length, to the frame.
int64_t oracleFrames (const fs::path& path, double rate)
{
    std::string probed, raw;
    plektra::test::runProgram ({ "ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries", "stream=sample_rate", "-of",
                                 "csv=p=0", path.string() },
                               &probed);
    const double decodedRate = std::atof (probed.c_str());
    if (plektra::test::runProgram ({ "ffmpeg", "-nostdin", "-v", "error", "-i", path.string(), "-ac", "1", "-f", "f32le", "-" }, &raw) != 0
        || decodedRate <= 0)
        return -1;
    return static_cast<int64_t> (std::llround (double (raw.size() / 4) * rate / decodedRate));
}

bool appendBytes (const fs::path& path, const std::vector<uint8_t>& bytes, int64_t total)
{
    std::ofstream out (path, std::ios::binary | std::ios::app);
    for (int64_t written = 0; written < total && out;)
    {
        const int64_t n = std::min<int64_t> (static_cast<int64_t> (bytes.size()), total - written);
        out.write (reinterpret_cast<const char*> (bytes.data()), n);
        written += n;
    }
    return static_cast<bool> (out);
}

bool makeTail (const fs::path& original, const fs::path& path, const Format& format, Tail tail)
{
    std::error_code ec;
    fs::copy_file (original, path, fs::copy_options::overwrite_existing, ec);
    if (ec)
        return false;
    const int64_t size = static_cast<int64_t> (fs::file_size (path));
    switch (tail)
    {
        case Tail::zeros300M:
        case Tail::zeros1G:
        case Tail::zeros8G:
        {
            // Sparse, as a download that reserved its size leaves it: small on disk.
            const int64_t total = tail == Tail::zeros300M ? 300LL << 20 : tail == Tail::zeros1G ? 1LL << 30 : 8LL << 30;
            return ::truncate (path.c_str(), total) == 0;
        }
        case Tail::random50M:
        {
            std::vector<uint8_t> bytes (1 << 20);
            std::mt19937 random (1234);
            for (auto& b : bytes)
                b = static_cast<uint8_t> (random());
            for (int i = 0; i < 50; ++i)
            {
                std::shuffle (bytes.begin(), bytes.end(), random);
                if (! appendBytes (path, bytes, static_cast<int64_t> (bytes.size())))
                    return false;
            }
            return true;
        }
        case Tail::headerRepeated16M:
        {
            const int64_t start = audioStart (original, format);
            if (start <= 0 || start >= size)
                return false;
            std::vector<uint8_t> header (static_cast<size_t> (start));
            std::ifstream in (original, std::ios::binary);
            in.read (reinterpret_cast<char*> (header.data()), start);
            return in && appendBytes (path, header, 16LL << 20);
        }
        case Tail::cutInFrame:
            return ::truncate (path.c_str(), size - 301) == 0;
    }
    return false;
}

struct Outcome
{
    bool opened = false;
    bool ended = false;  // a read returned nothing before 10 minutes of frames came
    double rate = 0;
    double statedSeconds = 0;
    double playedSeconds = 0;
    int64_t playedFrames = 0;
    int64_t statedFrames = 0;
    double rms = 0;      // of the first 2 s delivered
    double openSeconds = 0;
    double totalSeconds = 0;
    int64_t peakGrowth = 0; // bytes
};

int64_t statusBytes (const char* key)
{
    std::ifstream in ("/proc/self/status");
    std::string line;
    while (std::getline (in, line))
        if (line.rfind (key, 0) == 0)
            return std::atoll (line.c_str() + std::strlen (key)) * 1024;
    return -1;
}

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer the resident set says little of what a reader holds: freed blocks wait in
// its quarantine (up to 256 MB) before their memory serves again, so a read that frees every block it
// takes still grows the resident set with what it reads. There the peak of the heap's live bytes,
// followed through the allocator's hooks, is what is measured.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, size_t), void (*) (const volatile void*));
extern "C" size_t __sanitizer_get_allocated_size (const volatile void*);

std::atomic<int64_t> liveHeap { 0 }, peakHeap { 0 };
bool heapHooked = false; // without the hooks nothing is measured, and the case fails its bound

void heapTaken (const volatile void*, size_t size)
{
    const int64_t now = liveHeap += static_cast<int64_t> (size);
    int64_t peak = peakHeap.load();
    while (now > peak && ! peakHeap.compare_exchange_weak (peak, now))
    {
    }
}

void heapGiven (const volatile void* p)
{
    if (p != nullptr)
        liveHeap -= static_cast<int64_t> (__sanitizer_get_allocated_size (p));
}

int64_t memoryMark()
{
    static const bool hooked = __sanitizer_install_malloc_and_free_hooks (heapTaken, heapGiven) != 0;
    heapHooked = hooked;
    const int64_t now = liveHeap.load();
    peakHeap.store (now);
    return now;
}

int64_t peakGrowthSince (int64_t mark) { return heapHooked ? peakHeap.load() - mark : std::numeric_limits<int64_t>::max(); }
#else
int64_t memoryMark()
{
    {
        // Clears the peak, so the case's own peak is what is read at its end.
        std::ofstream clear ("/proc/self/clear_refs");
        clear << "5";
    }
    return statusBytes ("VmRSS:");
}

int64_t peakGrowthSince (int64_t mark) { return statusBytes ("VmHWM:") - mark; }
#endif

Outcome openAndPlay (const fs::path& path)
{
    Outcome o;
    const int64_t base = memoryMark();
    const auto t0 = std::chrono::steady_clock::now();
    auto since = [&] { return std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count(); };
    std::unique_ptr<CAudioPlayerInput> input = openSongFile (juce::String (path.string()));
    o.openSeconds = since();
    if (input != nullptr)
    {
        o.opened = true;
        o.rate = input->getSampleRate();
        o.statedSeconds = double (input->getLengthFrames()) / o.rate;
        o.statedFrames = input->getLengthFrames();
        const int channels = input->getNumChannels();
        constexpr uint32_t block = 4096;
        std::vector<std::vector<float>> buffers (static_cast<size_t> (channels), std::vector<float> (block));
        std::vector<float*> pointers;
        for (auto& b : buffers)
            pointers.push_back (b.data());
        int64_t played = 0;
        double sum = 0;
        int64_t summed = 0;
        const int64_t cap = static_cast<int64_t> (600 * o.rate);
        while (played < cap)
        {
            const uint32_t n = input->readFloat (pointers.data(), block, 0);
            if (n == 0)
            {
                o.ended = true;
                break;
            }
            for (uint32_t i = 0; i < n && played + i < static_cast<int64_t> (seconds * o.rate); ++i, ++summed)
                sum += double (buffers[0][i]) * buffers[0][i];
            played += n;
        }
        o.playedSeconds = double (played) / o.rate;
        o.playedFrames = played;
        o.rms = summed > 0 ? std::sqrt (sum / double (summed)) : 0;
    }
    input.reset();
    o.totalSeconds = since();
    o.peakGrowth = peakGrowthSince (base);
    return o;
}

// Runs the case in a child of its own; its standard error goes to `errPath`. False when the child
// crashed or did not end within `limit` seconds (then it is ended).
bool runInChild (const fs::path& path, const fs::path& errPath, double limit, Outcome& outcome, std::string& failure)
{
    int pipeFds[2];
    if (::pipe (pipeFds) != 0)
        return false;
    std::fflush (nullptr);
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        ::close (pipeFds[0]);
        const int err = ::open (errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2 (err, 2);
        const Outcome o = openAndPlay (path);
        [[maybe_unused]] auto w = ::write (pipeFds[1], &o, sizeof (o));
        ::_exit (0);
    }
    ::close (pipeFds[1]);
    pollfd p { pipeFds[0], POLLIN, 0 };
    const bool ready = ::poll (&p, 1, static_cast<int> (limit * 1000)) > 0;
    bool got = false;
    if (ready && ::read (pipeFds[0], &outcome, sizeof (outcome)) == static_cast<ssize_t> (sizeof (outcome)))
        got = true;
    ::close (pipeFds[0]);
    if (! got)
        ::kill (pid, SIGKILL);
    int status = 0;
    ::waitpid (pid, &status, 0);
    if (! got)
        failure = ready ? "the reader crashed (signal " + std::to_string (WIFSIGNALED (status) ? WTERMSIG (status) : 0) + ")"
                        : "the open and read did not end within " + std::to_string (int (limit)) + " s";
    return got;
}

int countLines (const fs::path& path)
{
    std::ifstream in (path);
    std::string line;
    int n = 0;
    while (std::getline (in, line))
        ++n;
    return n;
}

TEST (SongTailTest, EveryFormatPlaysItsAudioAndNotWhatFollowsIt)
{
    const fs::path dir = plektra::test::freshDir ("song-tails");
    ASSERT_TRUE (plektra::test::hasProgram ("ffmpeg") && plektra::test::hasProgram ("ffprobe")) << "ffmpeg and ffprobe are the oracle";
    std::string table = "format  tail            opens  plays   stated  peak+MB  time s  frames played  stated\n";
    for (const auto& format : formats)
    {
        const fs::path original = dir / format.file;
        if (format.encode.empty())
            ASSERT_TRUE (writeDsd (original, std::strcmp (format.name, "DSF") == 0 ? "DSF" : "DSDIFF")) << format.name;
        else
        {
            std::vector<std::string> args { "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                            "aevalsrc=0.5*sin(2*PI*440*t)|0.5*sin(2*PI*440*t):s=44100:d=2" };
            args.insert (args.end(), format.encode.begin(), format.encode.end());
            args.push_back (original.string());
            ASSERT_EQ (plektra::test::runProgram (args), 0) << format.name;
        }
        for (const auto& row : tails)
        {
            const fs::path path = dir / (std::string ("tail") + fs::path (format.file).extension().string());
            ASSERT_TRUE (makeTail (original, path, format, row.tail)) << format.name << ", " << row.name;
            Outcome o;
            std::string failure;
            const fs::path errPath = dir / "stderr.txt";
            // A sanitizer's build reads several times slower: the bound stretches with the run's wait scale.
            const double timeBound = plektra::test::scaledWaitMs (caseTimeBound) / 1000.0;
            const bool ran = runInChild (path, errPath, 4 * timeBound, o, failure);
            char line[200];
            std::snprintf (line, sizeof (line), "%-7s %-15s %-6s %6.2f  %7.2f  %7.1f  %6.2f  %13lld  %lld %s\n", format.name, row.name,
                           ran ? (o.opened ? "yes" : "no") : "-", o.playedSeconds, o.statedSeconds,
                           double (o.peakGrowth) / (1 << 20), o.totalSeconds, static_cast<long long> (o.playedFrames),
                           static_cast<long long> (o.statedFrames), ran ? "" : failure.c_str());
            table += line;
            SCOPED_TRACE (std::string (format.name) + ", " + row.name);
            EXPECT_TRUE (ran) << failure;
            fs::remove (path);
            if (! ran)
                continue;
            const bool cut = row.tail == Tail::cutInFrame;
            EXPECT_TRUE (o.opened);
            if (! o.opened)
                continue;
            EXPECT_TRUE (o.ended) << "the read never ends";
            // What plays is the real audio: all of it, or up to the cut, and not silence.
            // The decoder's every frame, its last included, and not one more; up to the cut.
            const int64_t whole = oracleFrames (original, o.rate);
            ASSERT_GT (whole, 0) << "FFmpeg decodes the song";
            if (cut)
            {
                EXPECT_LE (o.playedFrames, whole);
                EXPECT_GE (o.playedSeconds, seconds - format.cutLoss);
                EXPECT_NEAR (o.statedSeconds, o.playedSeconds, frameTolerance) << "the stated length is not that of the audio";
            }
            else
            {
                EXPECT_GE (o.playedFrames, whole) << "frames played, against FFmpeg's decoding of the song";
                EXPECT_LE (o.playedFrames, whole + format.endPadding) << "frames played, against FFmpeg's decoding of the song";
                EXPECT_EQ (o.playedFrames, o.statedFrames) << "the stated length is not that of the audio";
            }
            EXPECT_GT (o.rms, 0.1) << "what plays is not the tone";
            EXPECT_LT (o.totalSeconds, timeBound);
            EXPECT_LT (o.peakGrowth, memoryBound) << "peak resident growth " << o.peakGrowth / (1 << 20) << " MB";
            EXPECT_LE (countLines (errPath), stderrLineBound) << "messages flood the standard error";
        }
        fs::remove (original);
    }
    std::printf ("%s", table.c_str());
    std::error_code ec;
    fs::remove_all (dir, ec);
}
} // namespace
