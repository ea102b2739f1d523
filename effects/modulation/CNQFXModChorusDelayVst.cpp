/*
 * Supplies the table and voicing of a delay that reaches 1.4 s, and leaves the processing to
 * CNQFXModChorusVst. TIME places the delay, while DEPTH only adds a narrow sweep around it.
 */
#include "effects/modulation/CNQFXModChorusDelayVst.h"

#include "effects/framework/ModelRecords.h"

namespace
{
// One row a parameter: its record and its value-text rule.
constexpr ModelTable<8> kTable = []
{
    ModelTable<8> t;
    t.add (makeRecord ("SPEED", "Hz", 8, 101, 0.0f, 100.0f, 41.0f, 1, 1, 1), textRule (ValueFormat::speed));
    t.add (makeRecord ("DEPTH", "", 0, 101, 0.0f, 100.0f, 38.0f, 1, 0, 0), textRule (ValueFormat::tenth));
    t.add (makeRecord ("FEEDBACK", "", 0, 101, 0.0f, 100.0f, 28.0f, 1, 0, 0), textRule (ValueFormat::tenth));
    t.add (makeRecord ("TIME", "", 0, 91, 0.0f, 90.0f, 47.0f, 1, 0, 0), textRule (ValueFormat::tenthPlusOne));
    t.add (makeRecord ("MODE", "", 1, 3, 0.0f, 2.0f, 0.0f, 0, 0, 0), textRule (ValueFormat::choicePlusOne));
    t.add (makeRecord ("MIX", "", 0, 101, 0.0f, 100.0f, 50.0f, 1, 0, 0), textRule (ValueFormat::tenth));
    t.add (makeRecord ("FACTOR", "", 1, 12, 0.0f, 11.0f, 6.0f, 0, 0, 0), textRule (ValueFormat::factor));
    t.add (makeRecord ("LfoLpfFc", "", 8, 2001, 0.0f, 2000.0f, 1000.0f, 0, 0, 0), textRule (ValueFormat::hundredth));
    return t;
}();
const TableModelSpec kSpec = speedTapSpec ("MOD DELAY", makeFourCC ('M', 'C', 'D', 'L'), kTable, 7, 6, 10.0f, modulationSpeedTable(), kModulationSpeedSteps);
// The delay runs from 0.5 ms to 1400 ms. Under outputRouting MODE chooses the output mode, so the
// 0 in that place is not applied. The first flag selects the squared depth law: over a 1.3995 s
// range, the plain 1 - n would let the LFO sweep the whole length at full DEPTH.
const CNQFXModChorusVst::ChorusVoicing kVoicing {0.0005f, 1.3995f, 0, 0, 1.0f, 0.0036051278f, 0.00721049402f, 0.0036051278f, 0.394218743f, -0.18215014f, 0.994333386f, -0.994333386f, 0.988666773f,
                                                  CNQFXModChorusVst::ModeMapping::outputRouting, true, false};
} // namespace

CNQFXModChorusDelayVst::CNQFXModChorusDelayVst (audioMasterCallback audioMaster) : CNQFXModChorusVst (audioMaster, kSpec, kVoicing) {}

const TableModelSpec& CNQFXModChorusDelayVst::description() noexcept
{
    return kSpec;
}
