/*
 * Turns four rows of constants into the parameter tables, specs and voicings that the echo class
 * hands out for its models. Each row is expanded by tableOf at compile time into an EchoTable, and
 * specOf then builds a spec that points into that table. The two lookup methods index these static
 * arrays by the Model value, so the references they return hold for the life of the program. Row
 * order must therefore match the order of the Model enum.
 */
#include "effects/delay/CNQFXDlyEcho1Vst.h"

#include "effects/framework/ModelRecords.h"

#include <array>
#include <cstddef>

// The echo line's four models: TIME, FEEDBACK, TONE, the model's own fourth knob where it has
// one, MIX, FACTOR and INPUT, with one row of ranges, defaults and voicing per model.
namespace
{
using EchoVoicing = CNQFXDlyEcho1Vst::EchoVoicing;

constexpr std::size_t kModels = 4;
// Six knobs are common to the models and EchoKnob adds at most one, so seven slots are enough;
// ANALOG DELAY fills six.
constexpr std::size_t kMaxEchoParameters = 7;

// The fourth knob.
enum class EchoKnob : std::uint8_t
{
    none,
    loDamp, // ECHO PLUS: the loop's low cut
    speed,  // MOD DELAY: the swing's rate
    sens,   // SWEEP DELAY: how far the envelope of input 3 shortens the delay
};

struct EchoModelRow
{
    const char* name;
    VstInt32 uniqueId;
    // Chosen so that TIME moves in 1 ms steps up to the shared top of 2000: ECHO PLUS has 2000 -
    // 26 + 1 = 1975, MOD DELAY 2000 - 3 + 1 = 1998. Change it together with timeMin.
    std::int32_t timeSteps;
    float timeMin, timeDefault; // ms
    float feedbackDefault, toneDefault;
    EchoKnob knob;
    float knobDefault;
    float mixDefault;
    EchoVoicing voicing;
};

// A voicing field left out of a row keeps its default from EchoVoicing. A depthComplement of 1
// means no modulation depth; the one of ECHO PLUS is 1 - 1241 x 2^-23.
constexpr EchoModelRow kRows[kModels] = {
    {"ECHO PLUS",
     makeFourCC ('D', 'E', 'E', 'P'),
     1975,
     26.0f,
     315.0f,
     38.0f,
     59.0f,
     EchoKnob::loDamp,
     19.0f,
     65.0f,
     {.depthComplement = 0.99985206127166748f,
      .toneDamping = 0.875f,
      .fixedLfo = true,
      .glideHz = 1.0f,
      .lowCutFromLoDamp = true}},
    {"ANALOG DELAY",
     makeFourCC ('D', 'E', 'A', 'D'),
     2000,
     1.0f,
     378.0f,
     34.0f,
     59.0f,
     EchoKnob::none,
     0.0f,
     65.0f,
     {.depthComplement = 1.0f, .toneDamping = 0.875f, .fixedLfo = true, .glideHz = 1.0f}},
    {"MOD DELAY",
     makeFourCC ('D', 'E', 'M', 'D'),
     1998,
     3.0f,
     457.0f,
     39.0f,
     63.0f,
     EchoKnob::speed,
     16.0f,
     70.0f,
     {.depthComplement = 0.99996817111968994f, .toneDamping = 1.0f, .glideHz = 1.7f, .lowCutFollowsRate = true}},
    {"SWEEP DELAY",
     makeFourCC ('D', 'E', 'S', 'D'),
     1975,
     26.0f,
     457.0f,
     39.0f,
     63.0f,
     EchoKnob::sens,
     53.0f,
     70.0f,
     {.depthComplement = 0.99986732006072998f,
      .toneDamping = 1.0f,
      .envelopeDecay = 0.99951183795928955f,
      .glideHz = 0.69f}},
};

using EchoTable = ModelTable<kMaxEchoParameters>;

constexpr EchoTable tableOf (const EchoModelRow& row)
{
    EchoTable t;
    t.add (makeRecord ("TIME", "ms", 4, row.timeSteps, row.timeMin, 2000.0f, row.timeDefault, 1, 1, 1),
           textRule (ValueFormat::integer));
    t.add (makeRecord ("FEEDBACK", "", 0, 101, 0.0f, 100.0f, row.feedbackDefault, 1, 0, 0),
           textRule (ValueFormat::tenth));
    t.add (makeRecord ("TONE", "", 0, 91, 0.0f, 90.0f, row.toneDefault, 1, 0, 0), textRule (ValueFormat::tenthPlusOne));
    // The fourth knob goes between TONE and MIX, so MIX, FACTOR and INPUT move up one index in the
    // models that have it.
    if (row.knob == EchoKnob::loDamp)
        t.add (makeRecord ("LO DAMP", "", 0, 101, 0.0f, 100.0f, row.knobDefault, 1, 0, 0),
               textRule (ValueFormat::tenth));
    if (row.knob == EchoKnob::speed)
        t.add (makeRecord ("SPEED", "Hz", 8, 101, 0.0f, 100.0f, row.knobDefault, 1, 0, 0),
               textRule (ValueFormat::speed));
    if (row.knob == EchoKnob::sens)
        t.add (makeRecord ("SENS", "", 0, 101, 0.0f, 100.0f, row.knobDefault, 1, 0, 0), textRule (ValueFormat::tenth));
    t.add (makeRecord ("MIX", "", 0, 101, 0.0f, 100.0f, row.mixDefault, 1, 0, 0), textRule (ValueFormat::tenth));
    t.add (makeRecord ("FACTOR", "", 1, 12, 0.0f, 11.0f, 6.0f, 0, 0, 0), textRule (ValueFormat::factor));
    t.add (makeRecord ("INPUT", "", 0, 101, 0.0f, 100.0f, 100.0f, 1, 0, 0), textRule (ValueFormat::tenth));
    return t;
}

constexpr EchoTable kTables[kModels] = {tableOf (kRows[0]), tableOf (kRows[1]), tableOf (kRows[2]), tableOf (kRows[3])};

TableModelSpec specOf (std::size_t m) noexcept
{
    const bool speed = kRows[m].knob == EchoKnob::speed;
    // FACTOR and INPUT are the last two rows, so they are counted back from the end: with seven
    // rows FACTOR is index 5, with the six of ANALOG DELAY it is 4. Taking one off the count
    // leaves INPUT out of the program parameters.
    return TableModelSpec{
        .displayName = kRows[m].name,
        .uniqueId = kRows[m].uniqueId,
        .numInputs = 3, // the third is the sweep's key
        .records = kTables[m].records.data(),
        .texts = kTables[m].texts.data(),
        .numParameters = kTables[m].count,
        .numProgramParameters = kTables[m].count - 1,
        .tapForm = TapForm::delayTime,
        .tapParameter = 0,
        .factorParameter = kTables[m].count - 2,
        .tapTimeoutSeconds = 2.0f,
        .speedTable = speed ? modulationSpeedTable() : nullptr,
        .speedTableSize = speed ? kModulationSpeedSteps : 0,
    };
}

const TableModelSpec kSpecs[kModels] = {specOf (0), specOf (1), specOf (2), specOf (3)};
} // namespace

const TableModelSpec& CNQFXDlyEcho1Vst::modelDescription (Model model) noexcept
{
    return kSpecs[static_cast<std::size_t> (model)];
}

const CNQFXDlyEcho1Vst::EchoVoicing& CNQFXDlyEcho1Vst::modelVoicing (Model model) noexcept
{
    return kRows[static_cast<std::size_t> (model)].voicing;
}
