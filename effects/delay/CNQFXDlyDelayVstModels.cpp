/*
 * Expands four short rows into the full parameter tables and specifications of the delay family.
 * Each row passes through tableOf to become a record table, and specOf then builds a specification
 * that points into that table. modelDescription and modelVoicing hand out references to these
 * static objects by model number, so a model's table and its voicing come from the same row.
 */
#include "effects/delay/CNQFXDlyDelayVst.h"

#include "effects/framework/ModelRecords.h"

#include <array>
#include <cstddef>

// The Delay family's four models: one parameter table, with the extra tap parameter at index 4
// where the voicing has one, and one row of values per model.
namespace
{
using Model = CNQFXDlyDelayVst::Model;
using DelayVoicing = CNQFXDlyDelayVst::DelayVoicing;

constexpr std::size_t kModels = 4;
constexpr std::size_t kMaxDelayParameters = 10;

struct DelayModelRow
{
    const char* name;
    VstInt32 uniqueId;
    float timeDefault; // ms
    bool appendUnit;
    DelayVoicing voicing;
};

// Row order must follow the Model enumerators, which are used as indices. Voicing fields that are
// not named keep their defaults. RHYTHM DELAY starts at 504 ms with pattern 6, a ratio of 0.75,
// which puts its second tap at 378 ms.
constexpr DelayModelRow kRows[kModels] = {
    {"STEREO DELAY", makeFourCC ('D', 'D', 'S', 'D'), 756.0f, false, {}},
    {"CROSS DELAY", makeFourCC ('D', 'D', 'C', 'D'), 756.0f, false, {.tapRatio = 0.5f, .tapMode = 1, .crossFeed = 1}},
    {"2TAP DELAY",
     makeFourCC ('D', 'D', '2', 'T'),
     756.0f,
     true,
     {.tapMode = -1, .doubleRatio = 1, .extraParameter = 1}},
    {"RHYTHM DELAY",
     makeFourCC ('D', 'D', 'R', 'H'),
     504.0f,
     true,
     {.tapMode = -1, .tapMixOn = 1, .extraParameter = 2}},
};

using DelayTable = ModelTable<kMaxDelayParameters>;

// The order of the add calls is the parameter index, and roleOf in CNQFXDlyDelayVst relies on it;
// inserting or moving a record here means changing its arrays too.
constexpr DelayTable tableOf (const DelayModelRow& row)
{
    DelayTable t;
    t.add (makeRecord ("TIME", "ms", 4, 4000, 1.0f, 4000.0f, row.timeDefault, 0, 1, 1),
           textRule (ValueFormat::integer));
    t.add (makeRecord ("FEEDBACK", "", 0, 101, 0.0f, 100.0f, 44.0f, 1, 0, 0), textRule (ValueFormat::tenth));
    t.add (makeRecord ("TONE", "", 0, 91, 0.0f, 90.0f, 69.0f, 1, 0, 0), textRule (ValueFormat::tenthPlusOne));
    t.add (makeRecord ("DUCKING", "", 0, 101, 0.0f, 100.0f, 0.0f, 1, 0, 0), textRule (ValueFormat::tenth));
    if (row.voicing.extraParameter == 1)
        t.add (makeRecord ("TAP TIME", "", 0, 101, 0.0f, 100.0f, 50.0f, 0, 0, 0), textRule (ValueFormat::tenth));
    if (row.voicing.extraParameter == 2)
        t.add (makeRecord ("RHYTHM", "", 1, 11, 0.0f, 10.0f, 5.0f, 0, 0, 0), textRule (ValueFormat::choicePlusOne));
    t.add (makeRecord ("MIX", "", 0, 101, 0.0f, 100.0f, 68.0f, 1, 0, 0), textRule (ValueFormat::tenth));
    t.add (makeRecord ("FACTOR", "", 1, 12, 0.0f, 11.0f, 6.0f, 0, 0, 0), textRule (ValueFormat::factor));
    t.add (makeRecord ("INPUT", "", 0, 101, 0.0f, 100.0f, 100.0f, 1, 0, 0), textRule (ValueFormat::tenth));
    t.add (makeRecord ("Hpf", "Hz", 8, 991, 10.0f, 1000.0f, 200.0f, 0, 0, 0), textRule (ValueFormat::integer));
    t.add (makeRecord ("EnvInt", "ms", 4, 3991, 10.0f, 4000.0f, 500.0f, 0, 0, 0), textRule (ValueFormat::integer));
    return t;
}

// Kept as static objects because the specifications store pointers to their records and texts.
constexpr DelayTable kTables[kModels] = {tableOf (kRows[0]), tableOf (kRows[1]), tableOf (kRows[2]),
                                         tableOf (kRows[3])};

constexpr TableModelSpec specOf (std::size_t m)
{
    // The extra parameter sits before MIX and FACTOR, so it raises the program parameter count
    // from 6 to 7 and moves FACTOR from index 5 to 6.
    const VstInt32 extra = kRows[m].voicing.extraParameter != 0 ? 1 : 0;
    return TableModelSpec{
        .displayName = kRows[m].name,
        .uniqueId = kRows[m].uniqueId,
        .numInputs = 3, // the third is the ducking key
        .records = kTables[m].records.data(),
        .texts = kTables[m].texts.data(),
        .numParameters = kTables[m].count,
        .numProgramParameters = 6 + extra,
        .appendUnit = kRows[m].appendUnit,
        .tapForm = TapForm::delayTime,
        .tapParameter = 0,
        .factorParameter = 5 + extra,
        .tapTimeoutSeconds = 4.0f,
    };
}

const TableModelSpec kSpecs[kModels] = {specOf (0), specOf (1), specOf (2), specOf (3)};
} // namespace

const TableModelSpec& CNQFXDlyDelayVst::modelDescription (Model model) noexcept
{
    // There is no range check: the argument must be one of the four enumerators.
    return kSpecs[static_cast<std::size_t> (model)];
}

const CNQFXDlyDelayVst::DelayVoicing& CNQFXDlyDelayVst::modelVoicing (Model model) noexcept
{
    return kRows[static_cast<std::size_t> (model)].voicing;
}
