#include "effects/modulation/CNQFXModTalkModVst.h"

#include "effects/framework/ModelRecords.h"

#include <cstddef>

// FILTRON and TALK MOD: one parameter table; the third knob is the filter's RESONANCE or the
// vowel pair TYPE, and a row holds each model's defaults.
namespace
{
constexpr std::size_t kModels = 2;
constexpr std::size_t kTalkParameters = 7;

const char* const kPolarityNames[] = {"UP", "DOWN"};
const char* const kVowelPairNames[] = {"A-E", "A-I", "A-O", "A-U", "E-I", "E-O", "E-U", "I-O", "I-U", "O-U"};

struct TalkModelRow
{
    const char* name;
    VstInt32 uniqueId;
    bool vowels; // TYPE rather than RESONANCE
    float attackDefault, depthDefault, thirdDefault, manualDefault, polarityDefault;
};

constexpr TalkModelRow kRows[kModels] = {
    {"FILTRON", makeFourCC ('M', 'T', 'M', 'F'), false, 28.0f, 72.0f, 60.0f, 0.0f, 0.0f},
    {"TALK MOD", makeFourCC ('M', 'T', 'M', 'T'), true, 40.0f, 100.0f, 4.0f, 40.0f, 1.0f},
};

using TalkTable = ModelTable<kTalkParameters>;

constexpr TalkTable tableOf (const TalkModelRow& row)
{
    TalkTable t;
    t.add (makeRecord ("ATTACK", "", 0, 91, 0.0f, 90.0f, row.attackDefault, 1, 0, 0),
           textRule (ValueFormat::tenthPlusOne));
    t.add (makeRecord ("DEPTH", "", 0, 101, 0.0f, 100.0f, row.depthDefault, 1, 0, 0), textRule (ValueFormat::tenth));
    if (row.vowels)
        t.add (makeRecord ("TYPE", "", 1, 10, 0.0f, 9.0f, row.thirdDefault, 0, 0, 0),
               textNames (ValueFormat::nameList, kVowelPairNames));
    else
        t.add (makeRecord ("RESONANCE", "", 0, 101, 0.0f, 100.0f, row.thirdDefault, 1, 0, 0),
               textRule (ValueFormat::tenth));
    t.add (makeRecord ("MANUAL", "", 0, 91, 0.0f, 90.0f, row.manualDefault, 1, 0, 0),
           textRule (ValueFormat::tenthPlusOne));
    t.add (makeRecord ("POLARITY", "", 1, 2, 0.0f, 1.0f, row.polarityDefault, 0, 0, 0),
           textNames (ValueFormat::zeroOrNot, kPolarityNames));
    t.add (makeRecord ("SENS", "", 1, 101, 0.0f, 100.0f, 50.0f, 1, 0, 0), textRule (ValueFormat::tenth));
    t.add (makeRecord ("HpfFc", "Hz", 8, 1991, 10.0f, 2000.0f, 200.0f, 0, 0, 0), textRule (ValueFormat::integer));
    return t;
}

const TalkTable kTables[kModels] = {tableOf (kRows[0]), tableOf (kRows[1])};

TableModelSpec specOf (std::size_t m) noexcept
{
    return TableModelSpec{
        .displayName = kRows[m].name,
        .uniqueId = kRows[m].uniqueId,
        .numInputs = 3, // the third is the key
        .records = kTables[m].records.data(),
        .texts = kTables[m].texts.data(),
        .numParameters = kTables[m].count,
        .numProgramParameters = kTables[m].count - 1,
    };
}

const TableModelSpec kSpecs[kModels] = {specOf (0), specOf (1)};
} // namespace

const TableModelSpec& CNQFXModTalkModVst::modelDescription (Model model) noexcept
{
    return kSpecs[static_cast<std::size_t> (model)];
}
