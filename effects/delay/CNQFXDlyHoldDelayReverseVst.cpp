/*
 * Supplies the records, text rules and spec of the reverse delay and passes them to the shared
 * base class with its reverse flag on, which selects the backwards reading and the other MIX law
 * there.
 */
#include "effects/delay/CNQFXDlyHoldDelayReverseVst.h"

#include "effects/framework/ModelRecords.h"

namespace
{
constexpr ParameterRecord kRecords[] = {
    makeRecord ("TIME", "ms", 4, 7975, 26.0f, 8000.0f, 4000.0f, 0, 1, 1),
    makeRecord ("FEEDBACK", "", 0, 101, 0.0f, 100.0f, 44.0f, 1, 0, 0),
    makeRecord ("TONE", "", 0, 91, 0.0f, 90.0f, 69.0f, 1, 0, 0),
    makeRecord ("MIX", "", 0, 101, 0.0f, 100.0f, 50.0f, 0, 0, 0),
    makeRecord ("FACTOR", "", 1, 12, 0.0f, 11.0f, 6.0f, 0, 0, 0),
    makeRecord ("INPUT", "", 0, 101, 0.0f, 100.0f, 100.0f, 1, 0, 0),
    makeRecord ("HOLD", "", 2, 2, 0.0f, 1.0f, 0.0f, 0, 0, 0),
    makeRecord ("HoldInt", "ms", 4, 100, 1.0f, 100.0f, 20.0f, 0, 0, 0),
};
// Matched to kRecords by position, so both arrays must keep the same order and length.
const ValueTextRule kTexts[] = {
    textRule (ValueFormat::integer),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::tenthPlusOne),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::factor),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::integer),
    textRule (ValueFormat::integer),
};
// The five program parameters are the rows TIME to FACTOR; INPUT, HOLD and HoldInt come after them
// and stay outside. FACTOR is index 4.
const TableModelSpec kSpec {
    .displayName = "REVERSE DELAY",
    .uniqueId = makeFourCC ('D', 'H', 'D', 'R'),
    .records = kRecords,
    .texts = kTexts,
    .numParameters = 8,
    .numProgramParameters = 5,
    .tapForm = TapForm::delayTime,
    .tapParameter = 0,
    .factorParameter = 4,
    .tapTimeoutSeconds = 4.0f,
};
} // namespace

CNQFXDlyHoldDelayReverseVst::CNQFXDlyHoldDelayReverseVst (audioMasterCallback audioMaster) : CNQFXDlyHoldDelayVst (audioMaster, kSpec, true) {}

const TableModelSpec& CNQFXDlyHoldDelayReverseVst::description() noexcept
{
    return kSpec;
}
