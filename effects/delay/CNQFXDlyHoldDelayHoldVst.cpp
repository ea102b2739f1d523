/*
 * Supplies the table and spec of the forward hold delay and passes them to the shared base class
 * with its reverse flag off. The base finds what a knob does by the name of its row, so a renamed
 * row also needs its new name in the base constructor's list. The audio work is done in that base.
 */
#include "effects/delay/CNQFXDlyHoldDelayHoldVst.h"

#include "effects/framework/ModelRecords.h"

namespace
{
// One row a parameter: its record and its value-text rule.
constexpr ModelTable<8> kTable = []
{
    ModelTable<8> t;
    t.add (makeRecord ("TIME", "ms", 4, 8000, 1.0f, 8000.0f, 4000.0f, 0, 1, 1), textRule (ValueFormat::integer));
    t.add (makeRecord ("FEEDBACK", "", 0, 101, 0.0f, 100.0f, 0.0f, 1, 0, 0), textRule (ValueFormat::tenth));
    t.add (makeRecord ("TONE", "", 0, 91, 0.0f, 90.0f, 90.0f, 1, 0, 0), textRule (ValueFormat::tenthPlusOne));
    t.add (makeRecord ("MIX", "", 0, 101, 0.0f, 100.0f, 85.0f, 1, 0, 0), textRule (ValueFormat::tenth));
    t.add (makeRecord ("HOLD", "", 2, 2, 0.0f, 1.0f, 0.0f, 0, 1, 0), textRule (ValueFormat::integer));
    t.add (makeRecord ("FACTOR", "", 1, 12, 0.0f, 11.0f, 6.0f, 0, 0, 0), textRule (ValueFormat::factor));
    t.add (makeRecord ("INPUT", "", 0, 101, 0.0f, 100.0f, 100.0f, 1, 0, 0), textRule (ValueFormat::tenth));
    t.add (makeRecord ("HoldInt", "ms", 4, 100, 1.0f, 100.0f, 20.0f, 0, 0, 0), textRule (ValueFormat::integer));
    return t;
}();
// The 5 is the row of FACTOR counted from 0, so a row added or moved above it changes this number
// too.
const TableModelSpec kSpec = tapSpec ("HOLD DELAY", makeFourCC ('D', 'H', 'D', 'H'), kTable.records.data(), kTable.texts.data(), kTable.count, 6,
                                      TapForm::delayTime, 5, 8.0f);
} // namespace

CNQFXDlyHoldDelayHoldVst::CNQFXDlyHoldDelayHoldVst (audioMasterCallback audioMaster) : CNQFXDlyHoldDelayVst (audioMaster, kSpec, false) {}

const TableModelSpec& CNQFXDlyHoldDelayHoldVst::description() noexcept
{
    return kSpec;
}
