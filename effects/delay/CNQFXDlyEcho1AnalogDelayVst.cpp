/*
 * Supplies the parameter table, text rules and voicing for an unmodulated echo, which
 * CNQFXDlyEcho1Vst then runs. Its constructor passes kSpec and kVoicing to that base.
 */
#include "effects/delay/CNQFXDlyEcho1AnalogDelayVst.h"

#include "effects/framework/ModelRecords.h"

namespace
{
constexpr ParameterRecord kRecords[] = {
    makeRecord ("TIME", "ms", 4, 2000, 1.0f, 2000.0f, 378.0f, 1, 1, 1),
    makeRecord ("FEEDBACK", "", 0, 101, 0.0f, 100.0f, 34.0f, 1, 0, 0),
    makeRecord ("TONE", "", 0, 91, 0.0f, 90.0f, 59.0f, 1, 0, 0),
    makeRecord ("MIX", "", 0, 101, 0.0f, 100.0f, 65.0f, 1, 0, 0),
    makeRecord ("FACTOR", "", 1, 12, 0.0f, 11.0f, 6.0f, 0, 0, 0),
    makeRecord ("INPUT", "", 0, 101, 0.0f, 100.0f, 100.0f, 1, 0, 0),
};
const ValueTextRule kTexts[] = {
    textRule (ValueFormat::integer),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::tenthPlusOne),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::factor),
    textRule (ValueFormat::tenth),
};
// With no modulation parameter between TONE and MIX, FACTOR is at index 4, and factorParameter
// must say so.
const TableModelSpec kSpec {
    .displayName = "ANALOG DELAY",
    .uniqueId = makeFourCC ('D', 'E', 'A', 'D'),
    .numInputs = 3,
    .records = kRecords,
    .texts = kTexts,
    .numParameters = 6,
    .numProgramParameters = 5,
    .tapForm = TapForm::delayTime,
    .tapParameter = 0,
    .factorParameter = 4,
    .tapTimeoutSeconds = 2.0f,
};
// A depthComplement of 1 leaves a swing depth of 1 - 1 = 0, so the LFO, although it runs at a
// fixed rate, never moves the read point.
const CNQFXDlyEcho1Vst::EchoVoicing kVoicing {.depthComplement = 1.0f, .toneDamping = 0.875f, .fixedLfo = true, .glideHz = 1.0f};
} // namespace

CNQFXDlyEcho1AnalogDelayVst::CNQFXDlyEcho1AnalogDelayVst (audioMasterCallback audioMaster) : CNQFXDlyEcho1Vst (audioMaster, kSpec, kVoicing) {}

const TableModelSpec& CNQFXDlyEcho1AnalogDelayVst::description() noexcept
{
    return kSpec;
}
