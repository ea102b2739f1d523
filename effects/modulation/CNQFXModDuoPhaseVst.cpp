#include "effects/modulation/CNQFXModDuoPhaseVst.h"

#include "effects/framework/ModelRecords.h"

namespace
{
const char* const kModeNames[] = {"SERIAL1", "SERIAL2", "PARA1", "PARA2", "PARA3"};
constexpr ParameterRecord kRecords[] = {
    makeRecord ("SPEED1", "Hz", 8, 101, 0.0f, 100.0f, 40.0f, 1, 1, 1),
    makeRecord ("DEPTH", "", 0, 101, 0.0f, 100.0f, 76.0f, 1, 0, 0),
    makeRecord ("RESONANCE", "", 0, 101, 0.0f, 100.0f, 15.0f, 1, 0, 0),
    makeRecord ("SPEED2", "Hz", 8, 101, 0.0f, 100.0f, 20.0f, 1, 0, 0),
    makeRecord ("MODE", "", 1, 5, 0.0f, 4.0f, 2.0f, 0, 0, 0),
    makeRecord ("FACTOR", "", 1, 12, 0.0f, 11.0f, 6.0f, 0, 0, 0),
    makeRecord ("LfoLpfFc", "Hz", 8, 2001, 0.0f, 2000.0f, 320.0f, 0, 0, 0),
};
const ValueTextRule kTexts[] = {
    textRule (ValueFormat::speed),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::speed),
    textNames (ValueFormat::nameList, kModeNames),
    textRule (ValueFormat::factor),
    textRule (ValueFormat::hundredth),
};
const TableModelSpec kSpec {
    .displayName = "DUO PHASE",
    .uniqueId = makeFourCC ('M', 'D', 'P', 'S'),
    .records = kRecords,
    .texts = kTexts,
    .numParameters = 7,
    .numProgramParameters = 6,
    .tapForm = TapForm::speedStep,
    .tapParameter = 0,
    .factorParameter = 5,
    .tapTimeoutSeconds = 10.0f,
    .speedTable = modulationSpeedTable(),
    .speedTableSize = kModulationSpeedSteps,
};
} // namespace

CNQFXModDuoPhaseVst::CNQFXModDuoPhaseVst (audioMasterCallback audioMaster) : CNQFXTableModelVst (audioMaster, kSpec) {}

const TableModelSpec& CNQFXModDuoPhaseVst::description() noexcept
{
    return kSpec;
}
