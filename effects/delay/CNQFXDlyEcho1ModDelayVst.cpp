/*
 * Supplies the table and voicing of an echo whose read delay is swung by an LFO. SPEED selects the
 * rate from a shared table, and the voicing sets how far the delay moves; CNQFXDlyEcho1Vst does
 * the processing.
 */
#include "effects/delay/CNQFXDlyEcho1ModDelayVst.h"

#include "effects/framework/ModelRecords.h"

namespace
{
constexpr ParameterRecord kRecords[] = {
    makeRecord ("TIME", "ms", 4, 1998, 3.0f, 2000.0f, 457.0f, 1, 1, 1),
    makeRecord ("FEEDBACK", "", 0, 101, 0.0f, 100.0f, 39.0f, 1, 0, 0),
    makeRecord ("TONE", "", 0, 91, 0.0f, 90.0f, 63.0f, 1, 0, 0),
    makeRecord ("SPEED", "Hz", 8, 101, 0.0f, 100.0f, 16.0f, 1, 0, 0),
    makeRecord ("MIX", "", 0, 101, 0.0f, 100.0f, 70.0f, 1, 0, 0),
    makeRecord ("FACTOR", "", 1, 12, 0.0f, 11.0f, 6.0f, 0, 0, 0),
    makeRecord ("INPUT", "", 0, 101, 0.0f, 100.0f, 100.0f, 1, 0, 0),
};
const ValueTextRule kTexts[] = {
    textRule (ValueFormat::integer),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::tenthPlusOne),
    textRule (ValueFormat::speed),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::factor),
    textRule (ValueFormat::tenth),
};
// stepChanged looks up the LFO rate in this same modulationSpeedTable() by SPEED's value, so
// SPEED's range of 0 to 100 must stay inside it.
const TableModelSpec kSpec {
    .displayName = "MOD DELAY",
    .uniqueId = makeFourCC ('D', 'E', 'M', 'D'),
    .numInputs = 3,
    .records = kRecords,
    .texts = kTexts,
    .numParameters = 7,
    .numProgramParameters = 6,
    .tapForm = TapForm::delayTime,
    .tapParameter = 0,
    .factorParameter = 5,
    .tapTimeoutSeconds = 2.0f,
    .speedTable = modulationSpeedTable(),
    .speedTableSize = kModulationSpeedSteps,
};
// The depth is 1 - depthComplement, about 0.0000318; times 2^23 that is 267 samples for a swing of
// 1.
const CNQFXDlyEcho1Vst::EchoVoicing kVoicing {.depthComplement = 0.99996817111968994f, .toneDamping = 1.0f, .glideHz = 1.7f, .lowCutFollowsRate = true};
} // namespace

CNQFXDlyEcho1ModDelayVst::CNQFXDlyEcho1ModDelayVst (audioMasterCallback audioMaster) : CNQFXDlyEcho1Vst (audioMaster, kSpec, kVoicing) {}

const TableModelSpec& CNQFXDlyEcho1ModDelayVst::description() noexcept
{
    return kSpec;
}
