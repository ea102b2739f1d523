#pragma once

#include "effects/framework/CNQFXTableModelVst.h"
#include "effects/framework/ModelRecords.h"
#include "effects/framework/ValueHandOver.h"

#include <atomic>
#include <cstdint>
#include <memory>

// The high-definition reverb family: three models of one network with a 22-entry table that the
// engine's voicing editor sets in full. Values are limited to their records' ranges; loadDefaults
// changes nothing, so a model keeps its voicing until the engine sets new values.
//
// The network is a figure-of-eight plate tank (input diffusers, two cross-coupled halves each with a
// modulated all-pass, two delays and a second all-pass, signed output taps) with its lengths given at
// 48 kHz and scaled by SIZE, a two-band equaliser and a one-pole low-pass before the pre-delay, and a
// low shelf in the loop for the bass decay.
//
// Threads: setValue designs the coefficients under the writer lock [message] and hands the whole set
// over (a band's five coefficients, the shelf, the 22 SIZE lengths arrive together); the block routine
// [audio] owns the memories and lines. A SIZE change re-lengthens the lines without clearing them.
class CNQFXRvbCalyxVst : public CNQFXTableModelVst
{
public:
    static constexpr const char* kFamilyName = "CALYX";
    static constexpr int kNumSizedLengths = 22;

    // The spaces of the family: one network, one table, a defaults column each.
    enum class Space : std::uint8_t
    {
        room,
        chamber,
        hall,
    };
    static const TableModelSpec& spaceDescription (Space space) noexcept;

    // The family's value texts in table order; the models differ only in their defaults, so the
    // voicing editor shows every one of them alike.
    static constexpr const char* kOnOffNames[] = {"OFF", "ON"};
    static constexpr ValueTextRule kValueTexts[] = {
        textRule (ValueFormat::tenth),                   // PRE LPF
        textRule (ValueFormat::integer),                 // PRE DELAY
        textRule (ValueFormat::tenth),                   // TIME
        textRule (ValueFormat::tenth),                   // HI DAMP
        textRule (ValueFormat::tenth),                   // LO GAIN
        textRule (ValueFormat::tenth),                   // MIX
        textRule (ValueFormat::tenth),                   // INPUT
        textNames (ValueFormat::zeroOrNot, kOnOffNames), // BAND1
        textRule (ValueFormat::frequencyStep),           // BAND1 Fc
        textRule (ValueFormat::tenth),                   // BAND1 Q
        textRule (ValueFormat::tenth),                   // BAND1 GAIN
        textNames (ValueFormat::zeroOrNot, kOnOffNames), // BAND2
        textRule (ValueFormat::frequencyStep),           // BAND2 Fc
        textRule (ValueFormat::tenth),                   // BAND2 Q
        textRule (ValueFormat::tenth),                   // BAND2 GAIN
        textRule (ValueFormat::integer),                 // DIFFUSION1
        textRule (ValueFormat::integer),                 // DIFFUSION2
        textRule (ValueFormat::integer),                 // SIZE
        textRule (ValueFormat::integer),                 // DIFFUSION
        textRule (ValueFormat::frequencyStep),           // BASS CROSSOVER
        textRule (ValueFormat::rateStep),                // RATE
        textRule (ValueFormat::integer),                 // DEPTH
    };

    // Everything the block routine reads besides its memories, handed over as one set.
    struct Coefficients
    {
        float inputGainTarget = 0.0f;
        float band1[5] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f}; // b0, b1, b2, c1, c2 (feedback signs folded in)
        float band2[5] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        float preFilterTarget = 0.0f;
        float g1 = 0.0f; // input diffusers 1 and 2
        float g2 = 0.0f; // input diffusers 3 and 4
        std::int32_t preDelayLength = 0;
        std::int32_t inputLengths[4] = {};
        // In table order: DL1, DR1, DL2, DR2, (ML, MR as floats below), AL, AR, then the 14 output taps.
        std::int32_t lengths[kNumSizedLengths] = {};
        float modulatedLengthLeft = 0.0f;
        float modulatedLengthRight = 0.0f;
        float decay = 0.0f;       // g
        float dampTarget = 0.0f;
        float tankDiffusion = 0.0f; // gD, negative
        float secondDiffusion = 0.0f; // gD2
        float shelfB0 = 0.0f, shelfB1 = 0.0f, shelfC = 0.0f;
        std::uint32_t lfoIncrement = 0;
        float depth = 0.0f;
        float wetTarget = 0.0f;
        float dryTarget = 0.0f;
    };

    ~CNQFXRvbCalyxVst() override;

    Coefficients designedCoefficients() const noexcept { return coefficients.design(); } // [writer]
    static std::size_t clearedBytes() noexcept;

protected:
    CNQFXRvbCalyxVst (audioMasterCallback audioMaster, const TableModelSpec& spec);

    void valueChanged (VstInt32 index, std::int32_t value) noexcept override;
    void processAudio (float** in, float** out, VstInt32 frames) noexcept override; // [audio]
    void clearSignalState() noexcept override;

private:
    struct Network;

    void designBand (int band, Coefficients& c) const noexcept;
    void designShelf (Coefficients& c) const noexcept;
    void updateSizeLengths (Coefficients& c) const noexcept;

    // Converted values the coupled designs read [writer].
    struct Band
    {
        bool on = false;
        float hz = 1000.0f;
        float q = 1.0f;
        float gainDb = 0.0f;
    };
    Band bands[2];
    float sizeFactor = 1.0f;
    float crossoverHz = 0.0f;
    float loGainDb = 0.0f;
    float rateHz = 0.0f;
    float crossoverTangent = 0.0f;

    ValueHandOver<Coefficients> coefficients;
    std::unique_ptr<Network> net; // [audio]
    std::atomic<std::uint32_t> clearRequests {0};
};
