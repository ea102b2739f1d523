/*
 * Supplies in-memory sources and sinks, a recording listener and an analysis helper, so that
 * converter tests can run jobs without real audio files. The inputs hand out planar or packed
 * samples from vectors and note the size of the reads they serve, while the output appends what it
 * accepts and can start refusing at a set count. Reads work from a shared position that advances
 * only after the last channel is copied. For analysis, signals are first added to a manifest, then
 * one interpreter run answers with named figures.
 */
#include "ConverterTestUtil.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

namespace kelpie::test
{
MemoryPcmInput::MemoryPcmInput (uint32_t rate, std::vector<std::vector<float>> samples, uint16_t bits)
    : CBinaryFile64 (Mode::read), rate (rate), bits (bits), data (std::move (samples))
{
}

int64_t MemoryPcmInput::setPositionFrames (int64_t f)
{
    position = std::clamp<int64_t> (f, 0, getLengthFrames());
    return position;
}

// Decides how many frames a read may deliver without moving position; the callers still index from
// the old position and advance it themselves. With 100 frames, position 90 and a request for 32, n
// is 10, and failAt at 95 cuts it to 5.
uint32_t MemoryPcmInput::take (uint32_t frames)
{
    reads.push_back (frames);
    uint32_t n = static_cast<uint32_t> (std::min<int64_t> (frames, getLengthFrames() - position));
    if (failAt >= 0 && position + n > failAt)
    {
        // The max covers a seek beyond failAt, where the difference is negative and would wrap to
        // a huge unsigned count.
        n = static_cast<uint32_t> (std::max<int64_t> (0, failAt - position));
        // A directory opens for reading but refuses read(): the file keeps EISDIR.
        if (! CBinaryFile64::isOpen())
            CBinaryFile64::open (L"/tmp");
        uint8_t b;
        CBinaryFile64::read (&b, 1);
    }
    return n;
}

uint32_t MemoryPcmInput::readFloat (float* const* channels, uint32_t frames, uint32_t offset)
{
    const uint32_t n = take (frames);
    for (size_t c = 0; c < data.size(); ++c)
    {
        if (channels[c] == nullptr)
            continue;
        // The loop covers the whole request, not just n, so the tail after a short read is
        // overwritten with zeros.
        for (uint32_t i = 0; i < frames; ++i)
        {
            const auto at = static_cast<size_t> (position + i);
            float v = 0.0f;
            // When words is filled it replaces data as the source, but the length still comes from
            // data, so both need the same channel count and at least the same length.
            if (i < n)
                v = words.empty() ? data[c][at] : static_cast<float> (words[c][at] * 4.656612873077393e-10);
            channels[c][offset + i] = v;
        }
    }
    position += n;
    return n;
}

uint32_t MemoryPcmInput::readInt (int32_t* const* channels, uint32_t frames, uint32_t offset)
{
    const uint32_t n = take (frames);
    for (size_t c = 0; c < data.size(); ++c)
    {
        if (channels[c] == nullptr)
            continue;
        for (uint32_t i = 0; i < frames; ++i)
        {
            const auto at = static_cast<size_t> (position + i);
            int32_t v = 0;
            // The upper clamp stays below 1.0 because 1.0 times 2^31 does not fit an int32_t,
            // while -1.0 maps exactly onto the smallest value.
            if (i < n)
                v = words.empty() ? static_cast<int32_t> (std::lround (std::clamp (data[c][at], -1.0f, 0.99999f) * 2147483648.0))
                                  : words[c][at];
            channels[c][offset + i] = v;
        }
    }
    position += n;
    return n;
}

MemoryDsdInput::MemoryDsdInput (uint32_t rate, std::vector<std::vector<uint8_t>> bytes) : rate (rate), data (std::move (bytes)) {}

int64_t MemoryDsdInput::setPositionFrames (int64_t f)
{
    // Clearing the low three bits rounds down to a whole byte, so a seek to 13 lands on 8 and
    // position / 8 stays exact in the reads.
    position = std::clamp<int64_t> (f, 0, getLengthFrames()) & ~int64_t {7};
    return position;
}

uint32_t MemoryDsdInput::readDsd (uint8_t* const* channels, uint32_t bitCount, uint32_t bitOffset)
{
    // Here n counts bytes, and it is multiplied by 8 again for position and the return value.
    const auto n = static_cast<uint32_t> (std::min<int64_t> (bitCount / 8, (getLengthFrames() - position) / 8));
    for (size_t c = 0; c < data.size(); ++c)
    {
        if (channels[c] == nullptr)
            continue;
        uint8_t* out = channels[c] + bitOffset / 8;
        std::memcpy (out, data[c].data() + position / 8, n);
        // The part that could not be read is filled with the idle byte 0x96, since zero bytes
        // would mean full negative level in one-bit audio.
        std::memset (out + n, 0x96, bitCount / 8 - n);
    }
    position += 8 * int64_t {n};
    return 8 * n;
}

uint32_t MemoryDsdInput::readFloat (float* const* channels, uint32_t frames, uint32_t offset)
{
    reads.push_back (frames);
    const auto n = static_cast<uint32_t> (std::min<int64_t> (frames / 8, (getLengthFrames() - position) / 8));
    for (size_t c = 0; c < data.size(); ++c)
    {
        if (channels[c] == nullptr)
            continue;
        for (uint32_t j = 0; j < frames / 8; ++j)
        {
            const uint8_t b = j < n ? data[c][static_cast<size_t> (position / 8 + j)] : 0x96;
            // The mask walks from the top bit down, so 0x96 becomes +1 -1 -1 +1 -1 +1 +1 -1.
            for (int k = 0; k < 8; ++k)
                channels[c][offset + 8 * j + static_cast<uint32_t> (k)] = (b & (0x80 >> k)) != 0 ? 1.0f : -1.0f;
        }
    }
    position += 8 * int64_t {n};
    return 8 * n;
}

// Applies the refusal limit and logs the accepted size, not the requested one. With refuseAfter
// 100 and 90 already taken, a write of 32 is cut to 10, and the next one gets 0.
uint32_t MemoryOutput::allowed (uint32_t n)
{
    if (refuseAfter >= 0)
        n = static_cast<uint32_t> (std::clamp<int64_t> (refuseAfter - taken, 0, n));
    taken += n;
    writeSizes.push_back (n);
    return n;
}

namespace
{
template <typename T>
void appendChannels (std::vector<std::vector<T>>& to, uint16_t channels, T* const* from, uint32_t count)
{
    // Creates the channel vectors on the first write, even one of zero length; later calls with
    // the same count keep what is stored.
    to.resize (channels);
    for (uint16_t c = 0; c < channels; ++c)
        to[c].insert (to[c].end(), from[c], from[c] + count);
}
} // namespace

uint32_t MemoryOutput::writeFloat (float* const* ch, uint32_t frames)
{
    const uint32_t n = allowed (frames);
    appendChannels (floats, channels, ch, n);
    return n;
}

uint32_t MemoryOutput::writeInt (int32_t* const* ch, uint32_t frames)
{
    const uint32_t n = allowed (frames);
    appendChannels (ints, channels, ch, n);
    return n;
}

uint32_t MemoryOutput::writeDsd (uint8_t* const* ch, uint32_t bitCount)
{
    const uint32_t n = allowed (bitCount);
    appendChannels (dsd, channels, ch, n / 8);
    return n;
}

void RecordingListener::conversionProgress (CAudioFileConverterBase* job, int, int, float, float percent,
                                            const float* levels, int status)
{
    // The levels are copied because only a pointer arrives. Storing the report before the test
    // below makes the size count this report, so cancelAt 1 cancels during the first one.
    progress.push_back ({percent, std::vector<float> (levels, levels + job->getChannelCount()), status});
    if (cancelAt > 0 && progress.size() == cancelAt)
        job->cancel();
    if (meddle)
    {
        addRefused = ! job->addListener (this);
        removeRefused = ! job->removeListener (this);
        job->convert(); // refused: already running
    }
}

std::vector<float> sine (double rate, double seconds, double amplitude, double freq, double phase)
{
    std::vector<float> v (static_cast<size_t> (rate * seconds));
    // The phase is computed from the index instead of being summed up, so rounding errors do not
    // build up over long signals.
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<float> (amplitude * std::sin (2.0 * M_PI * freq * static_cast<double> (i) / rate + phase));
    return v;
}

ConverterManifest::ConverterManifest (const std::string& stem) : dir (plektra::test::freshDir (stem)) {}

void ConverterManifest::add (const std::string& name, const std::string& kind, const std::filesystem::path& data, double rate,
                             const std::string& args)
{
    // Fields are separated by spaces and entries by newlines, so a name or path containing a space
    // would shift the fields after it.
    lines << name << ' ' << kind << ' ' << data.string() << ' ' << std::to_string (rate) << ' ' << args << '\n';
}

void ConverterManifest::add (const std::string& name, const std::string& kind, const std::vector<float>& data, double rate,
                             const std::string& args)
{
    // The running number keeps the data files apart even when two entries share a name.
    const auto p = dir / (std::to_string (files++) + ".f32");
    writeRaw (p, data.data(), data.size() * sizeof (float));
    add (name, kind, p, rate, args);
}

std::map<std::string, double> ConverterManifest::analyze()
{
    const auto path = dir / "manifest.txt";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // manifest before the interpreter opens it.
    std::ofstream (path) << lines.str();
    // Debian's interpreter, which carries the python3-numpy package.
    std::string out;
    const int status = plektra::test::runProgram (
        {"/usr/bin/python3", (plektra::test::sourceDir() / "tests/externals/Kelpie/library/converters/converter_oracle.py").string(),
         "analyze", path.string()},
        &out);
    // A fatal ASSERT cannot be used in a function that returns a value, so after a failure the
    // code goes on and returns whatever pairs could be parsed.
    EXPECT_EQ (status, 0) << "converter_oracle.py failed (python3 with numpy is required): " << out;
    std::map<std::string, double> results;
    std::istringstream in (out);
    // Output is read as pairs of name and number. A repeated name keeps the last value, and a
    // number that fails to parse is stored as 0 and ends the loop.
    for (std::string name; in >> name;)
    {
        double value = 0.0;
        in >> value;
        results[name] = value;
    }
    return results;
}

std::filesystem::path scratchDir (const std::string& stem)
{
    return plektra::test::freshDir (stem);
}

void writeRaw (const std::filesystem::path& p, const void* data, size_t bytes)
{
    std::ofstream f (p, std::ios::binary);
    f.write (static_cast<const char*> (data), static_cast<std::streamsize> (bytes));
}
} // namespace kelpie::test
