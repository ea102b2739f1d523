/*
 * Runs the filter stages and the modulator that make up a converter. The multi-stage chains cut a
 * block into chunks sized so that the first stage's output fits a shared work buffer, then pass
 * each chunk through the stages in order. Ratios and latency are worked out from the same list of
 * stages, so they follow the chain's make-up. The modulator calls go through the pointer sdm and
 * have a fallback for when it is null. Filters and modulator keep history between calls, so
 * consecutive blocks of one stream must arrive in order.
 */
#include "externals/Kelpie/library/converters/CConverterChains.h"

#include "externals/Kelpie/library/dsp/CDsdFilteredSdm.h"
#include "externals/Kelpie/library/dsp/CFirLpfBase.h"
#include "externals/Kelpie/library/dsp/CSdm5thCIFB.h"
#include "externals/Kelpie/library/transport/CSimpleBufferPcm.h"
#include "externals/Kelpie/library/util/CPcmKernels.h"
#include "externals/Kelpie/library/util/DsdUtil.h"

#include <algorithm>
#include <type_traits>

// ---- modulator calls of the DSD-output base

unsigned CConverterDsdOutputDspBase::modulate (float** input, unsigned char** output, unsigned frames)
{
    // Without a modulator the buffer is still filled with silence, but the answer is 0 bits, so a
    // caller that goes by the count writes nothing.
    if (sdm == nullptr)
    {
        kelpie::fillDsdSilence (static_cast<uint8_t* const*> (output), static_cast<uint32_t> (frames / 8),
                                static_cast<uint32_t> (std::max (numChannels, 0)), uint32_t {0}, false);
        return 0;
    }
    // The qualified name switches off virtual dispatch: even when sdm points to a CDsdFilteredSdm,
    // the samples go straight to the fifth-order modulator and past the derived class's process.
    // The same-rate fades and splices rely on this path.
    const int bits = sdm->CSdm5thCIFB::process (input, output, static_cast<int> (frames));
    return static_cast<unsigned> (std::max (bits, 0));
}

float CConverterDsdOutputDspBase::getSdmIntegratorValue (int stage, int channel) const
{
    return sdm != nullptr ? sdm->getIntegratorValue (stage, channel) : 0.0f;
}

bool CConverterDsdOutputDspBase::setSdmDither (bool on)
{
    return sdm != nullptr ? sdm->setDither (on) : false;
}

bool CConverterDsdOutputDspBase::isSdmOverloaded()
{
    return sdm != nullptr && sdm->isOverloaded();
}

float CConverterDsdOutputDspBase::getSdmInputLevelDb (int channel)
{
    // The fixed floor of -200 stands for no level when there is no modulator to ask.
    return sdm != nullptr ? sdm->getInputLevelDb (channel) : -200.0f;
}

void CConverterDsdOutputDspBase::resetSdm()
{
    if (sdm != nullptr)
        sdm->resetModulator();
}

// ---- same rate

unsigned CConverterPcmOutputSameRate::process (float** input, float** output, unsigned frames)
{
    kelpie::copyChannelSamples (input, output, frames, static_cast<uint16_t> (numChannels), 0, 0);
    return frames;
}

CConverterDsdOutputSameRate::CConverterDsdOutputSameRate (int channels) : CConverterDsdOutputDspBase (channels)
{
    modulator = std::make_unique<CDsdFilteredSdm> (channels);
    // sdm only borrows the object that modulator owns. Setting it lets the base's modulate, dither
    // and integrator calls work on this converter.
    sdm = modulator.get();
    usable = modulator->isUsable();
}

CConverterDsdOutputSameRate::~CConverterDsdOutputSameRate()
{
    // The modulator member is destroyed before the base class destructor runs, so the borrowed
    // pointer is cleared first and never dangles there.
    sdm = nullptr;
}

unsigned CConverterDsdOutputSameRate::getLatency() const
{
    return modulator->getDelay();
}

void CConverterDsdOutputSameRate::reset()
{
    modulator->reset();
}

unsigned CConverterDsdOutputSameRate::process (float** input, unsigned char** output, unsigned frames)
{
    // Uses the modulator's own process, unlike modulate. A negative answer becomes 0, as it would
    // otherwise turn into a huge unsigned count.
    return static_cast<unsigned> (std::max (modulator->process (input, output, static_cast<int> (frames)), 0));
}

// ---- the chains' ratios and delays

