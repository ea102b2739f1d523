/*
 * Holds the parameter defaults and voicing of one reverb model; the constructor gives them to the
 * base class, which runs the network with them.
 */
#include "effects/reverb/CNQFXRvbReverbSpring2Vst.h"

#include "effects/framework/ModelRecords.h"

namespace
{
constexpr ParameterRecord kRecords[] = {
    makeRecord ("TIME", "", 0, 91, 0.0f, 90.0f, 50.0f, 1, 0, 0),
    makeRecord ("LO DAMP", "", 0, 101, 0.0f, 100.0f, 16.0f, 1, 0, 0),
    makeRecord ("HI DAMP", "", 0, 101, 0.0f, 100.0f, 26.0f, 1, 0, 0),
    makeRecord ("PRE DELAY", "ms", 4, 101, 0.0f, 100.0f, 0.0f, 0, 0, 0),
    makeRecord ("MIX", "", 0, 101, 0.0f, 100.0f, 42.0f, 1, 0, 0),
    makeRecord ("INPUT", "", 0, 101, 0.0f, 100.0f, 100.0f, 1, 0, 0),
};
const TableModelSpec kSpec {
    .displayName = "SPRING 2",
    .uniqueId = makeFourCC ('R', 'S', 'P', '2'),
    .records = kRecords,
    .texts = CNQFXRvbReverbVst::kValueTexts,
    .numParameters = 6,
    .numProgramParameters = 5,
    .moduleCode = CNQFXRvbReverbVst::kModuleCode,
};
// Each all-pass or diffuser length must stay below 8192 and each delay length below 32768, the
// line sizes of the tank; a longer one would be masked to a shorter delay. The longest here are
// 3103 and 3878.
const CNQFXRvbReverbVst::Voicing kVoicing {0.25f, 0.75f, 160.0f, 0.59289986f, 0.31060794f, 0.28030398f, 0.34848025f, 0.4090882f, 589, 745, 1032, 2730, 1464, 3103, 3692, 3878};
} // namespace

CNQFXRvbReverbSpring2Vst::CNQFXRvbReverbSpring2Vst (audioMasterCallback audioMaster) : CNQFXRvbReverbVst (audioMaster, kSpec, kVoicing) {}

const TableModelSpec& CNQFXRvbReverbSpring2Vst::description() noexcept
{
    return kSpec;
}
