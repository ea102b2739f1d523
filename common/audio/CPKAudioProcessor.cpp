#include "common/audio/CPKAudioProcessor.h"

#include <cstring>

void CPKAudioProcessor::setLinks (CPKAudioPlayerManager* p, CPKAuditionManager* a, CPKEffectManager* e,
                                  CPKAudioProcessRecorder* r) noexcept
{
    playerManager.store (p);
    auditionManager.store (a);
    effectManager.store (e);
    recorder.store (r);
}

void CPKAudioProcessor::prepare (int frames, double rate) noexcept
{
    blockSize.store (frames);
    sampleRate.store (rate);
}

void CPKAudioProcessor::processBlock (float* const* outputs, int numOutputs, int numFrames) noexcept
{
    for (int c = 0; c < numOutputs; ++c)
        if (outputs[c] != nullptr)
            std::memset (outputs[c], 0, sizeof (float) * (size_t) numFrames);
}
