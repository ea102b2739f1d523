#include "effects/modulation/CNQFXModChorusClassicVst.h"

#include "effects/framework/ModelRecords.h"

namespace
{
constexpr ParameterRecord kRecords[] = {
    makeRecord ("SPEED", "Hz", 8, 101, 0.0f, 100.0f, 34.0f, 1, 1, 1),
    makeRecord ("DEPTH", "", 0, 101, 0.0f, 100.0f, 58.0f, 1, 0, 0),
    makeRecord ("MANUAL", "", 0, 91, 0.0f, 90.0f, 0.0f, 1, 0, 0),
    makeRecord ("MODE", "", 1, 3, 0.0f, 2.0f, 0.0f, 0, 0, 0),
    makeRecord ("FACTOR", "", 1, 12, 0.0f, 11.0f, 6.0f, 0, 0, 0),
    makeRecord ("LfoLpfFc", "", 8, 2001, 0.0f, 2000.0f, 466.0f, 0, 0, 0),
};
const ValueTextRule kTexts[] = {
    textRule (ValueFormat::speed),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::tenthPlusOne),
    textRule (ValueFormat::choicePlusOne),
    textRule (ValueFormat::factor),
    textRule (ValueFormat::hundredth),
};
const TableModelSpec kSpec = speedTapSpec ("CLASSIC CHORUS", makeFourCC ('M', 'C', 'C', 'C'), kRecords, kTexts, 5, 4, 10.0f, modulationSpeedTable(), kModulationSpeedSteps);
const CNQFXModChorusVst::ChorusVoicing kVoicing {0.0016f, 0.004f, 0, -1, 0.0f, 0.0114194164f, 0.0228390712f, 0.0114194164f, 0.277020723f, -0.0994160324f, 0.99574399f, -0.99574399f, 0.99148798f,
                                                  CNQFXModChorusVst::ModeMapping::classicGains, false, false};
} // namespace

CNQFXModChorusClassicVst::CNQFXModChorusClassicVst (audioMasterCallback audioMaster) : CNQFXModChorusVst (audioMaster, kSpec, kVoicing) {}

const TableModelSpec& CNQFXModChorusClassicVst::description() noexcept
{
    return kSpec;
}
