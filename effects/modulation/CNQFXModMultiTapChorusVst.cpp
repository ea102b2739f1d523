#include "effects/modulation/CNQFXModMultiTapChorusVst.h"

#include "effects/framework/ModelRecords.h"

namespace
{
constexpr ParameterRecord kRecords[] = {
    makeRecord ("SPEED", "Hz", 8, 101, 0.0f, 100.0f, 52.0f, 1, 1, 1),
    makeRecord ("DEPTH", "", 0, 101, 0.0f, 100.0f, 92.0f, 1, 0, 0),
    makeRecord ("TIME", "", 0, 101, 0.0f, 100.0f, 25.0f, 0, 0, 0),
    makeRecord ("MIX", "", 0, 101, 0.0f, 100.0f, 67.0f, 1, 0, 0),
    makeRecord ("FACTOR", "", 1, 12, 0.0f, 11.0f, 6.0f, 0, 0, 0),
    makeRecord ("LfoLpfFc", "Hz", 8, 2001, 0.0f, 2000.0f, 300.0f, 0, 0, 0),
};
const ValueTextRule kTexts[] = {
    textRule (ValueFormat::speed),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::factor),
    textRule (ValueFormat::hundredth),
};
const TableModelSpec kSpec {
    .displayName = "MULTI TAP CHORUS",
    .uniqueId = makeFourCC ('M', 'M', 'T', 'C'),
    .records = kRecords,
    .texts = kTexts,
    .numParameters = 6,
    .numProgramParameters = 5,
    .tapForm = TapForm::speedStep,
    .tapParameter = 0,
    .factorParameter = 4,
    .tapTimeoutSeconds = 10.0f,
    .speedTable = modulationSpeedTable(),
    .speedTableSize = kModulationSpeedSteps,
};
} // namespace

CNQFXModMultiTapChorusVst::CNQFXModMultiTapChorusVst (audioMasterCallback audioMaster) : CNQFXTableModelVst (audioMaster, kSpec) {}

const TableModelSpec& CNQFXModMultiTapChorusVst::description() noexcept
{
    return kSpec;
}
