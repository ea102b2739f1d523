/*
 * Describes one reverb model as constant data and leaves parameter handling and audio to the base
 * class, which receives both tables in the constructor.
 */
#include "effects/reverb/CNQFXRvbReverbSpring1Vst.h"

#include "effects/framework/ModelRecords.h"

namespace
{
// Row order matters: the base class picks each row's role and value text by index, so a moved row
// would drive another target.
constexpr ParameterRecord kRecords[] = {
    makeRecord ("TIME", "", 0, 91, 0.0f, 90.0f, 60.0f, 1, 0, 0),
    makeRecord ("LO DAMP", "", 0, 101, 0.0f, 100.0f, 16.0f, 1, 0, 0),
    makeRecord ("HI DAMP", "", 0, 101, 0.0f, 100.0f, 26.0f, 1, 0, 0),
    makeRecord ("PRE DELAY", "ms", 4, 101, 0.0f, 100.0f, 0.0f, 0, 0, 0),
    makeRecord ("MIX", "", 0, 101, 0.0f, 100.0f, 42.0f, 1, 0, 0),
    makeRecord ("INPUT", "", 0, 101, 0.0f, 100.0f, 100.0f, 1, 0, 0),
};
const TableModelSpec kSpec {
    .displayName = "SPRING 1",
    .uniqueId = makeFourCC ('R', 'S', 'P', '1'),
    .records = kRecords,
    .texts = CNQFXRvbReverbVst::kValueTexts,
    .numParameters = 6,
    .numProgramParameters = 5,
    .moduleCode = CNQFXRvbReverbVst::kModuleCode,
};
// The third value sets the lower LO DAMP corner to 160 Hz, so the high-pass in the tank spans 160
// to 1000 Hz.
const CNQFXRvbReverbVst::Voicing kVoicing {0.5f, 0.875f, 160.0f, 0.59289986f, 0.27270508f, 0.32574463f, 0.28030396f, 0.30300903f, 621, 496, 541, 622, 680, 806, 2079, 2110};
} // namespace

CNQFXRvbReverbSpring1Vst::CNQFXRvbReverbSpring1Vst (audioMasterCallback audioMaster) : CNQFXRvbReverbVst (audioMaster, kSpec, kVoicing) {}

const TableModelSpec& CNQFXRvbReverbSpring1Vst::description() noexcept
{
    return kSpec;
}
