#include "effects/modulation/CNQFXModTextremVst.h"

#include "effects/framework/ModelRecords.h"

namespace
{
constexpr ParameterRecord kRecords[] = {
    makeRecord ("SPEED", "Hz", 8, 51, 0.0f, 50.0f, 46.0f, 1, 1, 1),
    makeRecord ("DEPTH", "", 0, 101, 0.0f, 100.0f, 42.0f, 1, 0, 0),
    makeRecord ("SPREAD", "", 0, 101, 0.0f, 100.0f, 0.0f, 0, 0, 0),
    makeRecord ("LEVEL", "", 0, 91, 0.0f, 90.0f, 40.0f, 1, 0, 0),
    makeRecord ("FACTOR", "", 1, 12, 0.0f, 11.0f, 6.0f, 0, 0, 0),
    makeRecord ("LfoLpfFc", "Hz", 8, 2001, 0.0f, 2000.0f, 480.0f, 0, 0, 0),
};
const ValueTextRule kTexts[] = {
    textRule (ValueFormat::speed),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::tenthPlusOne),
    textRule (ValueFormat::factor),
    textRule (ValueFormat::hundredth),
};
const TableModelSpec kSpec {
    .displayName = "TEXTREM",
    .uniqueId = makeFourCC ('M', 'T', 'X', 'T'),
    .records = kRecords,
    .texts = kTexts,
    .numParameters = 6,
    .numProgramParameters = 5,
    .tapForm = TapForm::speedStep,
    .tapParameter = 0,
    .factorParameter = 4,
    .tapTimeoutSeconds = 1.0f,
    .speedTable = textremSpeedTable(),
    .speedTableSize = kTextremSpeedSteps,
};
} // namespace

CNQFXModTextremVst::CNQFXModTextremVst (audioMasterCallback audioMaster) : CNQFXTableModelVst (audioMaster, kSpec) {}

const TableModelSpec& CNQFXModTextremVst::description() noexcept
{
    return kSpec;
}
