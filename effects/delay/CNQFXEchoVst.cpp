#include "effects/delay/CNQFXEchoVst.h"

#include "effects/framework/ModelRecords.h"

namespace
{
constexpr ParameterRecord kRecords[] = {
    makeRecord ("MIX", "", 0, 101, 0.0f, 100.0f, 0.0f, 0, 0, 0),
    makeRecord ("TIME", "", 0, 91, 0.0f, 90.0f, 33.0f, 0, 0, 0),
    makeRecord ("LO DAMP", "", 0, 101, 0.0f, 100.0f, 17.0f, 0, 0, 0),
    makeRecord ("HI DAMP", "", 0, 101, 0.0f, 100.0f, 25.0f, 0, 0, 0),
    makeRecord ("PRE DELAY", "ms", 4, 101, 0.0f, 100.0f, 30.0f, 0, 0, 0),
    makeRecord ("INPUT", "", 0, 101, 0.0f, 100.0f, 100.0f, 0, 0, 0),
};
const ValueTextRule kTexts[] = {
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::tenthPlusOne),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::integer),
    textRule (ValueFormat::tenth),
};
const TableModelSpec kSpec {
    .displayName = "ECHO",
    .uniqueId = makeFourCC ('E', 'C', 'H', 'O'),
    .records = kRecords,
    .texts = kTexts,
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
