// The settled and the gliding block routines, the direct and the forgotten ring, and a knob turn,
// a reset and restored defaults met at any point of a block: the samples of the modulation and
// delay models do not depend on how the stream is cut into blocks.
#include "effects/delay/DelayModelFactory.h"
#include "effects/framework/ParameterRecord.h"
#include "effects/modulation/ModulationModelFactory.h"
#include "tests/effects/delay/ModDelayTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace moddelaytest;

namespace
{
struct Event
{
    long at;
    enum { turn, reset, defaults } what;
    int index;
    float value;
};

// Both outputs (left, then right) of `frames` samples of noise (the key too), cut into blocks of `sizes` in turn and
// at every event.
std::vector<float> run (CNQFXVst& unit, long frames, const std::vector<int>& sizes, const std::vector<Event>& events)
{
    Noise noise (4242u);
    std::vector<float> in[3];
    for (auto& ch : in)
        ch.resize (static_cast<std::size_t> (frames));
    for (long i = 0; i < frames; ++i)
        for (auto& ch : in)
            ch[static_cast<std::size_t> (i)] = noise.next (0.45f);
    std::vector<float> left, right;
    std::vector<float> a (512), b (512), k (512);
    long at = 0;
    std::size_t next = 0;
    while (at < frames)
    {
        for (const Event& e : events)
            if (e.at == at)
            {
                if (e.what == Event::turn)
                    setValue (unit, e.index, e.value);
                else if (e.what == Event::reset)
                    unit.vendorSpecific (kSelectorResetState, 0, nullptr, 0.0f);
                else
                    unit.vendorSpecific (kSelectorLoadDefaults, 0, nullptr, 0.0f);
            }
        long n = std::min<long> (sizes[next++ % sizes.size()], frames - at);
        for (const Event& e : events)
            if (e.at > at && e.at < at + n)
                n = e.at - at;
        for (long i = 0; i < n; ++i)
        {
            a[static_cast<std::size_t> (i)] = in[0][static_cast<std::size_t> (at + i)];
            b[static_cast<std::size_t> (i)] = in[1][static_cast<std::size_t> (at + i)];
            k[static_cast<std::size_t> (i)] = in[2][static_cast<std::size_t> (at + i)];
        }
        float* ins[3] = { a.data(), b.data(), k.data() };
        float* outs[2] = { a.data(), b.data() };
        unit.processReplacing (ins, outs, static_cast<VstInt32> (n));
        left.insert (left.end(), a.begin(), a.begin() + n);
        right.insert (right.end(), b.begin(), b.begin() + n);
        at += n;
    }
    left.insert (left.end(), right.begin(), right.end());
    return left;
}

struct Case
{
    const char* name;
    bool delay; // a Delay-module model, else Modulation
    int type;
    int knob; // the parameter turned mid-stream
    float value;
};
} // namespace

TEST (BlockSplit, TheSamplesDoNotDependOnTheBlocks)
{
    const Case cases[] = {
        { "CLASSIC CHORUS", false, 0, 1, 20.0f }, { "STEREO CHORUS", false, 2, 0, 60.0f },
        { "CLASSIC FLANGER", false, 3, 2, 90.0f }, { "DUO PHASE", false, 5, 2, 80.0f },
        { "MOD DELAY", false, 9, 1, 10.0f },       { "ECHO PLUS", true, 0, 0, 120.0f },
        { "MOD DELAY (delay)", true, 3, 1, 70.0f }, { "SWEEP DELAY", true, 4, 1, 90.0f },
        { "HOLD DELAY", true, 9, 4, 1.0f },        { "REVERSE DELAY", true, 10, 3, 20.0f },
    };
    // Long enough for the glides to settle before and after the turn, and for the ring to be
    // read direct before the reset and forgotten after it.
    const long frames = 3 * 44100;
    const std::vector<Event> events = { { 30011, Event::turn, 0, 0.0f }, { 70003, Event::reset, 0, 0.0f },
                                        { 100007, Event::defaults, 0, 0.0f } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<Event> ev = events;
        ev[0].index = c.knob;
        ev[0].value = c.value;
        auto make = [&] { return c.delay ? createDelayModel (c.type, nullptr) : createModulationModel (c.type, nullptr); };
        auto one = make();
        const std::vector<float> single = run (*one, frames, { 1 }, ev);
        for (const std::vector<int>& sizes : { std::vector<int> { 256 }, std::vector<int> { 7, 300, 64, 512, 1, 33 } })
        {
            auto unit = make();
            const std::vector<float> split = run (*unit, frames, sizes, ev);
            ASSERT_EQ (split.size(), single.size());
            long firstDifference = -1;
            for (std::size_t i = 0; i < split.size() && firstDifference < 0; ++i)
                if (std::memcmp (&split[i], &single[i], sizeof (float)) != 0)
                    firstDifference = static_cast<long> (i);
            EXPECT_EQ (firstDifference, -1) << "blocks of " << sizes.front() << "...";
        }
    }
}
