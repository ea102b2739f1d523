/*
 * Supplies the table and voicing of a short chorus whose MODE sets the dry and wet gains, and
 * leaves the processing to CNQFXModChorusVst. There is no MIX row, because MODE writes the mix
 * target itself.
 */
#include "effects/modulation/CNQFXModChorusClassicVst.h"

#include "effects/framework/ModelRecords.h"

namespace
{
// One row a parameter: its record and its value-text rule.
constexpr ModelTable<6> kTable = []
{
    ModelTable<6> t;
    t.add (makeRecord ("SPEED", "Hz", 8, 101, 0.0f, 100.0f, 34.0f, 1, 1, 1), textRule (ValueFormat::speed));
    t.add (makeRecord ("DEPTH", "", 0, 101, 0.0f, 100.0f, 58.0f, 1, 0, 0), textRule (ValueFormat::tenth));
    t.add (makeRecord ("MANUAL", "", 0, 91, 0.0f, 90.0f, 0.0f, 1, 0, 0), textRule (ValueFormat::tenthPlusOne));
    t.add (makeRecord ("MODE", "", 1, 3, 0.0f, 2.0f, 0.0f, 0, 0, 0), textRule (ValueFormat::choicePlusOne));
    t.add (makeRecord ("FACTOR", "", 1, 12, 0.0f, 11.0f, 6.0f, 0, 0, 0), textRule (ValueFormat::factor));
    t.add (makeRecord ("LfoLpfFc", "", 8, 2001, 0.0f, 2000.0f, 466.0f, 0, 0, 0), textRule (ValueFormat::hundredth));
    return t;
}();
const TableModelSpec kSpec = speedTapSpec ("CLASSIC CHORUS", makeFourCC ('M', 'C', 'C', 'C'), kTable, 5, 4, 10.0f, modulationSpeedTable(), kModulationSpeedSteps);
// The delay runs from 1.6 ms to 5.6 ms. Output mode -1 gives each side its own dry and wet gain,
// which classicGains fills from MODE; the 0.0 dry gain is not applied under that mapping.
const CNQFXModChorusVst::ChorusVoicing kVoicing {0.0016f, 0.004f, 0, -1, 0.0f, 0.0114194164f, 0.0228390712f, 0.0114194164f, 0.277020723f, -0.0994160324f, 0.99574399f, -0.99574399f, 0.99148798f,
                                                  CNQFXModChorusVst::ModeMapping::classicGains, false, false};
} // namespace

CNQFXModChorusClassicVst::CNQFXModChorusClassicVst (audioMasterCallback audioMaster) : CNQFXModChorusVst (audioMaster, kSpec, kVoicing) {}

const TableModelSpec& CNQFXModChorusClassicVst::description() noexcept
{
    return kSpec;
}
