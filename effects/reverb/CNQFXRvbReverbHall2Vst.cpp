#include "effects/reverb/CNQFXRvbReverbHall2Vst.h"

#include "effects/framework/ModelRecords.h"

namespace
{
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
} // namespace

CNQFXRvbReverbHall2Vst::CNQFXRvbReverbHall2Vst (audioMasterCallback audioMaster) : CNQFXRvbReverbVst (audioMaster, kSpec) {}

const TableModelSpec& CNQFXRvbReverbHall2Vst::description() noexcept
{
    return kSpec;
}
