#include "effects/modulation/CNQFXModTalkModFiltronVst.h"

#include "effects/framework/ModelRecords.h"

namespace
{
const char* const kPolarityNames[] = {"UP", "DOWN"};
constexpr ParameterRecord kRecords[] = {
    makeRecord ("ATTACK", "", 0, 91, 0.0f, 90.0f, 28.0f, 1, 0, 0),
    makeRecord ("DEPTH", "", 0, 101, 0.0f, 100.0f, 72.0f, 1, 0, 0),
    makeRecord ("RESONANCE", "", 0, 101, 0.0f, 100.0f, 60.0f, 1, 0, 0),
    makeRecord ("MANUAL", "", 0, 91, 0.0f, 90.0f, 0.0f, 1, 0, 0),
    makeRecord ("POLARITY", "", 1, 2, 0.0f, 1.0f, 0.0f, 0, 0, 0),
    makeRecord ("SENS", "", 1, 101, 0.0f, 100.0f, 50.0f, 1, 0, 0),
    makeRecord ("HpfFc", "Hz", 8, 1991, 10.0f, 2000.0f, 200.0f, 0, 0, 0),
};
const ValueTextRule kTexts[] = {
    textRule (ValueFormat::tenthPlusOne),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::tenthPlusOne),
    textNames (ValueFormat::zeroOrNot, kPolarityNames),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::integer),
};
const TableModelSpec kSpec {
    .displayName = "FILTRON",
    .uniqueId = makeFourCC ('M', 'T', 'M', 'F'),
    .numInputs = 3,
    .records = kRecords,
    .texts = kTexts,
    .numParameters = 7,
    .numProgramParameters = 6,
};
} // namespace

CNQFXModTalkModFiltronVst::CNQFXModTalkModFiltronVst (audioMasterCallback audioMaster) : CNQFXModTalkModVst (audioMaster, kSpec, false) {}

const TableModelSpec& CNQFXModTalkModFiltronVst::description() noexcept
{
    return kSpec;
}
