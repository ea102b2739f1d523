#include "effects/reverb/CNQFXRvbGateVst.h"

#include "effects/framework/ModelRecords.h"

namespace
{
constexpr ParameterRecord kRecords[] = {
    makeRecord ("TIME", "ms", 0, 100, 1.0f, 100.0f, 13.0f, 0, 0, 0),
    makeRecord ("LO DAMP", "", 0, 101, 0.0f, 100.0f, 31.0f, 1, 0, 0),
    makeRecord ("HI DAMP", "", 0, 101, 0.0f, 100.0f, 26.0f, 1, 0, 0),
    makeRecord ("PRE DELAY", "ms", 4, 101, 0.0f, 100.0f, 0.0f, 0, 0, 0),
    makeRecord ("SHAPE", "", 1, 2, 0.0f, 1.0f, 0.0f, 0, 0, 0),
    makeRecord ("MIX", "", 0, 101, 0.0f, 100.0f, 28.0f, 0, 0, 0),
    makeRecord ("INPUT", "", 0, 101, 0.0f, 100.0f, 100.0f, 1, 0, 0),
};
const ValueTextRule kTexts[] = {
    textRule (ValueFormat::scaled, 5),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::integer),
    textRule (ValueFormat::choicePlusOne),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::tenth),
};
const TableModelSpec kSpec {
    .displayName = "GATE",
    .uniqueId = makeFourCC ('R', 'G', 'A', 'T'),
    .records = kRecords,
    .texts = kTexts,
    .numParameters = 7,
    .numProgramParameters = 6,
};
} // namespace

CNQFXRvbGateVst::CNQFXRvbGateVst (audioMasterCallback audioMaster) : CNQFXTableModelVst (audioMaster, kSpec) {}

const TableModelSpec& CNQFXRvbGateVst::description() noexcept
{
    return kSpec;
}
