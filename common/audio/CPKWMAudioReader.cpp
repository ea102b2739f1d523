/*
 * Plays a stereo Windows Media file as float frames. create opens the file and checks its format;
 * readFrames then copies from a 16-bit block buffer and calls fetchSample to decode the next block
 * when the buffer is used up. Both seeks move the reader and empty the buffer. Times are kept in
 * units of 100 ns, and the reported position is the start of the block decoded last.
 */
#include "common/audio/CPKWMAudioReader.h"

#include "externals/Kelpie/library/CWindowsMediaFileRead.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
constexpr double unitsPerSecond = 10000000.0;

// A decoded 32-bit word (sample in the top bits) to the nearest 16-bit sample.
int16_t toSample16 (int32_t word) noexcept
{
    // Adding half a step before the shift rounds to nearest: 0x00018000, which is 1.5 steps,
    // becomes 2. The sum is 64 bits wide so it cannot overflow, and the clamp turns the 32768 that
    // the largest words give into 32767.
    const int64_t rounded = (static_cast<int64_t> (word) + 0x8000) >> 16;
    return static_cast<int16_t> (std::clamp<int64_t> (rounded, -32768, 32767));
}
} // namespace

std::unique_ptr<CPKWMAudioReader> CPKWMAudioReader::create (const juce::String& path, double sampleRate)
{
    auto reader = std::make_unique<CWindowsMediaFileRead>();
    if (reader->open (path.toWideCharPointer()) != 0)
        return nullptr;
    // The one output that is read: 16-bit stereo at the player's own rate, never a conversion.
    if (reader->getNumChannels() != 2 || sampleRate < 1.0
        || static_cast<double> (reader->getSampleRate()) != static_cast<double> (static_cast<int64_t> (sampleRate)))
        return nullptr;
    std::unique_ptr<CPKWMAudioReader> player (new CPKWMAudioReader (std::move (reader), sampleRate));
    return player;
}

CPKWMAudioReader::CPKWMAudioReader (std::unique_ptr<CWindowsMediaFileRead> r, double rate)
    : reader (std::move (r)),
      sampleRate (rate),
      opened (true),
      sampleBuffer (static_cast<size_t> (sampleFrames) * 2, 0),
      decodeStorage (static_cast<size_t> (sampleFrames) * 2, 0)
{
}

CPKWMAudioReader::~CPKWMAudioReader() = default;

uint64_t CPKWMAudioReader::timeOfFrame (int64_t frame) const noexcept
{
    // Rounded up to the next 100 ns, so that the position taken back from the time (truncated) is the
    // frame itself.
    return frame <= 0 ? 0 : static_cast<uint64_t> (std::ceil (static_cast<double> (frame) / sampleRate * unitsPerSecond));
}

bool CPKWMAudioReader::fetchSample()
{
    // Taken before the read, which moves the reader on; it is the frame at which this block
    // starts.
    const int64_t at = reader->getPositionFrames();
    // One storage block serves both channels: left in the first half, right in the second.
    int32_t* planes[] = { decodeStorage.data(), decodeStorage.data() + sampleFrames };
    const auto n = static_cast<int> (reader->readInt (planes, sampleFrames, 0));
    if (n <= 0)
        return false;
    lastSampleTime = timeOfFrame (at);
    for (int i = 0; i < n; ++i)
    {
        sampleBuffer[static_cast<size_t> (2 * i)] = toSample16 (planes[0][i]);
        sampleBuffer[static_cast<size_t> (2 * i + 1)] = toSample16 (planes[1][i]);
    }
    // The last block may be short. Samples beyond n are left from an earlier block, and this count
    // keeps them from being played.
    framesInBuffer = n;
    readOffset = 0;
    return true;
}