namespace
{
template <typename... Stage>
unsigned downFactorOf (const Stage*... stages)
{
    // A fold over * has no value for an empty list, so at least one stage must be passed.
    return (stages->getDownFactor() * ...);
}

template <typename... Stage>
unsigned upFactorOf (const Stage*... stages)
{
    return (stages->getUpFactor() * ...);
}

// The chain's delay in input frames: each stage's own delay, scaled by the ratio of the stages
// before it.
template <typename... Stage>
unsigned latencyOf (const Stage*... stages)
{
    // The factors are updated after each stage's delay is added, so a stage is scaled only by
    // those before it. A first stage with delay 100 and ratio 2 up, then a second with delay 60,
    // give 100 + 60 x 1 / 2 = 130 input frames. Each division rounds down.
    unsigned total = 0, down = 1, up = 1;
    ((total += stages->getDelay() * down / up, down *= stages->getDownFactor(), up *= stages->getUpFactor()), ...);
    return total;
}

template <typename... Stage>
void resetAll (Stage*... stages)
{
    (stages->reset(), ...);
}
} // namespace

// ---- one stage

unsigned CConverterPcmOutput1xStageDspBase::getDownFactor() const
{
    return downFactorOf (stage1);
}

unsigned CConverterPcmOutput1xStageDspBase::getUpFactor() const
{
    return upFactorOf (stage1);
}

unsigned CConverterPcmOutput1xStageDspBase::getLatency() const
{
    return latencyOf (stage1);
}

void CConverterPcmOutput1xStageDspBase::reset()
{
    resetAll (stage1);
}

unsigned CConverterPcmOutput1xStageDspBase::process (float** input, float** output, unsigned frames)
{
    // An unusable chain answers 0 frames and leaves the output untouched.
    return usable ? stage1->process (input, output, frames) : 0;
}

// ---- the chunk buffer

CConverterChunkBuffer::CConverterChunkBuffer (int channels)
{
    // Sample storage is kept for two channels at most, while the pointer tables follow the
    // requested count. For 5 channels the tables have 5 entries and the buffer 2, and holds(5)
    // then answers false.
    const auto held = static_cast<unsigned> (std::clamp (channels, 0, 2));
    buffer = std::make_unique<CSimpleBufferPcm> (bufferFrames, held);
    const auto n = static_cast<size_t> (std::max (channels, 0));
    inputPointers.assign (n, nullptr);
    outputPointers.assign (n, nullptr);
    bytePointers.assign (n, nullptr);
    middlePointers.assign (n, nullptr);
}

CConverterChunkBuffer::~CConverterChunkBuffer() = default;

bool CConverterChunkBuffer::holds (int channels) const noexcept
{
    return channels >= 1 && static_cast<unsigned> (channels) <= buffer->getChannelCount();
}

float** CConverterChunkBuffer::channels() noexcept
{
    return buffer->getBuffers();
}

namespace
{
constexpr unsigned C = CConverterChunkBuffer::bufferFrames;

// Cuts a block into chunks of at most N input frames; for each, points the tables at the chunk's
// input and at where its output goes (in bytes of eight samples for DSD output) and runs the stages,
// which answer the output they added.
template <typename Out, typename Stages>
unsigned forEachChunk (int channels, float** input, Out** output, unsigned frames, unsigned N, std::vector<float*>& in,
                       std::vector<Out*>& out, Stages&& stages)
{
    // For DSD, produced counts bits while the pointers step in bytes: after 4096 bits the next
    // chunk starts at byte 512. The output of a chunk must therefore be a multiple of 8 bits, or
    // the next one would begin inside a byte already written.
    constexpr unsigned perUnit = std::is_same_v<Out, unsigned char> ? 8 : 1;
    unsigned done = 0, produced = 0;
    while (true)
    {
        for (int c = 0; c < channels; ++c)
        {
            in[static_cast<size_t> (c)] = input[c] + done;
            out[static_cast<size_t> (c)] = output[c] + produced / perUnit;
        }
        // The last chunk may be shorter than N. N must be above zero, since done would otherwise
        // never advance and the loop would not end.
        const unsigned n = std::min (frames - done, N);
        done += n;
        produced += stages (n);
        if (done >= frames)
            return produced;
    }
}
} // namespace

template <typename Chain, typename Base>
unsigned CChunkedStageChain<Chain, Base>::chunkInputFrames (unsigned bufferFrames) const
{
    // The most input frames whose output from stage1 fits the given space: for 1000 frames and a
    // stage of 2 up to 1 down, 500. The result can be 0 when the space is small against the
    // upsampling.
    return bufferFrames * stage1->getDownFactor() / stage1->getUpFactor();
}

template <typename Chain, typename Base>
unsigned CChunkedStageChain<Chain, Base>::getDownFactor() const
{
    // The derived class supplies its stages as a tuple through stages(), reached by a static cast
    // instead of a virtual call. The tuple's order must be the processing order, as latencyOf
    // depends on it.
    return std::apply ([] (const auto*... s) { return downFactorOf (s...); }, static_cast<const Chain&> (*this).stages());
}

template <typename Chain, typename Base>
unsigned CChunkedStageChain<Chain, Base>::getUpFactor() const
{
    return std::apply ([] (const auto*... s) { return upFactorOf (s...); }, static_cast<const Chain&> (*this).stages());
}

