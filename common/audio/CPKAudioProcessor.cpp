/*
 * Turns each device block into the program's output: process checks the block, runStages takes
 * guitar, microphone, player music and audition riff through the effect engine's stages, and stage
 * makes each engine call and times it on request. setBlockSize and setSampleRate store the format
 * and pass it on, and prepare then sizes the scratch memory. Before the first prepare and after
 * release, process puts out silence. The links and switches are atomics read during a block, while
 * blockSize, sampleRate and the scratch memory are plain members that may change only between
 * blocks.
 */
#include "common/audio/CPKAudioProcessor.h"

#include "common/audio/CPKAudioBlockSource.h"
#include "common/audio/CPKAudioProcessRecorder.h"
#include "common/engine/CPKEffectManager.h"
#include "common/engine/CPKStageTimes.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>

namespace
{
double hiResMilliseconds() noexcept { return juce::Time::getMillisecondCounterHiRes(); }

void silence (float* channel, int frames) noexcept
{
    // A negative count would become a huge size in the cast below, so it is turned away together
    // with zero and a missing channel.
    if (channel != nullptr && frames > 0)
        std::memset (channel, 0, sizeof (float) * static_cast<size_t> (frames));
}

// Stage kinds of the effect engine.
enum StageKind
{
    // These numbers go unchanged to the engine's processStage, so they must agree with what the
    // engine expects. They do not give the running order: countIn, 12, runs first and mainChain,
    // 0, runs in the middle.
    mainChain = 0,
    inputFilterAndTuner = 1,
    pickup = 2,
    metronome = 3,
    microphoneEcho = 5,
    loudness = 6,
    inputMixer = 7,
    outputMixer = 8,
    emphasis = 9,
    deEmphasis = 10,
    countIn = 12
};
} // namespace

CPKAudioProcessor::CPKAudioProcessor() : clock (hiResMilliseconds) {}

CPKAudioProcessor::~CPKAudioProcessor() = default;

void CPKAudioProcessor::setLinks (CPKAudioBlockSource* player, CPKAudioBlockSource* audition, CPKEffectManager* effects,
                                  CPKAudioProcessRecorder* recordingTap) noexcept
{
    playerManager.store (player);
    auditionManager.store (audition);
    effectManager.store (effects);
    recorder.store (recordingTap);
    // A rate of 0 means setSampleRate has not run yet; it will then reach both sources itself. If
    // the rate is already known, newly linked sources get it here, but the engine is given neither
    // rate nor block size by this call.
    if (player != nullptr && sampleRate > 0.0)
        player->setDeviceSampleRate (sampleRate);
    if (audition != nullptr && sampleRate > 0.0)
        audition->setDeviceSampleRate (sampleRate);
}

void CPKAudioProcessor::setBlockSize (int frames)
{
    // The scratch memory keeps its old size here. prepare must follow before the next block,
    // because runStages spaces its buffers by this value.
    blockSize = frames;
    if (auto* engine = effectManager.load())
        engine->setBlockSizeAllEffects (frames);
}

void CPKAudioProcessor::setSampleRate (double rate)
{
    sampleRate = rate;
    if (auto* engine = effectManager.load())
        engine->setSampleRateAllEffects (rate);
    // After the engine: the player puts its Sieve back to the music's own rate.
    if (auto* player = playerManager.load())
        player->setDeviceSampleRate (rate);
    if (auto* audition = auditionManager.load())
        audition->setDeviceSampleRate (rate);
}

void CPKAudioProcessor::prepare()
{
    averageBlockTime.store (0.0, std::memory_order_relaxed);
    if (sampleRate > 0.0 && blockSize > 0)
    {
        // Duration of a full block in milliseconds: 512 frames at 48000 Hz last about 10.67 ms, so
        // the scale becomes 0.09375. An average block time of 2.67 ms then reads as a load of
        // about 0.25.
        const double d = static_cast<double> (blockSize) * 1000.0 / sampleRate;
        loadScale.store (d > 0.0 ? 1.0 / d : 0.0, std::memory_order_relaxed);
    }
    // assign keeps the storage when it is large enough: it grows, never shrinks.
    const size_t n = blockSize > 0 ? static_cast<size_t> (numScratchBuffers) * static_cast<size_t> (blockSize) : 0;
    scratch.assign (n, 0.0f);
    // process compares this count with what a block needs. With N = 512 it is 14 * 512 = 7168
    // samples; with no block size set it is 0 and blocks go out silent.
    scratchUsed = n;
    if (auto* engine = effectManager.load())
        engine->prepareAllEffects();
}

