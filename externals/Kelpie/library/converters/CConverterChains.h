#pragma once

#include "externals/Kelpie/library/converters/CConverterDspBase.h"

#include <memory>
#include <tuple>
#include <vector>

class CFirLpfBase;
class CSimpleBufferPcm;
class CDsdFilteredSdm;

// Equal input and output rates, PCM: a copy.
class CConverterPcmOutputSameRate : public CConverterPcmOutputDspBase
{
public:
    explicit CConverterPcmOutputSameRate (int channels) : CConverterPcmOutputDspBase (channels) {}
    unsigned getDownFactor() const override { return 1; }
    unsigned getUpFactor() const override { return 1; }
    unsigned getLatency() const override { return 0; }
    void reset() override {}
    unsigned process (float** input, float** output, unsigned frames) override;
};

// Equal DSD rates: the DSD low-pass and the modulator, re-modulating the stream.
class CConverterDsdOutputSameRate : public CConverterDsdOutputDspBase
{
public:
    explicit CConverterDsdOutputSameRate (int channels);
    ~CConverterDsdOutputSameRate() override;
    unsigned getDownFactor() const override { return 1; }
    unsigned getUpFactor() const override { return 1; }
    unsigned getLatency() const override;
    void reset() override;
    unsigned process (float** input, unsigned char** output, unsigned frames) override;

private:
    std::unique_ptr<CDsdFilteredSdm> modulator;
};

// The stage chains. Which filters sit in the stage positions (and which modulator in sdm) is the
// family member's choice; it creates and owns them. Chains with more than one stage run each block in
// chunks through one 1024-frame buffer made at construction, so they serve one or two channels.
class CConverterPcmOutput1xStageDspBase : public CConverterPcmOutputDspBase
{
public:
    explicit CConverterPcmOutput1xStageDspBase (int channels) : CConverterPcmOutputDspBase (channels) {}
    unsigned getDownFactor() const override;
    unsigned getUpFactor() const override;
    unsigned getLatency() const override;
    void reset() override;
    unsigned process (float** input, float** output, unsigned frames) override;

    CFirLpfBase* stage1 = nullptr;
};

// The buffer and pointer tables shared by the chains that chunk.
class CConverterChunkBuffer
{
public:
    static constexpr unsigned bufferFrames = 1024;

    explicit CConverterChunkBuffer (int channels);
    ~CConverterChunkBuffer();

    bool holds (int channels) const noexcept;
    float** channels() noexcept;

    std::unique_ptr<CSimpleBufferPcm> buffer;
    std::vector<float*> inputPointers;
    std::vector<float*> outputPointers;
    std::vector<unsigned char*> bytePointers;
    std::vector<float*> middlePointers;
};

// The chains that chunk: the chunk buffer, the first stage (whose ratio sizes a chunk) and the check
// that a chunk holds frames at all. Ratio, delay and reset follow from the chain's stages(): its
// stages, the modulator last for DSD output, in the order a block runs through them.
template <typename Chain, typename Base>
class CChunkedStageChain : public Base
{
public:
    unsigned getDownFactor() const override;
    unsigned getUpFactor() const override;
    // Each stage's delay in input frames of the chain: scaled by the ratio of the stages before it.
    unsigned getLatency() const override;
    void reset() override;
    // Called by the member once its stages are in place: refuses a chunk of no frames.
    void stagesSet() { this->usable = this->usable && chunkInputFrames (CConverterChunkBuffer::bufferFrames) > 0; }

    CFirLpfBase* stage1 = nullptr;

protected:
    explicit CChunkedStageChain (int channels) : Base (channels), work (channels) { this->usable = work.holds (channels); }
    // The input frames whose first-stage output fills bufferFrames of the buffer.
    unsigned chunkInputFrames (unsigned bufferFrames) const;

    CConverterChunkBuffer work;
};

class CConverterPcmOutput2xStageDspBase
    : public CChunkedStageChain<CConverterPcmOutput2xStageDspBase, CConverterPcmOutputDspBase>
{
public:
    explicit CConverterPcmOutput2xStageDspBase (int channels) : CChunkedStageChain (channels) {}
    unsigned process (float** input, float** output, unsigned frames) override;
    auto stages() const { return std::tuple (stage1, stage2); }

    CFirLpfBase* stage2 = nullptr;
};

class CConverterPcmOutput3xStageDspBase
    : public CChunkedStageChain<CConverterPcmOutput3xStageDspBase, CConverterPcmOutputDspBase>
{
public:
    explicit CConverterPcmOutput3xStageDspBase (int channels) : CChunkedStageChain (channels) {}
    unsigned process (float** input, float** output, unsigned frames) override;
    auto stages() const { return std::tuple (stage1, stage2, stage3); }

    CFirLpfBase* stage2 = nullptr;
    CFirLpfBase* stage3 = nullptr;
};

class CConverterDsdOutput2xStageDspBase
    : public CChunkedStageChain<CConverterDsdOutput2xStageDspBase, CConverterDsdOutputDspBase>
{
public:
    explicit CConverterDsdOutput2xStageDspBase (int channels) : CChunkedStageChain (channels) {}
    unsigned process (float** input, unsigned char** output, unsigned frames) override;
    auto stages() const { return std::tuple (stage1, sdm); }
    void setSdm (CSdm5thCIFB* m) noexcept { sdm = m; }
};

class CConverterDsdOutput3xStageDspBase
    : public CChunkedStageChain<CConverterDsdOutput3xStageDspBase, CConverterDsdOutputDspBase>
{
public:
    explicit CConverterDsdOutput3xStageDspBase (int channels) : CChunkedStageChain (channels) {}
    unsigned process (float** input, unsigned char** output, unsigned frames) override;
    auto stages() const { return std::tuple (stage1, stage2, sdm); }
    // The first stage fills the buffer only up to where stage 2 writes: a chunk is smaller.
    void stagesSet();
    // Where stage 2 writes in each buffer channel.
    unsigned getMiddleOffset() const noexcept;

    CFirLpfBase* stage2 = nullptr;
    void setSdm (CSdm5thCIFB* m) noexcept { sdm = m; }
};

extern template class CChunkedStageChain<CConverterPcmOutput2xStageDspBase, CConverterPcmOutputDspBase>;
extern template class CChunkedStageChain<CConverterPcmOutput3xStageDspBase, CConverterPcmOutputDspBase>;
extern template class CChunkedStageChain<CConverterDsdOutput2xStageDspBase, CConverterDsdOutputDspBase>;
extern template class CChunkedStageChain<CConverterDsdOutput3xStageDspBase, CConverterDsdOutputDspBase>;
