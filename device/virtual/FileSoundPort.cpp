/*
 * Plays a sound file into a stream and records the stream's output to another file. openInput()
 * loads the whole input into memory as stereo 32-bit samples, from which capture() copies without
 * touching the disk. For output, play() puts samples into a ring and a writer thread carries them
 * to a temporary file; closeOutput() drains the ring, completes the header and renames the file
 * into place. The ring has one producer and one consumer, and its two counters only grow while an
 * output is open, so their difference is the number of samples waiting.
 */
#include "device/virtual/FileSoundPort.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace plektra::device
{
namespace
{
constexpr std::size_t ringSamples = 1u << 20;   // about 12 s of stereo at 44.1 kHz

// Put together byte by byte, so the result does not depend on the machine's byte order or on
// alignment.
std::uint32_t le32 (const std::uint8_t* p)
{
    return static_cast<std::uint32_t> (p[0]) | (static_cast<std::uint32_t> (p[1]) << 8) | (static_cast<std::uint32_t> (p[2]) << 16)
           | (static_cast<std::uint32_t> (p[3]) << 24);
}
std::uint16_t le16 (const std::uint8_t* p)
{
    return static_cast<std::uint16_t> (p[0] | (p[1] << 8));
}
void put32 (std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t> (v >> (8 * i));
}
void put16 (std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t> (v);
    p[1] = static_cast<std::uint8_t> (v >> 8);
}

// `ext` must be lower case and include the dot; the file's own extension may be in any case.
bool hasExtension (const std::filesystem::path& p, const char* ext)
{
    auto e = p.extension().string();
    std::transform (e.begin(), e.end(), e.begin(), [] (unsigned char c) { return static_cast<char> (std::tolower (c)); });
    return e == ext;
}
} // namespace

FileSoundPort::FileSoundPort() : ring (ringSamples) {}

FileSoundPort::~FileSoundPort()
{
    closeOutput();
}

// The loaded samples are replaced only on success. capture() reads `input` without a lock, so this
// must not run while a stream is capturing.
bool FileSoundPort::openInput (const std::filesystem::path& file)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size (file, ec);
    if (ec)
    {
        error = "cannot read " + file.string();
        return false;
    }
    // Checked before the buffer is allocated, which takes the whole file.
    if (size > maxInputBytes)
    {
        error = file.string() + " is too large for an input file";
        return false;
    }
    std::ifstream in (file, std::ios::binary);
    std::vector<std::uint8_t> bytes (size);
    if (! in.read (reinterpret_cast<char*> (bytes.data()), static_cast<std::streamsize> (size)))
    {
        error = "cannot read " + file.string();
        return false;
    }
    std::vector<std::int32_t> samples;
    if (hasExtension (file, ".raw"))
    {
        // Eight bytes make a stereo frame, and an incomplete last one is dropped: 20 bytes give 2
        // frames. A raw file carries no rate, hence the 0 below.
        samples.resize (size / 8 * 2);
        std::memcpy (samples.data(), bytes.data(), samples.size() * 4);
        inputRate = 0;
    }
    else
    {
        if (size < 12 || std::memcmp (bytes.data(), "RIFF", 4) != 0 || std::memcmp (bytes.data() + 8, "WAVE", 4) != 0)
        {
            error = file.string() + " is not a WAV file";
            return false;
        }
        int channels = 0, bits = 0;
        const std::uint8_t* data = nullptr;
        std::size_t dataBytes = 0;
        // The condition guarantees a complete 8-byte chunk header, and also that `size - body`
        // below cannot wrap around.
        for (std::size_t pos = 12; pos + 8 <= size;)
        {
            const auto chunk = le32 (bytes.data() + pos + 4);
            const auto body = pos + 8;
            if (chunk > size - body)
            {
                // A cut last chunk: keep what is there of the samples, refuse anything else.
                if (std::memcmp (bytes.data() + pos, "data", 4) != 0)
                    break;
            }
            const std::size_t length = std::min<std::size_t> (chunk, size - body);
            if (std::memcmp (bytes.data() + pos, "fmt ", 4) == 0 && length >= 16)
            {
                const auto format = le16 (bytes.data() + body);
                channels = le16 (bytes.data() + body + 2);
                inputRate = static_cast<int> (le32 (bytes.data() + body + 4));
                bits = le16 (bytes.data() + body + 14);
                // In the extensible format the real format code is in the first two bytes of the
                // subformat, 24 bytes into the chunk.
                const bool extensiblePcm = format == 0xFFFE && length >= 26 && le16 (bytes.data() + body + 24) == 1;
                if (format != 1 && ! extensiblePcm)
                {
                    error = file.string() + ": only integer PCM is read";
                    return false;
                }
            }
            else if (std::memcmp (bytes.data() + pos, "data", 4) == 0)
            {
                data = bytes.data() + body;
                dataBytes = length;
            }
            // Chunks are padded to an even length: one of 5 bytes moves the position on by 6.
            pos = body + length + (length & 1);
        }
        if (data == nullptr || (channels != 1 && channels != 2) || (bits != 16 && bits != 24 && bits != 32))
        {
            error = file.string() + ": needs a data chunk of mono or stereo 16-, 24- or 32-bit samples";
            return false;
        }
        const int bytesPerSample = bits / 8;
        const std::size_t frames = dataBytes / static_cast<std::size_t> (bytesPerSample * channels);
        samples.resize (frames * 2);
        for (std::size_t f = 0; f < frames; ++f)
            for (int c = 0; c < 2; ++c)
            {
                // For mono the channel index is held at 0, so both sides get the same sample.
                const auto* p = data + (f * static_cast<std::size_t> (channels) + static_cast<std::size_t> (std::min (c, channels - 1)))
                                           * static_cast<std::size_t> (bytesPerSample);
                std::uint32_t v = 0;
                // The sample is placed in the top bytes, so that its sign bit becomes bit 31 and
                // full scale is the same for every width: 16-bit 0x1234 becomes 0x12340000.
                for (int b = 0; b < bytesPerSample; ++b)
                    v |= static_cast<std::uint32_t> (p[b]) << (8 * (4 - bytesPerSample + b));
                samples[2 * f + static_cast<std::size_t> (c)] = static_cast<std::int32_t> (v);
            }
    }
    input = std::move (samples);
    inputPosition = 0;
    readFrames = 0;
    return true;
}

