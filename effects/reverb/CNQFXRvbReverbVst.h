#pragma once

#include "effects/framework/CNQFXTableModelVst.h"
#include "effects/framework/ModelRecords.h"
#include "effects/framework/ValueHandOver.h"

#include <atomic>
#include <cstdint>
#include <memory>

// The Reverb family: eleven reverbs that share one network and differ only in their voicing and
// the defaults of their six parameters. The network: a pre-delay, a fixed state-variable low-pass,
// two series all-pass diffusers and a tank of two cross-coupled branches (damping low-pass, high-pass,
// two all-passes and a delay each). Every stored value is written one sample after it is computed and
// read back one sample before it is used; those one-sample registers are part of the loop lengths.
//
// Threads: setValue designs the targets under the framework's writer lock [message] and hands them
// over whole (ValueHandOver); processAudio [audio] takes them at block start and owns the tank and its
// lines. resetState and loadDefaults only raise a counter: the audio thread clears at its next block.
class CNQFXRvbReverbVst : public CNQFXTableModelVst
{
public:
    static constexpr VstInt32 kModuleCode = makeFourCC ('e', 'h', 'p', 'l');

    // The value texts in table order; one network, so every model of the family shows its values alike.
    static constexpr ValueTextRule kValueTexts[] = {
        textRule (ValueFormat::tenthPlusOne), // TIME
        textRule (ValueFormat::tenth),        // LO DAMP
        textRule (ValueFormat::tenth),        // HI DAMP
        textRule (ValueFormat::integer),      // PRE DELAY
        textRule (ValueFormat::tenth),        // MIX
        textRule (ValueFormat::tenth),        // INPUT
    };

    // What a parameter slot does; the echo unit orders the same six differently.
    enum class Role : std::uint8_t
    {
        time,
        lowDamp,
        highDamp,
        preDelay,
        mix,
        input
    };
    static constexpr Role kReverbRoles[6] = {Role::time, Role::lowDamp, Role::highDamp,
                                             Role::preDelay, Role::mix, Role::input};

    // A model's voicing: the span TIME covers, the lower corner of LO DAMP, the input filter and the
    // network's gains and lengths (samples, the same at every rate).
    struct Voicing
    {
        float decayLow;
        float decayHigh;
        float lowDampCornerHz;
        float inputFilterCoefficient;
        float diffuserGain1;
        float diffuserGain2;
        float tankGain1;
        float tankGain2;
        std::int32_t diffuserLength1;
        std::int32_t diffuserLength2;
        std::int32_t tankAllpassLengthA1;
        std::int32_t tankAllpassLengthA2;
        std::int32_t tankAllpassLengthB1;
        std::int32_t tankAllpassLengthB2;
        std::int32_t tankDelayLengthA;
        std::int32_t tankDelayLengthB;
    };

    // The targets the block routine glides to and the lengths it reads with, handed over whole.
    struct Targets
    {
        float decayTarget = 0.0f;
        float lowDampTarget = 0.0f;
        float highDampTarget = 0.0f;
        float mixTarget = 0.0f;
        float inputGainTarget = 0.0f;
        std::int32_t preDelayLength = 0;
    };

    ~CNQFXRvbReverbVst() override;

    void loadDefaults() noexcept override;

    // [writer] The targets as designed so far (tests and tools).
    Targets designedTargets() const noexcept { return targets.design(); }
    const Voicing& voicing() const noexcept { return voice; }

    // Bytes the block routine clears on a reset (its lines).
    static std::size_t clearedBytes() noexcept;

protected:
    CNQFXRvbReverbVst (audioMasterCallback audioMaster, const TableModelSpec& spec, const Voicing& voicing,
                       const Role* roles = kReverbRoles);

    void valueChanged (VstInt32 index, std::int32_t value) noexcept override;
    void processAudio (float** in, float** out, VstInt32 frames) noexcept override; // [audio]
    void clearSignalState() noexcept override;

private:
    struct Tank;

    void serveClears (Tank& t) noexcept; // [audio]

    const Voicing voice;
    const Role* const roles;
    ValueHandOver<Targets> targets;
    std::unique_ptr<Tank> tank; // [audio] running state and lines
    std::atomic<std::uint32_t> clearRequests {0};
    std::atomic<std::uint32_t> restartRequests {0};
};
