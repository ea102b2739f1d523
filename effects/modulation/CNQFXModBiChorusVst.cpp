#include "effects/modulation/CNQFXModBiChorusVst.h"

#include "effects/framework/ModelRecords.h"

namespace
{
const char* const kModeNames[] = {"SERIAL", "PARA1", "PARA2", "PARA3"};
constexpr ParameterRecord kRecords[] = {
    makeRecord ("SPEED1", "Hz", 8, 101, 0.0f, 100.0f, 33.0f, 1, 1, 1),
    makeRecord ("DEPTH", "", 0, 101, 0.0f, 100.0f, 43.0f, 1, 0, 0),
    makeRecord ("RESONANCE", "", 0, 101, 0.0f, 100.0f, 0.0f, 1, 0, 0),
    makeRecord ("SPEED2", "Hz", 8, 101, 0.0f, 100.0f, 38.0f, 1, 0, 0),
    makeRecord ("MODE", "", 1, 4, 0.0f, 3.0f, 1.0f, 0, 0, 0),
    makeRecord ("MIX", "", 0, 101, 0.0f, 100.0f, 56.0f, 1, 0, 0),
    makeRecord ("FACTOR", "", 1, 12, 0.0f, 11.0f, 6.0f, 0, 0, 0),
    makeRecord ("START", "", 2, 2, 0.0f, 1.0f, 0.0f, 0, 0, 0),
    makeRecord ("END", "", 2, 2, 0.0f, 1.0f, 0.0f, 0, 0, 0),
    makeRecord ("HpfFc", "", 0, 991, 10.0f, 1000.0f, 80.0f, 0, 0, 0),
    makeRecord ("LfoLpfFc", "", 0, 2001, 0.0f, 2000.0f, 93.0f, 0, 0, 0),
};
const ValueTextRule kTexts[] = {
    textRule (ValueFormat::speed),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::speed),
    textNames (ValueFormat::nameList, kModeNames),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::factor),
    textRule (ValueFormat::integer),
    textRule (ValueFormat::integer),
    textRule (ValueFormat::integer),
    textRule (ValueFormat::hundredth),
};
const TableModelSpec kSpec {
    .displayName = "BI CHORUS",
    .uniqueId = makeFourCC ('M', 'C', 'B', 'C'),
    .records = kRecords,
    .texts = kTexts,
    .numParameters = 11,
    .numProgramParameters = 7,
    .tapForm = TapForm::speedStep,
    .tapParameter = 0,
    .factorParameter = 6,
    .tapTimeoutSeconds = 10.0f,
    .speedTable = modulationSpeedTable(),
    .speedTableSize = kModulationSpeedSteps,
};
} // namespace

CNQFXModBiChorusVst::CNQFXModBiChorusVst (audioMasterCallback audioMaster) : CNQFXTableModelVst (audioMaster, kSpec) {}

const TableModelSpec& CNQFXModBiChorusVst::description() noexcept
{
    return kSpec;
}

void CNQFXModBiChorusVst::valueChanged (VstInt32 index, std::int32_t value) noexcept
{
    // START and END run a tap measurement from the parameter side; the answer of the end is dropped.
    VstInt32 answer = 0;
    if (index == kStart && value != 0)
        setAuxValue (0, &answer);
    else if (index == kEnd && value != 0)
        setAuxValue (1, &answer);
}
