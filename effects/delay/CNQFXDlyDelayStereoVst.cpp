/*
 * Constant tables for a two-line delay: nine parameter records, a text rule at the same position
 * for each, and the specification that joins them. The constructor passes the specification and a
 * default voicing to CNQFXDlyDelayVst, which does the signal work.
 */
#include "effects/delay/CNQFXDlyDelayStereoVst.h"

#include "effects/framework/ModelRecords.h"

namespace
{
constexpr ParameterRecord kRecords[] = {
    makeRecord ("TIME", "ms", 4, 4000, 1.0f, 4000.0f, 756.0f, 0, 1, 1),
    makeRecord ("FEEDBACK", "", 0, 101, 0.0f, 100.0f, 44.0f, 1, 0, 0),
    makeRecord ("TONE", "", 0, 91, 0.0f, 90.0f, 69.0f, 1, 0, 0),
    makeRecord ("DUCKING", "", 0, 101, 0.0f, 100.0f, 0.0f, 1, 0, 0),
    makeRecord ("MIX", "", 0, 101, 0.0f, 100.0f, 68.0f, 1, 0, 0),
    makeRecord ("FACTOR", "", 1, 12, 0.0f, 11.0f, 6.0f, 0, 0, 0),
    makeRecord ("INPUT", "", 0, 101, 0.0f, 100.0f, 100.0f, 1, 0, 0),
    makeRecord ("Hpf", "Hz", 8, 991, 10.0f, 1000.0f, 200.0f, 0, 0, 0),
    makeRecord ("EnvInt", "ms", 4, 3991, 10.0f, 4000.0f, 500.0f, 0, 0, 0),
};
const ValueTextRule kTexts[] = {
    textRule (ValueFormat::integer),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::tenthPlusOne),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::factor),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::integer),
    textRule (ValueFormat::integer),
};
// tapParameter and factorParameter are positions in kRecords (0 is TIME, 5 is FACTOR), so they
// must move with the records. INPUT, Hpf and EnvInt come after the six program parameters.
const TableModelSpec kSpec {
    .displayName = "STEREO DELAY",
    .uniqueId = makeFourCC ('D', 'D', 'S', 'D'),
    .numInputs = 3,
    .records = kRecords,
    .texts = kTexts,
    .numParameters = 9,
    .numProgramParameters = 6,
    .appendUnit = false,
    .tapForm = TapForm::delayTime,
    .tapParameter = 0,
    .factorParameter = 5,
    .tapTimeoutSeconds = 4.0f,
};
// With tapMode 0 both read points sit at the full TIME delay, each on its own channel.
const CNQFXDlyDelayVst::DelayVoicing kVoicing {};
} // namespace

CNQFXDlyDelayStereoVst::CNQFXDlyDelayStereoVst (audioMasterCallback audioMaster) : CNQFXDlyDelayVst (audioMaster, kSpec, kVoicing) {}

const TableModelSpec& CNQFXDlyDelayStereoVst::description() noexcept
{
    return kSpec;
}