void CPKAudioProcessor::release()
{
    averageBlockTime.store (0.0, std::memory_order_relaxed);
    loadScale.store (0.0, std::memory_order_relaxed);
    scratch.clear();
    // A count of 0 makes process refuse every block until prepare runs again; the scale of 0 above
    // makes getLoad report 0 meanwhile.
    scratchUsed = 0;
    if (auto* engine = effectManager.load())
        engine->resetAllEffects();
}

double CPKAudioProcessor::getLoad() const noexcept
{
    const double x = averageBlockTime.load (std::memory_order_relaxed) * loadScale.load (std::memory_order_relaxed);
    return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x);
}

void CPKAudioProcessor::process (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                                 int frames) noexcept
{
    // One flag read per block; the stages then ask the plain copy.
    auto& times = CPKStageTimes::shared();
    times.measuringBlock = times.enabled.load (std::memory_order_relaxed);
    const uint64_t callStart = times.measuringBlock ? CPKStageTimes::now() : 0;
    if (outputs == nullptr || numOutputs < 2 || frames <= 0)
        return;
    float* out0 = outputs[0];
    float* out1 = outputs[1];
    // Either flag is enough, so switching on takes effect in the same block. After switching off,
    // processingActive is still true from the block before, so one more block passes through the
    // stages; that block copies the false value and the next one is silent.
    if (! processingActive.load (std::memory_order_relaxed) && ! processingEnabled.load (std::memory_order_relaxed))
    {
        silence (out0, frames);
        silence (out1, frames);
        return;
    }
    // The device manager prepares the processor before every start; a block it did not prepare for
    // (none, or longer than the scratch buffers) goes out silent rather than past their end.
    if (scratchUsed < static_cast<size_t> (numScratchBuffers) * static_cast<size_t> (frames) || frames > blockSize
        || out0 == nullptr || out1 == nullptr)
    {
        silence (out0, frames);
        silence (out1, frames);
        // A refused block still follows the switch, so processingActive never keeps an outdated
        // value from before it.
        processingActive.store (processingEnabled.load (std::memory_order_relaxed), std::memory_order_relaxed);
        return;
    }

    const uint64_t blockStart = times.measuringBlock ? CPKStageTimes::now() : 0;

    const double start = clock();
    const float* guitar = inputs != nullptr && numInputs > 0 ? inputs[0] : nullptr;
    const float* microphone = inputs != nullptr && numInputs > 1 ? inputs[1] : nullptr;
    runStages (guitar, microphone, out0, out1, frames);

    // The stages have already run, so the recording tap has received its mix before the outputs
    // are cleared. Clearing processingEnabled makes the following blocks leave at the first check,
    // without running any stage.
    if (stopRequested.load (std::memory_order_relaxed))
    {
        silence (out0, frames);
        silence (out1, frames);
        processingEnabled.store (false, std::memory_order_relaxed);
    }
    processingActive.store (processingEnabled.load (std::memory_order_relaxed), std::memory_order_relaxed);

    const double elapsed = clock() - start;
    const double average = averageBlockTime.load (std::memory_order_relaxed);
    // Each block moves the average a fifth of the way towards its own time: an average of 2.0 ms
    // and a block of 3.0 ms give 2.2 ms. A separate load and store is enough because prepare and
    // release, the other writers, never overlap a block.
    averageBlockTime.store (average + (elapsed - average) * 0.2, std::memory_order_relaxed);
    if (times.measuringBlock)
    {
        times.add (CPKStageTimes::block, blockStart);
        times.add (CPKStageTimes::callback, callStart);
        times.publish();
        times.measuringBlock = false;
    }
}

void CPKAudioProcessor::stage (int kind, float** inputs, float** outputs, int frames) noexcept
{
    auto* engine = effectManager.load (std::memory_order_relaxed);
    if (engine == nullptr)
        return;
    auto& times = CPKStageTimes::shared();
    if (! times.measuringBlock)
    {
        engine->processStage (kind, inputs, outputs, frames);
        return;
    }
    const uint64_t start = CPKStageTimes::now();
    engine->processStage (kind, inputs, outputs, frames);
    // The input stage and the chain count their parts themselves.
    switch (kind)
    {
        case pickup: times.add (CPKStageTimes::pickup, start); break;
        case emphasis: times.add (CPKStageTimes::emphasis, start); break;
        case deEmphasis: times.add (CPKStageTimes::deEmphasis, start); break;
        case mainChain: times.add (CPKStageTimes::modules, start); break;
        case metronome: times.add (CPKStageTimes::metronome, start); break;
        case microphoneEcho: times.add (CPKStageTimes::echo, start); break;
        case loudness: times.add (CPKStageTimes::loudness, start); break;
        // countIn, inputMixer, inputFilterAndTuner and outputMixer end here, with no time added by
        // this function.
        default: break;
    }
}

