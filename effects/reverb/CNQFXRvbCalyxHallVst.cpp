/*
 * Supplies the hall's data to the shared reverb network: 22 parameter rows and the spec that
 * carries them. The sound itself is computed in CNQFXRvbCalyxVst, whose valueChanged turns the
 * rows' values into coefficients.
 */
#include "effects/reverb/CNQFXRvbCalyxHallVst.h"

#include "effects/framework/ModelRecords.h"

namespace
{
// A row's position is the index valueChanged switches on, so rows must keep this order. Steps
// equal maximum minus minimum plus one, as in 1361 for 0 to 1360. Gains and Q are held in tenths:
// LO GAIN -33 means -3.3 dB.
constexpr ParameterRecord kRecords[] = {
    makeRecord ("PRE LPF", "", 0, 101, 0.0f, 100.0f, 44.0f, 1, 0, 0),
    makeRecord ("PRE DELAY", "msec", 0, 1361, 0.0f, 1360.0f, 96.0f, 0, 0, 0),
    makeRecord ("TIME", "", 0, 101, 0.0f, 100.0f, 77.0f, 1, 0, 0),
    makeRecord ("HI DAMP", "", 0, 101, 0.0f, 100.0f, 27.0f, 1, 0, 0),
    makeRecord ("LO GAIN", "dB", 0, 181, -120.0f, 60.0f, -33.0f, 1, 0, 0),
    makeRecord ("MIX", "", 0, 101, 0.0f, 100.0f, 48.0f, 1, 0, 0),
    makeRecord ("INPUT", "", 0, 101, 0.0f, 100.0f, 100.0f, 1, 0, 0),
    makeRecord ("BAND1", "", 0, 2, 0.0f, 1.0f, 1.0f, 0, 0, 0),
    makeRecord ("BAND1 Fc", "Hz", 0, 330, 1.0f, 330.0f, 258.0f, 0, 0, 0),
    makeRecord ("BAND1 Q", "", 0, 96, 5.0f, 100.0f, 12.0f, 0, 0, 0),
    makeRecord ("BAND1 GAIN", "dB", 0, 361, -180.0f, 180.0f, -67.0f, 0, 0, 0),
    makeRecord ("BAND2", "", 0, 2, 0.0f, 1.0f, 0.0f, 0, 0, 0),
    makeRecord ("BAND2 Fc", "Hz", 0, 330, 1.0f, 330.0f, 176.0f, 0, 0, 0),
    makeRecord ("BAND2 Q", "", 0, 96, 5.0f, 100.0f, 5.0f, 0, 0, 0),
    makeRecord ("BAND2 GAIN", "dB", 0, 361, -180.0f, 180.0f, 0.0f, 0, 0, 0),
    makeRecord ("DIFFUSION1", "", 0, 101, 0.0f, 100.0f, 100.0f, 0, 0, 0),
    makeRecord ("DIFFUSION2", "", 0, 101, 0.0f, 100.0f, 100.0f, 0, 0, 0),
    makeRecord ("SIZE", "", 0, 96, 5.0f, 100.0f, 100.0f, 0, 0, 0),
    makeRecord ("DIFFUSION", "", 0, 101, 0.0f, 100.0f, 100.0f, 0, 0, 0),
    makeRecord ("BASS CROSSOVER", "Hz", 0, 330, 1.0f, 330.0f, 45.0f, 0, 0, 0),
    makeRecord ("RATE", "Hz", 0, 230, 1.0f, 230.0f, 1.0f, 0, 0, 0),
    makeRecord ("DEPTH", "", 0, 101, 0.0f, 100.0f, 0.0f, 0, 0, 0),
};
// The count must equal the number of rows above. The spec has static lifetime, so a reference from
// description() stays valid for the whole run.
const TableModelSpec kSpec {
    .displayName = "HD-HALL",
    .uniqueId = makeFourCC ('R', 'C', 'H', 'L'),
    .records = kRecords,
    .texts = CNQFXRvbCalyxVst::kValueTexts,
    .numParameters = 22,
    .numProgramParameters = 6,
    .clampOnSetValue = true,
    .hasLoadDefaults = false,
};
} // namespace

CNQFXRvbCalyxHallVst::CNQFXRvbCalyxHallVst (audioMasterCallback audioMaster) : CNQFXRvbCalyxVst (audioMaster, kSpec) {}

const TableModelSpec& CNQFXRvbCalyxHallVst::description() noexcept
{
    return kSpec;
}
