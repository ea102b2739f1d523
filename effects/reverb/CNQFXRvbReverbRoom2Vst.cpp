/*
 * Supplies the constant tables for one model of the shared reverb network and passes them to the
 * base class, which does all the audio work. The constructor and description() use the same kSpec,
 * so the table a caller reads is the one the unit runs with.
 */
#include "effects/reverb/CNQFXRvbReverbRoom2Vst.h"

#include "effects/framework/ModelRecords.h"

namespace
{
constexpr ParameterRecord kRecords[] = {
    makeRecord ("TIME", "", 0, 91, 0.0f, 90.0f, 64.0f, 1, 0, 0),
    makeRecord ("LO DAMP", "", 0, 101, 0.0f, 100.0f, 0.0f, 1, 0, 0),
    makeRecord ("HI DAMP", "", 0, 101, 0.0f, 100.0f, 12.0f, 1, 0, 0),
    makeRecord ("PRE DELAY", "ms", 4, 101, 0.0f, 100.0f, 32.0f, 0, 0, 0),
    makeRecord ("MIX", "", 0, 101, 0.0f, 100.0f, 58.0f, 1, 0, 0),
    makeRecord ("INPUT", "", 0, 101, 0.0f, 100.0f, 100.0f, 1, 0, 0),
};
const TableModelSpec kSpec {
    .displayName = "ROOM 2",
    .uniqueId = makeFourCC ('R', 'R', 'M', '2'),
    .records = kRecords,
    .texts = CNQFXRvbReverbVst::kValueTexts,
    .numParameters = 6,
    .numProgramParameters = 5,
    .moduleCode = CNQFXRvbReverbVst::kModuleCode,
};
// Filled by position, so the values must keep the order of the Voicing members. The last six are
// the tank lengths: branch A's lines add up to 6802 samples, branch B's to 8103.
const CNQFXRvbReverbVst::Voicing kVoicing {0.125f, 0.5f, 1.0f, 0.59289986f, 0.4242249f, 0.3863526f, 0.5f, 0.5f, 589, 745, 1032, 2606, 1464, 2761, 3164, 3878};
} // namespace

CNQFXRvbReverbRoom2Vst::CNQFXRvbReverbRoom2Vst (audioMasterCallback audioMaster) : CNQFXRvbReverbVst (audioMaster, kSpec, kVoicing) {}

const TableModelSpec& CNQFXRvbReverbRoom2Vst::description() noexcept
{
    return kSpec;
}