void CPKAudioProcessor::runStages (const float* guitarIn, const float* microphoneIn, float* out0, float* out1,
                                   int frames) noexcept
{
    // Buffers lie blockSize apart, not frames apart: with a block size of 512, b[3] starts at
    // sample 1536 even for a block of 128 frames. This is why process refuses blocks longer than
    // blockSize.
    const auto n = static_cast<size_t> (blockSize);
    float* b[numScratchBuffers];
    for (int k = 0; k < numScratchBuffers; ++k)
        b[k] = scratch.data() + static_cast<size_t> (k) * n;
    // B1 is never written after prepare: it stands in for a missing input channel as well.
    auto* guitar = const_cast<float*> (guitarIn != nullptr ? guitarIn : b[1]);
    // The stage arrays hold non-const pointers, hence the cast. The device's input channels appear
    // below only in input lists and must stay that way.
    auto* microphone = const_cast<float*> (microphoneIn != nullptr ? microphoneIn : b[1]);

    {
        float* in[] = { guitar };
        float* out[] = { b[0], b[1] };
        stage (countIn, in, out, frames);
    }
    {
        float* music[] = { b[10], b[11] };
        if (auto* player = playerManager.load (std::memory_order_relaxed))
            player->processAudioBlock (music, frames);
        else
            silence (b[10], frames), silence (b[11], frames);
    }
    {
        float* riff[] = { b[2], b[3] };
        if (auto* audition = auditionManager.load (std::memory_order_relaxed))
            audition->processAudioBlock (riff, frames);
        else
            silence (b[2], frames), silence (b[3], frames);
    }
    {
        // The guitar fills both sides of the first pair and the riff is the second. Once this
        // stage has read b[2] and b[3], they are free for mainChain to overwrite.
        float* in[] = { guitar, guitar, b[2], b[3] };
        float* out[] = { b[4], b[5] };
        stage (inputMixer, in, out, frames);
    }
    {
        float* in[] = { b[4] };
        float* out[] = { b[0] };
        stage (inputFilterAndTuner, in, out, frames);
    }
    {
        // From here the signal moves back and forth between b[0] and b[4], so no stage writes the
        // buffer it reads. Changing the order means reassigning these buffers.
        float* in[] = { b[0] };
        float* out[] = { b[4] };
        stage (emphasis, in, out, frames);
    }
    {
        float* in[] = { b[4] };
        float* out[] = { b[0] };
        stage (pickup, in, out, frames);
    }
    {
        // The chain gets the pickup stage's result twice, as a left and right pair, and as third
        // input b[4], which still holds the signal from before the pickup stage. deEmphasis reuses
        // b[4] and so must come later.
        float* in[] = { b[0], b[0], b[4] };
        float* out[] = { b[2], b[3], b[5] };
        stage (mainChain, in, out, frames);
    }
    {
        float* in[] = { b[2], b[3] };
        float* out[] = { b[4], b[5] };
        stage (deEmphasis, in, out, frames);
    }
    {
        float* out[] = { b[6], b[7] };
        stage (metronome, nullptr, out, frames);
    }
    {
        float* in[] = { microphone, microphone };
        float* out[] = { b[8], b[9] };
        stage (microphoneEcho, in, out, frames);
    }
    // Read once: the recording tap must take the pair the mixer wrote in this very block.
    const bool mixer = outputMixerOn.load (std::memory_order_relaxed);
    if (mixer)
    {
        float* loudnessIn[] = { b[10], b[11] };
        float* loudnessOut[] = { b[12], b[13] };
        stage (loudness, loudnessIn, loudnessOut, frames);
        float* in[] = { b[4], b[5], b[8], b[9], b[12], b[13], b[6], b[6], b[1], b[1] };
        // deEmphasis has finished with b[2] and b[3], so they now carry the recording pair, apart
        // from what the device plays.
        float* out[] = { out0, out1, b[2], b[3] };
        stage (outputMixer, in, out, frames);
    }
    else
    {
        // Without the mixer the outputs carry the player alone: the device's output buffers may
        // still hold this block's input, which must not go back out raw.
        std::copy (b[10], b[10] + frames, out0);
        std::copy (b[11], b[11] + frames, out1);
    }
    if (auto* tap = recorder.load (std::memory_order_relaxed))
    {
        float* mix[] = { mixer ? b[2] : out0, mixer ? b[3] : out1 };
        tap->processRecord (mix, frames);
    }
}
