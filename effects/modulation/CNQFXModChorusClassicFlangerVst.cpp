#include "effects/modulation/CNQFXModChorusClassicFlangerVst.h"

#include "effects/framework/ModelRecords.h"

namespace
{
constexpr ParameterRecord kRecords[] = {
    makeRecord ("SPEED", "Hz", 8, 101, 0.0f, 100.0f, 7.0f, 1, 1, 1),
    makeRecord ("DEPTH", "", 0, 101, 0.0f, 100.0f, 71.0f, 1, 0, 0),
    makeRecord ("RESONANCE", "", 0, 101, 0.0f, 100.0f, 35.0f, 1, 0, 0),
    makeRecord ("MANUAL", "", 0, 91, 0.0f, 90.0f, 67.0f, 1, 0, 0),
    makeRecord ("OFFSET", "", 0, 101, 0.0f, 100.0f, 0.0f, 0, 0, 0),
    makeRecord ("MIX", "", 0, 101, 0.0f, 100.0f, 75.0f, 1, 0, 0),
    makeRecord ("TRIGGER", "", 2, 1, 1.0f, 1.0f, 1.0f, 0, 1, 0),
    makeRecord ("FACTOR", "", 1, 12, 0.0f, 11.0f, 6.0f, 0, 0, 0),
    makeRecord ("LfoLpfFc", "Hz", 8, 2001, 0.0f, 2000.0f, 93.0f, 0, 0, 0),
};
const ValueTextRule kTexts[] = {
    textRule (ValueFormat::speed),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::tenthPlusOne),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::displayOnly),
    textRule (ValueFormat::factor),
    textRule (ValueFormat::hundredth),
};
const TableModelSpec kSpec = speedTapSpec ("CLASSIC FLANGER", makeFourCC ('M', 'C', 'C', 'F'), kRecords, kTexts, 8, 7, 10.0f, modulationSpeedTable(), kModulationSpeedSteps);
const CNQFXModChorusVst::ChorusVoicing kVoicing {0.0005f, 0.0155f, 1, 0, 1.0f, 0.0322306193f, 0.0644614771f, 0.0322306193f, 0.0428103246f, -0.0441902913f, 0.994333386f, -0.994333386f, 0.988666773f,
                                                  CNQFXModChorusVst::ModeMapping::none, false, true};
} // namespace

CNQFXModChorusClassicFlangerVst::CNQFXModChorusClassicFlangerVst (audioMasterCallback audioMaster) : CNQFXModChorusVst (audioMaster, kSpec, kVoicing) {}

const TableModelSpec& CNQFXModChorusClassicFlangerVst::description() noexcept
{
    return kSpec;
}
