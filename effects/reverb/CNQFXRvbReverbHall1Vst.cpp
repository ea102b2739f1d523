/*
 * Defines HALL 1 as data alone: a table of six parameters, a description and a voicing, all handed
 * to CNQFXRvbReverbVst by the constructor.
 */
#include "effects/reverb/CNQFXRvbReverbHall1Vst.h"

#include "effects/framework/ModelRecords.h"

namespace
{
constexpr ParameterRecord kRecords[] = {
    makeRecord ("TIME", "", 0, 91, 0.0f, 90.0f, 59.0f, 1, 0, 0),
    makeRecord ("LO DAMP", "", 0, 101, 0.0f, 100.0f, 0.0f, 1, 0, 0),
    makeRecord ("HI DAMP", "", 0, 101, 0.0f, 100.0f, 17.0f, 1, 0, 0),
    makeRecord ("PRE DELAY", "ms", 4, 101, 0.0f, 100.0f, 0.0f, 0, 0, 0),
    makeRecord ("MIX", "", 0, 101, 0.0f, 100.0f, 44.0f, 1, 0, 0),
    makeRecord ("INPUT", "", 0, 101, 0.0f, 100.0f, 100.0f, 1, 0, 0),
};
// records is a bare pointer without a length, so numParameters must be kept equal to the number of
// rows.
const TableModelSpec kSpec {
    .displayName = "HALL 1",
    .uniqueId = makeFourCC ('R', 'H', 'L', '1'),
    .records = kRecords,
    .texts = CNQFXRvbReverbVst::kValueTexts,
    .numParameters = 6,
    .numProgramParameters = 5,
    .moduleCode = CNQFXRvbReverbVst::kModuleCode,
};
// The first four values are the same as in HALL 2; the two halls differ in the four floats and
// eight integers that follow.
const CNQFXRvbReverbVst::Voicing kVoicing {0.25f, 0.75f, 1.0f, 0.59289986f, 0.18939212f, 0.17422487f, 0.41665655f, 0.39392096f, 1675, 1985, 993, 1799, 1954, 776, 3816, 4002};
} // namespace

CNQFXRvbReverbHall1Vst::CNQFXRvbReverbHall1Vst (audioMasterCallback audioMaster) : CNQFXRvbReverbVst (audioMaster, kSpec, kVoicing) {}

const TableModelSpec& CNQFXRvbReverbHall1Vst::description() noexcept
{
    return kSpec;
}
