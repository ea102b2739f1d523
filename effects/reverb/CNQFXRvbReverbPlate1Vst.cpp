/*
 * Supplies the table and voicing of PLATE 1 to CNQFXRvbReverbVst, and lets a derived class reuse
 * the voicing with a table of its own.
 */
#include "effects/reverb/CNQFXRvbReverbPlate1Vst.h"

#include "effects/framework/ModelRecords.h"

namespace
{
constexpr ParameterRecord kRecords[] = {
    makeRecord ("TIME", "", 0, 91, 0.0f, 90.0f, 33.0f, 1, 0, 0),
    makeRecord ("LO DAMP", "", 0, 101, 0.0f, 100.0f, 17.0f, 1, 0, 0),
    makeRecord ("HI DAMP", "", 0, 101, 0.0f, 100.0f, 25.0f, 1, 0, 0),
    makeRecord ("PRE DELAY", "ms", 4, 101, 0.0f, 100.0f, 30.0f, 0, 0, 0),
    makeRecord ("MIX", "", 0, 101, 0.0f, 100.0f, 42.0f, 1, 0, 0),
    makeRecord ("INPUT", "", 0, 101, 0.0f, 100.0f, 100.0f, 1, 0, 0),
};
const TableModelSpec kSpec {
    .displayName = "PLATE 1",
    .uniqueId = makeFourCC ('R', 'P', 'L', '1'),
    .records = kRecords,
    .texts = CNQFXRvbReverbVst::kValueTexts,
    .numParameters = 6,
    .numProgramParameters = 5,
    .moduleCode = CNQFXRvbReverbVst::kModuleCode,
};
// The third value is 160 where both halls have 1, and the last four floats are all 0.5.
const CNQFXRvbReverbVst::Voicing kVoicing {0.125f, 0.75f, 160.0f, 0.7224999f, 0.5f, 0.5f, 0.5f, 0.5f, 621, 496, 541, 622, 680, 806, 1738, 1862};
} // namespace

CNQFXRvbReverbPlate1Vst::CNQFXRvbReverbPlate1Vst (audioMasterCallback audioMaster) : CNQFXRvbReverbVst (audioMaster, kSpec, kVoicing) {}

// kVoicing is visible in this file only, so derived classes reach it through this constructor.
// description() is static and still returns the PLATE 1 table, not the spec given here.
CNQFXRvbReverbPlate1Vst::CNQFXRvbReverbPlate1Vst (audioMasterCallback audioMaster, const TableModelSpec& spec, const Role* roles)
    : CNQFXRvbReverbVst (audioMaster, spec, kVoicing, roles)
{
}

const TableModelSpec& CNQFXRvbReverbPlate1Vst::description() noexcept
{
    return kSpec;
}
