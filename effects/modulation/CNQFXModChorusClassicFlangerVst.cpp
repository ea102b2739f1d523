/*
 * Supplies the parameter table and the voicing of a short swept delay with resonance; the sound
 * itself is made by CNQFXModChorusVst. The row names are what that class maps to its roles, so a
 * renamed row would lose its effect there, while the row order is free as far as the roles go.
 */
#include "effects/modulation/CNQFXModChorusClassicFlangerVst.h"

#include "effects/framework/ModelRecords.h"

namespace
{
// One row a parameter: its record and its value-text rule.
constexpr ModelTable<9> kTable = []
{
    ModelTable<9> t;
    t.add (makeRecord ("SPEED", "Hz", 8, 101, 0.0f, 100.0f, 7.0f, 1, 1, 1), textRule (ValueFormat::speed));
    t.add (makeRecord ("DEPTH", "", 0, 101, 0.0f, 100.0f, 71.0f, 1, 0, 0), textRule (ValueFormat::tenth));
    t.add (makeRecord ("RESONANCE", "", 0, 101, 0.0f, 100.0f, 35.0f, 1, 0, 0), textRule (ValueFormat::tenth));
    t.add (makeRecord ("MANUAL", "", 0, 91, 0.0f, 90.0f, 67.0f, 1, 0, 0), textRule (ValueFormat::tenthPlusOne));
    t.add (makeRecord ("OFFSET", "", 0, 101, 0.0f, 100.0f, 0.0f, 0, 0, 0), textRule (ValueFormat::tenth));
    t.add (makeRecord ("MIX", "", 0, 101, 0.0f, 100.0f, 75.0f, 1, 0, 0), textRule (ValueFormat::tenth));
    t.add (makeRecord ("TRIGGER", "", 2, 1, 1.0f, 1.0f, 1.0f, 0, 1, 0), textRule (ValueFormat::displayOnly));
    t.add (makeRecord ("FACTOR", "", 1, 12, 0.0f, 11.0f, 6.0f, 0, 0, 0), textRule (ValueFormat::factor));
    t.add (makeRecord ("LfoLpfFc", "Hz", 8, 2001, 0.0f, 2000.0f, 93.0f, 0, 0, 0), textRule (ValueFormat::hundredth));
    return t;
}();
const TableModelSpec kSpec = speedTapSpec ("CLASSIC FLANGER", makeFourCC ('M', 'C', 'C', 'F'), kTable, 8, 7, 10.0f, modulationSpeedTable(), kModulationSpeedSteps);
// The delay runs from 0.5 ms to 16 ms, with a cubed triangle that lingers at the short end. The
// feed filter passes a steady input at about 0.513: 4 x 0.12892 / (1 - 4 x 0.04281 + 4 x 0.04419).
// The last flag lets a waiting TRIGGER survive loadDefaults.
const CNQFXModChorusVst::ChorusVoicing kVoicing {0.0005f, 0.0155f, 1, 0, 1.0f, 0.0322306193f, 0.0644614771f, 0.0322306193f, 0.0428103246f, -0.0441902913f, 0.994333386f, -0.994333386f, 0.988666773f,
                                                  CNQFXModChorusVst::ModeMapping::none, false, true};
} // namespace

CNQFXModChorusClassicFlangerVst::CNQFXModChorusClassicFlangerVst (audioMasterCallback audioMaster) : CNQFXModChorusVst (audioMaster, kSpec, kVoicing) {}

const TableModelSpec& CNQFXModChorusClassicFlangerVst::description() noexcept
{
    return kSpec;
}
