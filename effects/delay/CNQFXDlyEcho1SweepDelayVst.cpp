/*
 * Supplies the table and voicing of an echo whose delay shrinks as the key input gets louder. SENS
 * scales the key, and CNQFXDlyEcho1Vst follows its peaks and moves the read point.
 */
#include "effects/delay/CNQFXDlyEcho1SweepDelayVst.h"

#include "effects/framework/ModelRecords.h"

namespace
{
constexpr ParameterRecord kRecords[] = {
    makeRecord ("TIME", "ms", 4, 1975, 26.0f, 2000.0f, 457.0f, 1, 1, 1),
    makeRecord ("FEEDBACK", "", 0, 101, 0.0f, 100.0f, 39.0f, 1, 0, 0),
    makeRecord ("TONE", "", 0, 91, 0.0f, 90.0f, 63.0f, 1, 0, 0),
    makeRecord ("SENS", "", 0, 101, 0.0f, 100.0f, 53.0f, 1, 0, 0),
    makeRecord ("MIX", "", 0, 101, 0.0f, 100.0f, 70.0f, 1, 0, 0),
    makeRecord ("FACTOR", "", 1, 12, 0.0f, 11.0f, 6.0f, 0, 0, 0),
    makeRecord ("INPUT", "", 0, 101, 0.0f, 100.0f, 100.0f, 1, 0, 0),
};
const ValueTextRule kTexts[] = {
    textRule (ValueFormat::integer),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::tenthPlusOne),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::factor),
    textRule (ValueFormat::tenth),
};
const TableModelSpec kSpec {
    .displayName = "SWEEP DELAY",
    .uniqueId = makeFourCC ('D', 'E', 'S', 'D'),
    .numInputs = 3,
    .records = kRecords,
    .texts = kTexts,
    .numParameters = 7,
    .numProgramParameters = 6,
    .tapForm = TapForm::delayTime,
    .tapParameter = 0,
    .factorParameter = 5,
    .tapTimeoutSeconds = 2.0f,
};
// The depth of about 0.0001327 times 2^23 is 1113 samples, the most a full envelope takes off the
// delay. TIME's minimum of 26 ms is 1146 samples at 44.1 kHz, just above that, so lowering it or
// raising the depth can push the target below zero.
const CNQFXDlyEcho1Vst::EchoVoicing kVoicing {.depthComplement = 0.99986732006072998f, .toneDamping = 1.0f, .envelopeDecay = 0.99951183795928955f, .glideHz = 0.69f};
} // namespace

CNQFXDlyEcho1SweepDelayVst::CNQFXDlyEcho1SweepDelayVst (audioMasterCallback audioMaster) : CNQFXDlyEcho1Vst (audioMaster, kSpec, kVoicing) {}

const TableModelSpec& CNQFXDlyEcho1SweepDelayVst::description() noexcept
{
    return kSpec;
}
