/*
 * Sets up one reverb model purely through data: a parameter table with its defaults and a voicing,
 * both handed to the base class by the constructor.
 */
#include "effects/reverb/CNQFXRvbReverbSlapVst.h"

#include "effects/framework/ModelRecords.h"

namespace
{
constexpr ParameterRecord kRecords[] = {
    makeRecord ("TIME", "", 0, 91, 0.0f, 90.0f, 53.0f, 1, 0, 0),
    makeRecord ("LO DAMP", "", 0, 101, 0.0f, 100.0f, 37.0f, 1, 0, 0),
    makeRecord ("HI DAMP", "", 0, 101, 0.0f, 100.0f, 54.0f, 1, 0, 0),
    makeRecord ("PRE DELAY", "ms", 4, 101, 0.0f, 100.0f, 0.0f, 0, 0, 0),
    makeRecord ("MIX", "", 0, 101, 0.0f, 100.0f, 46.0f, 1, 0, 0),
    makeRecord ("INPUT", "", 0, 101, 0.0f, 100.0f, 100.0f, 1, 0, 0),
};
const TableModelSpec kSpec {
    .displayName = "SLAP",
    .uniqueId = makeFourCC ('R', 'S', 'L', 'P'),
    .records = kRecords,
    .texts = CNQFXRvbReverbVst::kValueTexts,
    .numParameters = 6,
    .numProgramParameters = 5,
    .moduleCode = CNQFXRvbReverbVst::kModuleCode,
};
// The decay span starts at 0, the value at which neither tank branch feeds the other. The two
// delay lines, 86 and 72 samples, are much shorter than the all-passes ahead of them (341 to
// 1086).
const CNQFXRvbReverbVst::Voicing kVoicing {0.0f, 0.625f, 1.0f, 0.6399999f, 0.33331302f, 0.36361697f, 0.40148932f, 0.24243167f, 248, 496, 1086, 341, 900, 504, 86, 72};
} // namespace

CNQFXRvbReverbSlapVst::CNQFXRvbReverbSlapVst (audioMasterCallback audioMaster) : CNQFXRvbReverbVst (audioMaster, kSpec, kVoicing) {}

const TableModelSpec& CNQFXRvbReverbSlapVst::description() noexcept
{
    return kSpec;
}
