#include "effects/delay/CNQFXDlyHoldDelayHoldVst.h"

#include "effects/framework/ModelRecords.h"

namespace
{
constexpr ParameterRecord kRecords[] = {
    makeRecord ("TIME", "ms", 4, 8000, 1.0f, 8000.0f, 4000.0f, 0, 1, 1),
    makeRecord ("FEEDBACK", "", 0, 101, 0.0f, 100.0f, 0.0f, 1, 0, 0),
    makeRecord ("TONE", "", 0, 91, 0.0f, 90.0f, 90.0f, 1, 0, 0),
    makeRecord ("MIX", "", 0, 101, 0.0f, 100.0f, 85.0f, 1, 0, 0),
    makeRecord ("HOLD", "", 2, 2, 0.0f, 1.0f, 0.0f, 0, 1, 0),
    makeRecord ("FACTOR", "", 1, 12, 0.0f, 11.0f, 6.0f, 0, 0, 0),
    makeRecord ("INPUT", "", 0, 101, 0.0f, 100.0f, 100.0f, 1, 0, 0),
    makeRecord ("HoldInt", "ms", 4, 100, 1.0f, 100.0f, 20.0f, 0, 0, 0),
};
const ValueTextRule kTexts[] = {
    textRule (ValueFormat::integer),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::tenthPlusOne),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::integer),
    textRule (ValueFormat::factor),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::integer),
};
const TableModelSpec kSpec {
    .displayName = "HOLD DELAY",
    .uniqueId = makeFourCC ('D', 'H', 'D', 'H'),
    .records = kRecords,
    .texts = kTexts,
    .numParameters = 8,
    .numProgramParameters = 6,
    .tapForm = TapForm::delayTime,
    .tapParameter = 0,
    .factorParameter = 5,
    .tapTimeoutSeconds = 8.0f,
};
} // namespace

CNQFXDlyHoldDelayHoldVst::CNQFXDlyHoldDelayHoldVst (audioMasterCallback audioMaster) : CNQFXDlyHoldDelayVst (audioMaster, kSpec, false) {}

const TableModelSpec& CNQFXDlyHoldDelayHoldVst::description() noexcept
{
    return kSpec;
}
