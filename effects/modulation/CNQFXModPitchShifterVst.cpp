#include "effects/modulation/CNQFXModPitchShifterVst.h"

#include "effects/framework/ModelRecords.h"

namespace
{
constexpr ParameterRecord kRecords[] = {
    makeRecord ("PITCH", "", 0, 49, 0.0f, 48.0f, 31.0f, 1, 0, 0),
    makeRecord ("FINE", "cent", 0, 101, 0.0f, 100.0f, 50.0f, 1, 0, 0),
    makeRecord ("TRACKING", "ms", 4, 71, 5.0f, 75.0f, 40.0f, 0, 0, 0),
    makeRecord ("DIRECT", "", 0, 101, 0.0f, 100.0f, 100.0f, 1, 0, 0),
    makeRecord ("EFFECT", "", 0, 101, 0.0f, 100.0f, 80.0f, 1, 0, 0),
    makeRecord ("PEDAL PITCH", "", 0, 128, 0.0f, 127.0f, 63.0f, 1, 0, 0),
};
const ValueTextRule kTexts[] = {
    textRule (ValueFormat::signedOffset, 24),
    textRule (ValueFormat::signedOffset, 50),
    textRule (ValueFormat::scaled, 2),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::integer),
};
const TableModelSpec kSpec {
    .displayName = "PITCH SHIFTER",
    .uniqueId = makeFourCC ('M', 'P', 'S', 'T'),
    .records = kRecords,
    .texts = kTexts,
    .numParameters = 6,
    .numProgramParameters = 5,
};
} // namespace

CNQFXModPitchShifterVst::CNQFXModPitchShifterVst (audioMasterCallback audioMaster) : CNQFXTableModelVst (audioMaster, kSpec) {}

const TableModelSpec& CNQFXModPitchShifterVst::description() noexcept
{
    return kSpec;
}

void CNQFXModPitchShifterVst::setAuxPair (VstInt32 first, VstInt32 second) noexcept
{
    fromStep = first;
    toStep = second;
}
