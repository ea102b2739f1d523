/*
 * Defines HALL 2 through its own defaults and voicing, which the constructor passes to
 * CNQFXRvbReverbVst together with the value texts taken from that base.
 */
#include "effects/reverb/CNQFXRvbReverbHall2Vst.h"

#include "effects/framework/ModelRecords.h"

namespace
{
// A new row needs numParameters raised with it, as the description carries only a pointer to the
// first record.
constexpr ParameterRecord kRecords[] = {
    makeRecord ("TIME", "", 0, 91, 0.0f, 90.0f, 63.0f, 1, 0, 0),
    makeRecord ("LO DAMP", "", 0, 101, 0.0f, 100.0f, 18.0f, 1, 0, 0),
    makeRecord ("HI DAMP", "", 0, 101, 0.0f, 100.0f, 21.0f, 1, 0, 0),
    makeRecord ("PRE DELAY", "ms", 4, 101, 0.0f, 100.0f, 23.0f, 0, 0, 0),
    makeRecord ("MIX", "", 0, 101, 0.0f, 100.0f, 43.0f, 1, 0, 0),
    makeRecord ("INPUT", "", 0, 101, 0.0f, 100.0f, 100.0f, 1, 0, 0),
};
const TableModelSpec kSpec {
    .displayName = "HALL 2",
    .uniqueId = makeFourCC ('R', 'H', 'L', '2'),
    .records = kRecords,
    .texts = CNQFXRvbReverbVst::kValueTexts,
    .numParameters = 6,
    .numProgramParameters = 5,
    .moduleCode = CNQFXRvbReverbVst::kModuleCode,
};
const CNQFXRvbReverbVst::Voicing kVoicing {0.25f, 0.75f, 1.0f, 0.59289986f, 0.34848025f, 0.2348328f, 0.56057745f, 0.58331305f, 1923, 1241, 807, 1923, 869, 2141, 3785, 4033};
} // namespace

CNQFXRvbReverbHall2Vst::CNQFXRvbReverbHall2Vst (audioMasterCallback audioMaster) : CNQFXRvbReverbVst (audioMaster, kSpec, kVoicing) {}

// Returns the same object the constructor passes to the base, so the table can be read without
// creating an instance.
const TableModelSpec& CNQFXRvbReverbHall2Vst::description() noexcept
{
    return kSpec;
}