template <typename Chain, typename Base>
unsigned CChunkedStageChain<Chain, Base>::getLatency() const
{
    return std::apply ([] (const auto*... s) { return latencyOf (s...); }, static_cast<const Chain&> (*this).stages());
}

template <typename Chain, typename Base>
void CChunkedStageChain<Chain, Base>::reset()
{
    std::apply ([] (auto*... s) { resetAll (s...); }, static_cast<const Chain&> (*this).stages());
}

// ---- two stages, PCM

unsigned CConverterPcmOutput2xStageDspBase::process (float** input, float** output, unsigned frames)
{
    // Zero frames have to be turned away here, because forEachChunk runs its stages once before it
    // tests for the end.
    if (frames == 0 || ! usable)
        return 0;
    return forEachChunk (numChannels, input, output, frames, chunkInputFrames (C), work.inputPointers, work.outputPointers, [this] (unsigned n) {
        const unsigned m = stage1->process (work.inputPointers.data(), work.channels(), n);
        return stage2->process (work.channels(), work.outputPointers.data(), m);
    });
}

// ---- three stages, PCM

unsigned CConverterPcmOutput3xStageDspBase::process (float** input, float** output, unsigned frames)
{
    if (frames == 0 || ! usable)
        return 0;
    return forEachChunk (numChannels, input, output, frames, chunkInputFrames (C), work.inputPointers, work.outputPointers, [this] (unsigned n) {
        const unsigned m1 = stage1->process (work.inputPointers.data(), work.channels(), n);
        // The second stage reads and writes the same buffer, so it must be able to work in place,
        // and its output must fit bufferFrames as well.
        const unsigned m2 = stage2->process (work.channels(), work.channels(), m1);
        return stage3->process (work.channels(), work.outputPointers.data(), m2);
    });
}

// ---- two stages, DSD

unsigned CConverterDsdOutput2xStageDspBase::process (float** input, unsigned char** output, unsigned frames)
{
    if (frames == 0 || ! usable)
        return 0;
    return forEachChunk (numChannels, input, output, frames, chunkInputFrames (C), work.inputPointers, work.bytePointers, [this] (unsigned n) {
        const unsigned m = stage1->process (work.inputPointers.data(), work.channels(), n);
        // The modulator turns each of the m samples into one bit, so the count it answers is in
        // bits, as forEachChunk expects for byte output.
        return static_cast<unsigned> (sdm->process (work.channels(), work.bytePointers.data(), static_cast<int> (m)));
    });
}

// ---- three stages, DSD

unsigned CConverterDsdOutput3xStageDspBase::getMiddleOffset() const noexcept
{
    const unsigned M2 = stage2->getDownFactor(), L2 = stage2->getUpFactor();
    // Splits the work buffer so that stage2 reads from the front part and writes behind it. With a
    // ratio of 2 up to 1 down and 3000 frames, the offset is 1000: 1000 frames go in and the 2000
    // that come out fill the rest exactly.
    return C * M2 / (M2 + L2);
}

void CConverterDsdOutput3xStageDspBase::stagesSet()
{
    // If the front part cannot take the output of even one input frame, the chunk size would be 0
    // and process could not advance, so the chain is marked unusable.
    usable = usable && chunkInputFrames (getMiddleOffset()) > 0;
}

unsigned CConverterDsdOutput3xStageDspBase::process (float** input, unsigned char** output, unsigned frames)
{
    const unsigned R = getMiddleOffset();
    float** buffer = work.channels();
    for (size_t c = 0; c < work.middlePointers.size() && c < work.buffer->getChannelCount(); ++c)
        work.middlePointers[c] = buffer[c] + R;
    if (frames == 0 || ! usable)
        return 0;
    // The chunk is sized by R and not by the whole buffer, so the output of stage1 stays clear of
    // the region that stage2 writes.
    return forEachChunk (numChannels, input, output, frames, chunkInputFrames (R), work.inputPointers, work.bytePointers, [this, buffer] (unsigned n) {
        const unsigned m1 = stage1->process (work.inputPointers.data(), buffer, n);
        const unsigned m2 = stage2->process (buffer, work.middlePointers.data(), m1);
        return static_cast<unsigned> (sdm->process (work.middlePointers.data(), work.bytePointers.data(), static_cast<int> (m2)));
    });
}

// The member templates are defined in this source file, so other sources can link to them only
// through these instantiations. A new chain type needs its own line here.
template class CChunkedStageChain<CConverterPcmOutput2xStageDspBase, CConverterPcmOutputDspBase>;
template class CChunkedStageChain<CConverterPcmOutput3xStageDspBase, CConverterPcmOutputDspBase>;
template class CChunkedStageChain<CConverterDsdOutput2xStageDspBase, CConverterDsdOutputDspBase>;
template class CChunkedStageChain<CConverterDsdOutput3xStageDspBase, CConverterDsdOutputDspBase>;
