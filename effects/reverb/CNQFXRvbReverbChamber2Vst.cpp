/*
 * Supplies the parameter table, description and voicing of CHAMBER 2 and passes them to
 * CNQFXRvbReverbVst, from which the model inherits its behaviour.
 */
#include "effects/reverb/CNQFXRvbReverbChamber2Vst.h"

#include "effects/framework/ModelRecords.h"

namespace
{
// Steps are max - min + 1, so TIME from 0 to 90 needs 91. The number after the maximum is the
// default.
constexpr ParameterRecord kRecords[] = {
    makeRecord ("TIME", "", 0, 91, 0.0f, 90.0f, 51.0f, 1, 0, 0),
    makeRecord ("LO DAMP", "", 0, 101, 0.0f, 100.0f, 0.0f, 1, 0, 0),
    makeRecord ("HI DAMP", "", 0, 101, 0.0f, 100.0f, 32.0f, 1, 0, 0),
    makeRecord ("PRE DELAY", "ms", 4, 101, 0.0f, 100.0f, 42.0f, 0, 0, 0),
    makeRecord ("MIX", "", 0, 101, 0.0f, 100.0f, 39.0f, 1, 0, 0),
    makeRecord ("INPUT", "", 0, 101, 0.0f, 100.0f, 100.0f, 1, 0, 0),
};
const TableModelSpec kSpec {
    .displayName = "CHAMBER 2",
    .uniqueId = makeFourCC ('R', 'C', 'H', '2'),
    .records = kRecords,
    .texts = CNQFXRvbReverbVst::kValueTexts,
    .numParameters = 6,
    .numProgramParameters = 5,
    .moduleCode = CNQFXRvbReverbVst::kModuleCode,
};
// Filled by position, eight floats and then eight integers, so two swapped neighbours would still
// compile.
const CNQFXRvbReverbVst::Voicing kVoicing {0.125f, 0.625f, 1.0f, 0.7224999f, 0.54544073f, 0.5075684f, 0.5151368f, 0.49240118f, 341, 620, 1303, 1799, 1086, 1551, 3754, 4095};
} // namespace

CNQFXRvbReverbChamber2Vst::CNQFXRvbReverbChamber2Vst (audioMasterCallback audioMaster) : CNQFXRvbReverbVst (audioMaster, kSpec, kVoicing) {}

const TableModelSpec& CNQFXRvbReverbChamber2Vst::description() noexcept
{
    return kSpec;
}