// Called with 0 at opening, to reserve the 44 bytes, and again at closing with the real size. It
// leaves the file position just after the header, where the samples begin.
bool FileSoundPort::writeHeader (std::uint64_t dataBytes)
{
    std::uint8_t h[44] {};
    const auto r = static_cast<std::uint32_t> (rate.load());
    // Limited so that the RIFF size, 36 more than the data, still fits in 32 bits; a longer
    // recording gets the largest size that can be stated.
    const auto data = static_cast<std::uint32_t> (std::min<std::uint64_t> (dataBytes, 0xFFFFFFFFu - 36));
    std::memcpy (h, "RIFF", 4);
    put32 (h + 4, 36 + data);
    std::memcpy (h + 8, "WAVEfmt ", 8);
    put32 (h + 16, 16);
    put16 (h + 20, 1);
    put16 (h + 22, 2);
    put32 (h + 24, r);
    put32 (h + 28, r * 8);
    put16 (h + 32, 8);
    put16 (h + 34, 32);
    std::memcpy (h + 36, "data", 4);
    put32 (h + 40, data);
    return std::fseek (out, 0, SEEK_SET) == 0 && std::fwrite (h, 1, sizeof h, out) == sizeof h;
}

bool FileSoundPort::openOutput (const std::filesystem::path& file)
{
    // Finishes an earlier recording first, because the ring, the paths and the thread are reused.
    closeOutput();
    outputPath = file;
    temporaryPath = file;
    temporaryPath += ".part";
    out = std::fopen (temporaryPath.c_str(), "wb");
    if (out == nullptr)
    {
        error = "cannot write " + temporaryPath.string();
        return false;
    }
    outputWav = ! hasExtension (file, ".raw");
    bytesWritten = 0;
    writeFailed = outputWav && ! writeHeader (0);
    ringRead = 0;
    ringWrite = 0;
    droppedFrames = 0;
    // Set after the counters are reset, because play() begins to fill the ring as soon as it sees
    // this.
    writing = true;
    writer = std::thread ([this] { writerLoop(); });
    return true;
}

