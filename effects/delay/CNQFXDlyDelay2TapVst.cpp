#include "effects/delay/CNQFXDlyDelay2TapVst.h"

#include "effects/framework/ModelRecords.h"

namespace
{
constexpr ParameterRecord kRecords[] = {
    makeRecord ("TIME", "ms", 4, 4000, 1.0f, 4000.0f, 756.0f, 0, 1, 1),
    makeRecord ("FEEDBACK", "", 0, 101, 0.0f, 100.0f, 44.0f, 1, 0, 0),
    makeRecord ("TONE", "", 0, 91, 0.0f, 90.0f, 69.0f, 1, 0, 0),
    makeRecord ("DUCKING", "", 0, 101, 0.0f, 100.0f, 0.0f, 1, 0, 0),
    makeRecord ("TAP TIME", "", 0, 101, 0.0f, 100.0f, 50.0f, 0, 0, 0),
    makeRecord ("MIX", "", 0, 101, 0.0f, 100.0f, 68.0f, 1, 0, 0),
    makeRecord ("FACTOR", "", 1, 12, 0.0f, 11.0f, 6.0f, 0, 0, 0),
    makeRecord ("INPUT", "", 0, 101, 0.0f, 100.0f, 100.0f, 1, 0, 0),
    makeRecord ("Hpf", "Hz", 8, 991, 10.0f, 1000.0f, 200.0f, 0, 0, 0),
    makeRecord ("EnvInt", "ms", 4, 3991, 10.0f, 4000.0f, 500.0f, 0, 0, 0),
};
const ValueTextRule kTexts[] = {
    textRule (ValueFormat::integer),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::tenthPlusOne),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::factor),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::integer),
    textRule (ValueFormat::integer),
};
const TableModelSpec kSpec {
    .displayName = "2TAP DELAY",
    .uniqueId = makeFourCC ('D', 'D', '2', 'T'),
    .numInputs = 3,
    .records = kRecords,
    .texts = kTexts,
    .numParameters = 10,
    .numProgramParameters = 7,
    .tapForm = TapForm::delayTime,
    .tapParameter = 0,
    .factorParameter = 6,
    .tapTimeoutSeconds = 4.0f,
};
const CNQFXDlyDelayVst::DelayVoicing kVoicing {.tapMode = -1, .doubleRatio = 1, .extraParameter = 1};
} // namespace

CNQFXDlyDelay2TapVst::CNQFXDlyDelay2TapVst (audioMasterCallback audioMaster) : CNQFXDlyDelayVst (audioMaster, kSpec, kVoicing) {}

const TableModelSpec& CNQFXDlyDelay2TapVst::description() noexcept
{
    return kSpec;
}
