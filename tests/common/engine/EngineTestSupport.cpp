/*
 * Feeds one block of a test tone through eleven engine stages and leaves the result in the device
 * output buffers. The stages pass audio on through shared scratch buffers that are reused within
 * the block, so the order of the calls and the choice of buffers depend on each other. The phase
 * is kept between calls, which makes the tone continuous across blocks.
 */
#include "EngineTestSupport.h"

#include <cmath>

namespace enginetest
{
ProcessorBlock::ProcessorBlock (int n) : frames (n)
{
    deviceIn0.assign (static_cast<size_t> (n), 0.0f);
    deviceIn1.assign (static_cast<size_t> (n), 0.0f);
    deviceOut0.assign (static_cast<size_t> (n), 0.0f);
    deviceOut1.assign (static_cast<size_t> (n), 0.0f);
    for (auto& s : scratch)
        s.assign (static_cast<size_t> (n), 0.0f);
}

void ProcessorBlock::run (CPKEffectManager& engine)
{
    // A quiet guitar note at 220 Hz on the guitar input, silence on the microphone.
    for (int i = 0; i < frames; ++i)
    {
        deviceIn0[static_cast<size_t> (i)] = 0.1f * static_cast<float> (std::sin (phase));
        phase += 2.0 * M_PI * 220.0 / 44100.0;
    }
    auto s = [this] (int i) { return scratch[static_cast<size_t> (i)].data(); };
    float* d0 = deviceIn0.data();
    float* d1 = deviceIn1.data();

    float* in12[] = { d0 };
    float* out12[] = { s (0), s (1) };
    engine.processStage (12, in12, out12, frames);
    std::fill (scratch[10].begin(), scratch[10].end(), 0.0f);
    std::fill (scratch[11].begin(), scratch[11].end(), 0.0f);
    // Stage 8 wrote its last two outputs here in the previous block; without clearing, stage 7
    // would take them in as input.
    std::fill (scratch[2].begin(), scratch[2].end(), 0.0f);
    std::fill (scratch[3].begin(), scratch[3].end(), 0.0f);
    float* in7[] = { d0, d0, s (2), s (3) };
    float* out7[] = { s (4), s (5) };
    engine.processStage (7, in7, out7, frames);
    float* in1[] = { s (4) };
    float* out1[] = { s (0) };
    engine.processStage (1, in1, out1, frames);
    float* in9[] = { s (0) };
    float* out9[] = { s (4) };
    engine.processStage (9, in9, out9, frames);
    float* in2[] = { s (4) };
    float* out2[] = { s (0) };
    engine.processStage (2, in2, out2, frames);
    // Both main channels are the output of stage 2. The third is its input, still intact in buffer
    // 4 because stage 2 wrote to buffer 0.
    float* in0[] = { s (0), s (0), s (4) };
    float* out0[] = { s (2), s (3), s (5) };
    engine.processStage (0, in0, out0, frames);
    float* in10[] = { s (2), s (3) };
    float* out10[] = { s (4), s (5) };
    engine.processStage (10, in10, out10, frames);
    float* out3[] = { s (6), s (7) };
    engine.processStage (3, nullptr, out3, frames);
    float* in5[] = { d1, d1 };
    float* out5[] = { s (8), s (9) };
    engine.processStage (5, in5, out5, frames);
    float* in6[] = { s (10), s (11) };
    float* out6[] = { s (12), s (13) };
    engine.processStage (6, in6, out6, frames);
    // Buffer 1 still holds the second output of stage 12, as no stage in between writes there.
    // Buffers 6 and 1 are each passed twice to fill a pair.
    float* in8[] = { s (4), s (5), s (8), s (9), s (12), s (13), s (6), s (6), s (1), s (1) };
    float* out8[] = { deviceOut0.data(), deviceOut1.data(), s (2), s (3) };
    engine.processStage (8, in8, out8, frames);
}
} // namespace enginetest
