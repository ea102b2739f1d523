/*
 * Fills test audio files with a known signal, so that a test reading them back can tell from a
 * single sample which file, channel and frame it came from. writeTestFile builds the samples in
 * memory through multitrackValue, then writes and closes the file before it returns the path.
 */
#include "MultitrackTestUtil.h"

#include "externals/Kelpie/library/AudioFileFactory.h"
#include "externals/Kelpie/library/CAudioFileWriteBase.h"

#include <gtest/gtest.h>

#include <memory>

namespace kelpie::test
{
float multitrackValue (int id, int channel, int64_t i)
{
    // File 7, channel 7, frame 511 gives 28672 + 3584 + 511 = 32767, just below full scale, while
    // id 8 would already reach 1.0. Frames repeat after 512, so frames 1 and 513 read the same.
    return static_cast<float> (id * 4096 + channel * 512 + i % 512) / 32768.0f;
}

std::filesystem::path writeTestFile (const std::filesystem::path& dir, const std::string& name, int id, int64_t frames,
                                     uint32_t rate, uint16_t channels, const std::vector<double>& markers, const char* type)
{
    const auto p = dir / name;
    std::unique_ptr<CAudioFileWriteBase> w (createAudioFileWriter (p.wstring().c_str(), type));
    // An ASSERT macro returns void and can't be used in a function that returns a path, hence
    // EXPECT followed by an early return.
    EXPECT_NE (w, nullptr) << p;
    if (w == nullptr)
        return p;
    w->setSampleRate (rate);
    w->setBitsPerSample (16);
    w->setNumChannels (channels);
    for (double m : markers)
        w->getMarker().add (m);
    std::vector<std::vector<float>> s (channels, std::vector<float> (static_cast<size_t> (frames)));
    for (uint16_t c = 0; c < channels; ++c)
        for (int64_t i = 0; i < frames; ++i)
            s[c][static_cast<size_t> (i)] = multitrackValue (id, c, i);
    std::vector<float*> ptr;
    for (auto& c : s)
        ptr.push_back (c.data());
    w->writeFloat (ptr.data(), static_cast<uint32_t> (frames));
    EXPECT_EQ (w->close(), 0);
    return p;
}
} // namespace kelpie::test