void FileSoundPort::writerLoop()
{
    for (;;)
    {
        // Read before the write counter, so that after closeOutput() clears it, one more pass
        // still drains what was queued before.
        const bool more = writing.load();
        const auto w = ringWrite.load (std::memory_order_acquire);
        auto r = ringRead.load (std::memory_order_relaxed);
        while (r != w)
        {
            // A run that wraps takes two writes: with 12 samples waiting at index 1048570, 6 go
            // out from there and then 6 from index 0.
            const auto start = r % ringSamples;
            const auto count = std::min (w - r, ringSamples - start);
            // After a failed write the samples are still taken out of the ring, only no longer
            // stored; closeOutput() reports the failure.
            if (! writeFailed && std::fwrite (ring.data() + start, 4, count, out) != count)
                writeFailed = true;
            bytesWritten += count * 4;
            r += count;
            ringRead.store (r, std::memory_order_release);
        }
        if (! more)
            return;
        std::unique_lock g (wakeLock);
        // play() does not signal, so the ring is looked at every 20 ms; only closeOutput() cuts
        // the wait short.
        wake.wait_for (g, std::chrono::milliseconds (20));
    }
}

// Returns true if nothing was open. The writer is joined before the header is rewritten, since
// both use `out` and `bytesWritten`.
bool FileSoundPort::closeOutput()
{
    if (out == nullptr)
        return true;
    {
        std::lock_guard g (wakeLock);
        writing = false;
    }
    wake.notify_all();
    if (writer.joinable())
        writer.join();
    bool ok = ! writeFailed;
    if (ok && outputWav)
        ok = writeHeader (bytesWritten);
    // The call stands before `&& ok` in these three lines, so each runs even after a failure and
    // the file is closed in any case. Syncing before the rename keeps the final name from pointing
    // at data not yet on disk.
    ok = std::fflush (out) == 0 && ok;
    ok = ::fsync (fileno (out)) == 0 && ok;
    ok = std::fclose (out) == 0 && ok;
    out = nullptr;
    std::error_code ec;
    if (ok)
        std::filesystem::rename (temporaryPath, outputPath, ec);
    if (! ok || ec)
    {
        std::filesystem::remove (temporaryPath, ec);
        error = "cannot write " + outputPath.string();
        return false;
    }
    return true;
}

void FileSoundPort::configure (int sampleRate)
{
    // The header takes the rate when it is written, so the one in force at closing is what the
    // finished file states.
    rate = sampleRate;
}

void FileSoundPort::capture (std::int32_t* interleaved, int frames)
{
    const std::size_t total = input.size() / 2;
    auto pos = inputPosition.load (std::memory_order_relaxed);
    for (int f = 0; f < frames; ++f)
    {
        // Tested for each frame, so a loop can restart in the middle of a period; an empty input
        // stays silent. `readFrames` counts frames from the file, not the silence after it.
        if (pos >= total && looping.load (std::memory_order_relaxed) && total > 0)
            pos = 0;
        if (pos < total)
        {
            interleaved[2 * f] = input[2 * pos];
            interleaved[2 * f + 1] = input[2 * pos + 1];
            ++pos;
            readFrames.fetch_add (1, std::memory_order_relaxed);
        }
        else
            interleaved[2 * f] = interleaved[2 * f + 1] = 0;
    }
    inputPosition.store (pos, std::memory_order_relaxed);
}

void FileSoundPort::play (const std::int32_t* interleaved, int frames)
{
    if (! writing.load (std::memory_order_relaxed))
        return;
    const auto w = ringWrite.load (std::memory_order_relaxed);
    const auto r = ringRead.load (std::memory_order_acquire);
    const auto samples = static_cast<std::size_t> (frames) * 2;
    // A period is taken whole or not at all: with 576 samples free, 256 frames (512 samples) fit,
    // but 300 frames (600) are dropped.
    if (ringSamples - (w - r) < samples)
    {
        // The writer fell behind: these frames are lost and counted, the clock never waits.
        droppedFrames.fetch_add (static_cast<std::uint64_t> (frames), std::memory_order_relaxed);
        return;
    }
    for (std::size_t i = 0; i < samples; ++i)
        ring[(w + i) % ringSamples] = interleaved[i];
    // Published after the samples are in place; the release pairs with the writer's acquire, so
    // the writer never reads a slot not yet filled.
    ringWrite.store (w + samples, std::memory_order_release);
}
} // namespace plektra::device
