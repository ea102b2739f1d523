#pragma once

#include "externals/Kelpie/library/converters/CConverterChains.h"

#include <cstdint>
#include <memory>

// The converter family: one ready-built chain per pair of nominal rates, described as data. Each row
// names its chain, its stages in order (kind, taps, design rate, cut-off, factors, gain, stop-band
// attenuation) and, for DSD output, its modulator. A member serves every pair whose ratio equals its
// own. The roll-off variants are rows that take their parent's chain and design stage 2 again.
enum class ConverterMember : uint8_t
{
    // PCM to PCM
    CConverter44_1kHz_To_48kHz,
    CConverter44_1kHz_To_88_2kHz,
    CConverter44_1kHz_To_96kHz,
    CConverter44_1kHz_To_176_4kHz,
    CConverter44_1kHz_To_192kHz,
    CConverter48kHz_To_44_1kHz,
    CConverter48kHz_To_88_2kHz,
    CConverter48kHz_To_176_4kHz,
    CConverter88_2kHz_To_44_1kHz,
    CConverter88_2kHz_To_48kHz,
    CConverter96kHz_To_44_1kHz,
    CConverter176_4kHz_To_44_1kHz,
    CConverter176_4kHz_To_48kHz,
    CConverter192kHz_To_44_1kHz,
    // DSD to PCM
    CConverter2_8MHz_To_44_1kHz,
    CConverter2_8MHz_To_48kHz,
    CConverter2_8MHz_To_88_2kHz,
    CConverter2_8MHz_To_96kHz,
    CConverter2_8MHz_To_176_4kHz,
    CConverter2_8MHz_To_192kHz,
    CConverter5_6MHz_To_44_1kHz,
    CConverter5_6MHz_To_48kHz,
    CConverter11_2MHz_To_44_1kHz,
    CConverter11_2MHz_To_48kHz,
    // PCM to DSD
    CConverter44_1kHz_To_2_8MHz,
    CConverter44_1kHz_To_5_6MHz,
    CConverter44_1kHz_To_11_2MHz,
    CConverter48kHz_To_2_8MHz,
    CConverter48kHz_To_5_6MHz,
    CConverter48kHz_To_11_2MHz,
    CConverter88_2kHz_To_2_8MHz,
    CConverter96kHz_To_2_8MHz,
    CConverter176_4kHz_To_2_8MHz,
    CConverter192kHz_To_2_8MHz,
    // DSD to DSD
    CConverter2_8MHz_To_5_6MHz,
    CConverter2_8MHz_To_11_2MHz,
    CConverter5_6MHz_To_2_8MHz,
    CConverter11_2MHz_To_2_8MHz,
    // roll-off variants
    CConverter2_8MHz_To_176_4kHz_FastRolloff,
    CConverter2_8MHz_To_176_4kHz_SlowRolloff,
    CConverter2_8MHz_To_192kHz_FastRolloff,
    CConverter2_8MHz_To_192kHz_SlowRolloff,
    count
};

constexpr int converterMemberCount = static_cast<int> (ConverterMember::count);

enum class ChainKind : uint8_t
{
    pcm1,
    pcm2,
    pcm3,
    dsd2,
    dsd3
};

enum class StageKind : uint8_t
{
    none,
    decimation,   // CDecimationFilter: down by `down`
    oversampling, // COversamplingFilter: up by `up`
    rational,     // CFsConverter: up / down
    dsdFilter     // CDsdFilter with its built-in design
};

enum class SdmKind : uint8_t
{
    none,
    plain,       // CSdm5thCIFB
    filtered,    // CDsdFilteredSdm
    oversampling // COversamplingSdm with the row's ratio
};

struct StageDesign
{
    StageKind kind = StageKind::none;
    int taps = 0;
    int rate = 0;   // the design's reference rate, not necessarily the rate the stage runs at
    int cutoff = 0; // Hz at the design rate
    int up = 1;
    int down = 1;
    double gainDb = 0.0;
    double attenuationDb = 120.0;
};

struct ConverterRow
{
    ConverterMember id;
    const char* name;
    ChainKind chain;
    uint32_t inputRate;
    uint32_t outputRate;
    StageDesign stages[3];
    SdmKind sdm;
    int ratio;
    // A roll-off variant: its parent's chain, then stage 2 designed again as stages[1] says.
    bool variant;
    ConverterMember parent;
};

// +6.02 dB doubles a level: the DSD level convention relative to half modulation.
constexpr double converterLevelGainDb = 6.020599913279624;

const ConverterRow& converterRow (ConverterMember id) noexcept;
// The design of stage k (0 .. 2) as the built member holds it, a variant's redesign included.
StageDesign effectiveStage (ConverterMember id, int k) noexcept;
ChainKind effectiveChain (ConverterMember id) noexcept;

// The member built for the channel count, or null when the chain cannot run it (see isUsable). Allocation
// failures pass to the caller.
std::unique_ptr<CConverterDspBase> createConverterMember (ConverterMember id, int channels);
std::unique_ptr<CConverterPcmOutputDspBase> createPcmOutputMember (ConverterMember id, int channels);
std::unique_ptr<CConverterDsdOutputDspBase> createDsdOutputMember (ConverterMember id, int channels);

// The stage objects of a built member (null where its chain has none), for inspection.
struct ConverterStages
{
    CFirLpfBase* stage[3] = {};
    CSdm5thCIFB* sdm = nullptr;
};
ConverterStages stagesOf (CConverterDspBase& converter) noexcept;
