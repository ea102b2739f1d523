/*
 * Sets up the PLATE 1 reverb as an echo unit by giving it another parameter table and role list;
 * the signal path is inherited. The table supplies ranges, defaults and texts, while kRoles says
 * what each index controls.
 */
#include "effects/delay/CNQFXEchoVst.h"

#include "effects/framework/ModelRecords.h"

namespace
{
// One row a parameter: its record and its value-text rule.
constexpr ModelTable<6> kTable = []
{
    // Rows and kRoles are matched by position, so both must be reordered together.
    ModelTable<6> t;
    t.add (makeRecord ("MIX", "", 0, 101, 0.0f, 100.0f, 0.0f, 0, 0, 0), textRule (ValueFormat::tenth));
    t.add (makeRecord ("TIME", "", 0, 91, 0.0f, 90.0f, 33.0f, 0, 0, 0), textRule (ValueFormat::tenthPlusOne));
    t.add (makeRecord ("LO DAMP", "", 0, 101, 0.0f, 100.0f, 17.0f, 0, 0, 0), textRule (ValueFormat::tenth));
    t.add (makeRecord ("HI DAMP", "", 0, 101, 0.0f, 100.0f, 25.0f, 0, 0, 0), textRule (ValueFormat::tenth));
    t.add (makeRecord ("PRE DELAY", "ms", 4, 101, 0.0f, 100.0f, 30.0f, 0, 0, 0), textRule (ValueFormat::integer));
    t.add (makeRecord ("INPUT", "", 0, 101, 0.0f, 100.0f, 100.0f, 0, 0, 0), textRule (ValueFormat::tenth));
    return t;
}();
// With one program parameter, only MIX counts as stored in a program.
// CNQFXTableModelVst::loadDefaults starts its loop at firstRestoredParameter, here 5, so that loop
// resets INPUT and leaves the settings at 0 to 4 alone.
const TableModelSpec kSpec {
    .displayName = "ECHO",
    .uniqueId = makeFourCC ('E', 'C', 'H', 'O'),
    .records = kTable.records.data(),
    .texts = kTable.texts.data(),
    .numParameters = 6,
    .numProgramParameters = 1,
    .firstRestoredParameter = 5,
    .moduleCode = CNQFXRvbReverbVst::kModuleCode,
};
// MIX first, so that the one program parameter is the send the mixer's echo knob turns.
const CNQFXRvbReverbVst::Role kRoles[6] = {CNQFXRvbReverbVst::Role::mix,     CNQFXRvbReverbVst::Role::time,
                                           CNQFXRvbReverbVst::Role::lowDamp, CNQFXRvbReverbVst::Role::highDamp,
                                           CNQFXRvbReverbVst::Role::preDelay, CNQFXRvbReverbVst::Role::input};
} // namespace

CNQFXEchoVst::CNQFXEchoVst (audioMasterCallback audioMaster) : CNQFXRvbReverbPlate1Vst (audioMaster, kSpec, kRoles) {}

const TableModelSpec& CNQFXEchoVst::description() noexcept
{
    return kSpec;
}
