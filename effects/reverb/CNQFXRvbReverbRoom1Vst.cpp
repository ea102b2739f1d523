/*
 * Supplies the parameter table, description and voicing of ROOM 1; the constructor only forwards
 * them to CNQFXRvbReverbVst.
 */
#include "effects/reverb/CNQFXRvbReverbRoom1Vst.h"

#include "effects/framework/ModelRecords.h"

namespace
{
// Defaults are given in steps of the row's own range: TIME starts at 35 of 0..90, MIX at 59 of
// 0..100.
constexpr ParameterRecord kRecords[] = {
    makeRecord ("TIME", "", 0, 91, 0.0f, 90.0f, 35.0f, 1, 0, 0),
    makeRecord ("LO DAMP", "", 0, 101, 0.0f, 100.0f, 46.0f, 1, 0, 0),
    makeRecord ("HI DAMP", "", 0, 101, 0.0f, 100.0f, 25.0f, 1, 0, 0),
    makeRecord ("PRE DELAY", "ms", 4, 101, 0.0f, 100.0f, 0.0f, 0, 0, 0),
    makeRecord ("MIX", "", 0, 101, 0.0f, 100.0f, 59.0f, 1, 0, 0),
    makeRecord ("INPUT", "", 0, 101, 0.0f, 100.0f, 100.0f, 1, 0, 0),
};
const TableModelSpec kSpec {
    .displayName = "ROOM 1",
    .uniqueId = makeFourCC ('R', 'R', 'M', '1'),
    .records = kRecords,
    .texts = CNQFXRvbReverbVst::kValueTexts,
    .numParameters = 6,
    .numProgramParameters = 5,
    .moduleCode = CNQFXRvbReverbVst::kModuleCode,
};
// The order of the values is that of the Voicing members, and the last eight must be whole
// numbers, since braces reject a narrowing conversion.
const CNQFXRvbReverbVst::Voicing kVoicing {0.125f, 0.5f, 1.0f, 0.7224999f, 0.08334351f, 0.113647476f, 0.4090882f, 0.43939215f, 379, 277, 672, 1489, 908, 2079, 2885, 2544};
} // namespace

CNQFXRvbReverbRoom1Vst::CNQFXRvbReverbRoom1Vst (audioMasterCallback audioMaster) : CNQFXRvbReverbVst (audioMaster, kSpec, kVoicing) {}

const TableModelSpec& CNQFXRvbReverbRoom1Vst::description() noexcept
{
    return kSpec;
}