int CPKWMAudioReader::readFrames (float** channels, int frames)
{
    // Both channel pointers are needed, since the output is written as stereo.
    if (! opened || channels == nullptr || channels[0] == nullptr || channels[1] == nullptr)
        return 0;
    int remaining = std::max (frames, 0);
    float* left = channels[0];
    float* right = channels[1];
    while (remaining > 0)
    {
        // When nothing more can be decoded the loop ends early and the rest of the output is left
        // untouched.
        if (readOffset >= framesInBuffer && ! fetchSample())
            break;
        const int n = std::min (remaining, framesInBuffer - readOffset);
        const int16_t* src = sampleBuffer.data() + 2 * readOffset;
        for (int i = 0; i < n; ++i)
        {
            *left++ = static_cast<float> (src[2 * i]) * (1.0f / 32768.0f);
            *right++ = static_cast<float> (src[2 * i + 1]) * (1.0f / 32768.0f);
        }
        readOffset += n;
        remaining -= n;
    }
    // Frames really delivered: if 1000 are wanted and the file ends after 300, the result is 300.
    // A negative request gives 0.
    return std::max (frames, 0) - remaining;
}

int CPKWMAudioReader::seekFrames (int frame)
{
    if (opened)
    {
        reader->setPositionFrames (std::max (frame, 0));
        // Without this, readFrames would first play what was left of the block from the old
        // position.
        framesInBuffer = readOffset = 0;
    }
    return frame;
}

double CPKWMAudioReader::seekSeconds (double seconds)
{
    if (! opened || sampleRate <= 0.0)
        return 0.0;
    const auto units = static_cast<uint64_t> (std::max (seconds, 0.0) * unitsPerSecond);
    // The time goes through whole 100 ns units and is then cut to a whole frame: at 44100 Hz, 0.5
    // s is 5000000 units and frame 22050.
    const auto frame = static_cast<int64_t> (static_cast<double> (units) / unitsPerSecond * sampleRate);
    reader->setPositionFrames (frame);
    framesInBuffer = readOffset = 0;
    // Asked of the reader again, so the result is the position it reports after the move and not
    // the requested time.
    return static_cast<double> (reader->getPositionFrames()) / sampleRate;
}

int CPKWMAudioReader::getPositionFrames() const
{
    // The truncation undoes the rounding up in timeOfFrame. At 44100 Hz, frame 1 is stored as 227
    // units, which gives 1.001 and so 1 again; 226 units would give 0.
    return static_cast<int> (static_cast<double> (lastSampleTime) / unitsPerSecond * sampleRate);
}

double CPKWMAudioReader::getPositionSeconds() const
{
    return static_cast<double> (lastSampleTime) / unitsPerSecond;
}

double CPKWMAudioReader::getLengthSeconds() const
{
    if (! opened)
        return 0.0;
    const std::string duration = reader->getAttributeText ("Duration");
    // The text is a count of 100 ns units: "1800000000" is 180 seconds. A file without it reports
    // length 0.
    return duration.empty() ? 0.0 : static_cast<double> (std::stoull (duration)) / unitsPerSecond;
}

int CPKWMAudioReader::getLengthFrames() const
{
    const double frames = getLengthSeconds() * sampleRate;
    // A double beyond the int range has no defined conversion, so the length is capped; at 44100
    // Hz that happens after about 13.5 hours.
    return frames >= 2147483647.0 ? 2147483647 : static_cast<int> (frames);
}

double CPKWMAudioReader::getBitRate() const
{
    return opened ? static_cast<double> (reader->getDeclaredBitRate()) : 0.0;
}

juce::String CPKWMAudioReader::getText (int attribute) const
{
    static const std::pair<int, const char*> names[] = {
        { 1, "WM/AlbumTitle" }, { 2, "WM/AlbumArtist" }, { 3, "Author" },
        { 4, "WM/BeatsPerMinute" }, { 6, "WM/Category" }, { 8, "WM/Composer" },
        { 11, "Description" }, { 16, "WM/Genre" }, { 17, "WM/ContentGroupDescription" },
        { 22, "Rating" }, { 23, "Title" }, { 26, "WM/OriginalReleaseTime" },
        { 30, "FileSize" }, { 39, "WM/Track" }, { 40, "WM/Year" },
    };
    // Built from the declared bit rate and not from a text in the file: 128000 becomes "128 kbps".
    // It stands before the opened test because getBitRate handles that case itself.
    if (attribute == 5)
    {
        char text[48];
        std::snprintf (text, sizeof text, "%.9g kbps", getBitRate() * 0.001);
        return text;
    }
    if (! opened)
        return {};
    for (const auto& [number, name] : names)
        if (number == attribute)
            return juce::String::fromUTF8 (reader->getAttributeText (name).c_str());
    // Numbers without an entry in the table give an empty text.
    return {};
}
