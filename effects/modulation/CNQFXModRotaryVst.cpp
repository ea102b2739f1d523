#include "effects/modulation/CNQFXModRotaryVst.h"

#include "effects/framework/ModelRecords.h"

namespace
{
constexpr ParameterRecord kRecords[] = {
    makeRecord ("SPEED1", "Hz", 8, 56, 0.0f, 55.0f, 3.0f, 1, 1, 1),
    makeRecord ("DEPTH", "", 0, 101, 0.0f, 100.0f, 50.0f, 1, 0, 0),
    makeRecord ("SPEED2", "Hz", 8, 56, 0.0f, 55.0f, 54.0f, 1, 0, 0),
    makeRecord ("ACCEL", "", 0, 91, 0.0f, 90.0f, 40.0f, 1, 0, 0),
    makeRecord ("SPEED SW", "", 2, 2, 0.0f, 1.0f, 0.0f, 0, 1, 0),
    makeRecord ("FACTOR", "", 1, 12, 0.0f, 11.0f, 6.0f, 0, 0, 0),
    makeRecord ("LfoLpfFc", "Hz", 8, 2001, 0.0f, 2000.0f, 370.0f, 0, 0, 0),
};
const ValueTextRule kTexts[] = {
    textRule (ValueFormat::speed),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::speed),
    textRule (ValueFormat::tenthPlusOne),
    textRule (ValueFormat::integer),
    textRule (ValueFormat::factor),
    textRule (ValueFormat::hundredth),
};
const TableModelSpec kSpec {
    .displayName = "ROTARY",
    .uniqueId = makeFourCC ('M', 'R', 'T', 'Y'),
    .records = kRecords,
    .texts = kTexts,
    .numParameters = 7,
    .numProgramParameters = 6,
    .tapForm = TapForm::speedStep,
    .tapParameter = 0,
    .factorParameter = 5,
    .tapTimeoutSeconds = 1.25f,
    .speedTable = rotarySpeedTable(),
    .speedTableSize = kRotarySpeedSteps,
};
} // namespace

CNQFXModRotaryVst::CNQFXModRotaryVst (audioMasterCallback audioMaster) : CNQFXTableModelVst (audioMaster, kSpec) {}

const TableModelSpec& CNQFXModRotaryVst::description() noexcept
{
    return kSpec;
}
