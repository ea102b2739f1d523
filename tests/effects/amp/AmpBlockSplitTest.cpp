#include "AmpTestSupport.h"

#include <cstring>

// The block routine works in stretches, with the filters of the front and back end one sample apart
// and the clipper four samples to a lane; none of that may show in the output, down to blocks shorter
// than the skew, and across a gain glide that starts between two blocks.
TEST (AmpBlockSplit, AnySplitGivesTheSameBitsOnEveryModel)
{
    const auto signal = amptest::guitarLikeSignal (0.2, 44100.0);
    const size_t half = signal.size() / 2;
    const std::vector<float> first (signal.begin(), signal.begin() + static_cast<long> (half));
    const std::vector<float> second (signal.begin() + static_cast<long> (half), signal.end());
    const auto runSplit = [&] (int type, int block)
    {
        auto unit = amptest::make (type);
        auto out = amptest::run (*unit, first, block);
        unit->setValue (CNQFXAmpVst::kGain, 90);
        const auto rest = amptest::run (*unit, second, block);
        out.insert (out.end(), rest.begin(), rest.end());
        return out;
    };
    for (int type = 0; type < kNumAmpModels; ++type)
    {
        SCOPED_TRACE (amptest::nameOf (type));
        const auto whole = runSplit (type, 4096);
        for (int block : {1, 2, 3, 5, 6, 63, 65})
        {
            SCOPED_TRACE (block);
            const auto split = runSplit (type, block);
            ASSERT_EQ (whole.size(), split.size());
            EXPECT_EQ (0, std::memcmp (whole.data(), split.data(), whole.size() * sizeof (float)));
        }
    }
}
