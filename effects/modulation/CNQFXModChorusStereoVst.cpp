/*
 * Supplies the table and voicing of a chorus that spreads its wet signal over the two sides, and
 * leaves the processing to CNQFXModChorusVst. It has no RESONANCE or FEEDBACK row, so no parameter
 * of this model writes the feedback target.
 */
#include "effects/modulation/CNQFXModChorusStereoVst.h"

#include "effects/framework/ModelRecords.h"

namespace
{
// One row a parameter: its record and its value-text rule.
constexpr ModelTable<6> kTable = []
{
    ModelTable<6> t;
    t.add (makeRecord ("SPEED", "Hz", 8, 101, 0.0f, 100.0f, 18.0f, 1, 1, 1), textRule (ValueFormat::speed));
    t.add (makeRecord ("DEPTH", "", 0, 101, 0.0f, 100.0f, 31.0f, 1, 0, 0), textRule (ValueFormat::tenth));
    t.add (makeRecord ("MANUAL", "", 0, 91, 0.0f, 90.0f, 34.0f, 1, 0, 0), textRule (ValueFormat::tenthPlusOne));
    t.add (makeRecord ("MIX", "", 0, 101, 0.0f, 100.0f, 40.0f, 1, 0, 0), textRule (ValueFormat::tenth));
    t.add (makeRecord ("FACTOR", "", 1, 12, 0.0f, 11.0f, 6.0f, 0, 0, 0), textRule (ValueFormat::factor));
    t.add (makeRecord ("LfoLpfFc", "", 8, 2001, 0.0f, 2000.0f, 1493.0f, 0, 0, 0), textRule (ValueFormat::hundredth));
    return t;
}();
const TableModelSpec kSpec = speedTapSpec ("STEREO CHORUS", makeFourCC ('M', 'C', 'S', 'T'), kTable, 5, 4, 10.0f, modulationSpeedTable(), kModulationSpeedSteps);
// The delay runs from 12 ms to 24 ms. Output mode 1 adds the wet signal on the left and subtracts
// it on the right, so before the clamp it cancels in a mono sum of the outputs.
const CNQFXModChorusVst::ChorusVoicing kVoicing {0.012f, 0.012f, 0, 1, 1.0f, 0.0314223804f, 0.0628448799f, 0.0314223804f, 0.0428103246f, -0.0441902913f, 0.994333386f, -0.994333386f, 0.988666773f,
                                                  CNQFXModChorusVst::ModeMapping::none, false, false};
} // namespace

CNQFXModChorusStereoVst::CNQFXModChorusStereoVst (audioMasterCallback audioMaster) : CNQFXModChorusVst (audioMaster, kSpec, kVoicing) {}

const TableModelSpec& CNQFXModChorusStereoVst::description() noexcept
{
    return kSpec;
}
