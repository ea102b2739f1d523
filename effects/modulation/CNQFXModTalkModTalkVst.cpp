#include "effects/modulation/CNQFXModTalkModTalkVst.h"

#include "effects/framework/ModelRecords.h"

namespace
{
const char* const kPolarityNames[] = {"UP", "DOWN"};
const char* const kVowelPairNames[] = {"A-E", "A-I", "A-O", "A-U", "E-I", "E-O", "E-U", "I-O", "I-U", "O-U"};
constexpr ParameterRecord kRecords[] = {
    makeRecord ("ATTACK", "", 0, 91, 0.0f, 90.0f, 40.0f, 1, 0, 0),
    makeRecord ("DEPTH", "", 0, 101, 0.0f, 100.0f, 100.0f, 1, 0, 0),
    makeRecord ("TYPE", "", 1, 10, 0.0f, 9.0f, 4.0f, 0, 0, 0),
    makeRecord ("MANUAL", "", 0, 91, 0.0f, 90.0f, 40.0f, 1, 0, 0),
    makeRecord ("POLARITY", "", 1, 2, 0.0f, 1.0f, 1.0f, 0, 0, 0),
    makeRecord ("SENS", "", 1, 101, 0.0f, 100.0f, 50.0f, 1, 0, 0),
    makeRecord ("HpfFc", "Hz", 8, 1991, 10.0f, 2000.0f, 200.0f, 0, 0, 0),
};
const ValueTextRule kTexts[] = {
    textRule (ValueFormat::tenthPlusOne),
    textRule (ValueFormat::tenth),
    textNames (ValueFormat::nameList, kVowelPairNames),
    textRule (ValueFormat::tenthPlusOne),
    textNames (ValueFormat::zeroOrNot, kPolarityNames),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::integer),
};
const TableModelSpec kSpec {
    .displayName = "TALK MOD",
    .uniqueId = makeFourCC ('M', 'T', 'M', 'T'),
    .numInputs = 3,
    .records = kRecords,
    .texts = kTexts,
    .numParameters = 7,
    .numProgramParameters = 6,
};
} // namespace

CNQFXModTalkModTalkVst::CNQFXModTalkModTalkVst (audioMasterCallback audioMaster) : CNQFXModTalkModVst (audioMaster, kSpec, true) {}

const TableModelSpec& CNQFXModTalkModTalkVst::description() noexcept
{
    return kSpec;
}
