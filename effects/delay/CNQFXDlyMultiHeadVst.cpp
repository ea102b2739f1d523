#include "effects/delay/CNQFXDlyMultiHeadVst.h"

#include "effects/framework/ModelRecords.h"

namespace
{
constexpr ParameterRecord kRecords[] = {
    makeRecord ("TIME", "ms", 4, 2000, 1.0f, 2000.0f, 205.0f, 0, 1, 1),
    makeRecord ("FEEDBACK", "", 0, 101, 0.0f, 100.0f, 40.0f, 1, 0, 0),
    makeRecord ("TONE", "", 0, 91, 0.0f, 90.0f, 52.0f, 1, 0, 0),
    makeRecord ("MODE", "", 1, 5, 0.0f, 4.0f, 2.0f, 0, 0, 0),
    makeRecord ("MIX", "", 0, 101, 0.0f, 100.0f, 60.0f, 1, 0, 0),
    makeRecord ("FACTOR", "", 1, 12, 0.0f, 11.0f, 6.0f, 0, 0, 0),
    makeRecord ("INPUT", "", 0, 101, 0.0f, 100.0f, 100.0f, 1, 0, 0),
};
const ValueTextRule kTexts[] = {
    textRule (ValueFormat::integer),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::tenthPlusOne),
    textRule (ValueFormat::choicePlusOne),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::factor),
    textRule (ValueFormat::tenth),
};
const TableModelSpec kSpec {
    .displayName = "MULTI HEAD",
    .uniqueId = makeFourCC ('D', 'E', 'M', 'H'),
    .records = kRecords,
    .texts = kTexts,
    .numParameters = 7,
    .numProgramParameters = 6,
    .tapForm = TapForm::delayTime,
    .tapParameter = 0,
    .factorParameter = 5,
    .tapTimeoutSeconds = 2.0f,
};
} // namespace

CNQFXDlyMultiHeadVst::CNQFXDlyMultiHeadVst (audioMasterCallback audioMaster) : CNQFXTableModelVst (audioMaster, kSpec) {}

const TableModelSpec& CNQFXDlyMultiHeadVst::description() noexcept
{
    return kSpec;
}
