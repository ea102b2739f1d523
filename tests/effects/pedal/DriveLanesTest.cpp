#include "tests/effects/pedal/PedalTestSupport.h"

#include "effects/pedal/CNQFXPdlDriveVst.h"
#include "effects/pedal/CNQFXPdlMetalDistVst.h"

#include <cmath>
#include <cstring>
#include <xmmintrin.h>

using namespace pedaltest;

namespace
{
// A plucked note, a passage loud enough to clip every stage, a tail far below the guards, silence.
float passage (long n)
{
    const double t = static_cast<double> (n) / 44100.0;
    const double pi = 3.141592653589793;
    if (n < 20000)
        return static_cast<float> (0.4 * std::exp (-3.0 * t) * (std::sin (2 * pi * 196 * t) + 0.3 * std::sin (2 * pi * 587 * t)));
    if (n < 36000)
        return static_cast<float> (0.95 * std::sin (2 * pi * 82 * t) + 0.2 * std::sin (2 * pi * 3000 * t));
    if (n < 38000)
        return static_cast<float> (1e-6 * std::sin (2 * pi * 440 * t));
    return 0.0f;
}

CNQFXPdlClipLanesChoice& lanesOf (CNQFXVst& unit)
{
    if (auto* drive = dynamic_cast<CNQFXPdlDriveVst*> (&unit))
        return *drive;
    return dynamic_cast<CNQFXPdlMetalDistVst&> (unit);
}

// The unit's output over the passage in blocks of blockSize, DRIVE, LEVEL and TONE turned on the way
// (each at a fixed sample, the block before it cut short there).
std::vector<float> play (CNQFXVst& unit, long frames, int blockSize)
{
    std::vector<float> result;
    std::vector<float> buffer (static_cast<std::size_t> (blockSize));
    float* channels[1] = {buffer.data()};
    const long turns[] = {12000, 24000, 30000};
    for (long start = 0, n = 0; start < frames; start += n)
    {
        long end = std::min<long> (start + blockSize, frames);
        for (int j = 0; j < 3; ++j)
        {
            if (start == turns[j])
                setValue (unit, j, j == 0 ? 60.0f : (j == 1 ? 30.0f : 10.0f));
            if (start < turns[j] && end > turns[j])
                end = turns[j];
        }
        n = end - start;
        for (int i = 0; i < n; ++i)
            buffer[static_cast<std::size_t> (i)] = passage (start + i);
        unit.processReplacing (channels, channels, static_cast<VstInt32> (n));
        result.insert (result.end(), buffer.begin(), buffer.begin() + n);
    }
    return result;
}

bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

constexpr int kClipStageModels[] = {9, 10, 11, 12, 13, 14, 15, 16, 17};
} // namespace

// The clip stage runs four samples to a vector everywhere and eight where the processor has AVX2;
// both forms, and every block size, give the same bits.
TEST (DriveLanes, BothLaneFormsAndEveryBlockSizeGiveTheSameBits)
{
    if (! clipLanesWideAvailable())
        GTEST_SKIP() << "this processor has no AVX2: only the four-lane form runs here";
    for (int type : kClipStageModels)
    {
        SCOPED_TRACE (testing::Message() << "type " << type);
        auto reference = make (type);
        lanesOf (*reference).setWideLanes (false);
        ASSERT_FALSE (lanesOf (*reference).runsWideLanes());
        const auto expected = play (*reference, 44000, 256);
        for (bool wide : {false, true})
            for (int block : {256, 1, 3, 63, 64, 65, 100, 1000})
            {
                SCOPED_TRACE (testing::Message() << "wide " << wide << " block " << block);
                auto unit = make (type);
                lanesOf (*unit).setWideLanes (wide);
                EXPECT_EQ (wide, lanesOf (*unit).runsWideLanes());
                EXPECT_TRUE (sameBits (expected, play (*unit, 44000, block)));
            }
    }
}

// The drives' recursions are flushed every 64 samples rather than every sample, and run with
// subnormals taken as zero: a tail far below the guards still dies away (below -120 dB after two
// seconds of silence), no memory is left subnormal between blocks, and the block leaves the
// thread's floating-point control as it found it.
TEST (DriveLanes, TailDiesAwayAndTheFloatingPointControlIsKept)
{
    for (int type : {9, 10, 11, 12, 13, 14, 16})
    {
        SCOPED_TRACE (testing::Message() << "type " << type);
        auto unit = make (type);
        // A host thread that keeps subnormals (the test program's own start takes them as zero).
        const unsigned host = _mm_getcsr();
        const unsigned before = host & ~0x8040u;
        _mm_setcsr (before);
        const auto out = play (*unit, 44100 * 3, 256);
        EXPECT_EQ (before, _mm_getcsr());
        _mm_setcsr (host);
        // The last second follows two of silence in.
        for (std::size_t i = out.size() - 44100; i < out.size(); ++i)
            ASSERT_LE (std::fabs (out[i]), 1e-6f) << i;
        // Between blocks the live memories hold no subnormal, even mid-decay.
        auto decaying = make (type);
        std::vector<float> buffer (256);
        float* channels[1] = {buffer.data()};
        for (long start = 0; start < 44100; start += 256)
        {
            for (int i = 0; i < 256; ++i)
                buffer[static_cast<std::size_t> (i)] = start < 4096 ? passage (start + i) : 0.0f;
            decaying->processReplacing (channels, channels, 256);
            const auto& d = dynamic_cast<CNQFXPdlDriveVst&> (*decaying).driveState();
            for (float m : {d.preX1, d.preX2, d.preY1, d.preY2, d.shelfX1, d.shelfY1, d.post.x1, d.post.x2, d.post.y[0][0],
                            d.post.y[0][1], d.post.y[1][0], d.post.y[1][1], d.post.y[2][0], d.post.y[2][1]})
                ASSERT_TRUE (m == 0.0f || std::fabs (m) >= 4.6e-10f) << start << " " << m;
        }
    }
}
