/*
 * Supplies the room's data to the same network the hall uses: only the defaults, the display name
 * and the unique id set the two apart, as names, ranges and row order are identical.
 */
#include "effects/reverb/CNQFXRvbCalyxRoomVst.h"

#include "effects/framework/ModelRecords.h"

namespace
{
// The order must follow the parameter enum of CNQFXRvbCalyxVst.cpp. The Fc and crossover rows hold
// numbers that calyxFrequencyHz converts, not plain Hz. SIZE 64 scales the network's delays by
// 0.64, and BAND2 GAIN 18 means 1.8 dB.
constexpr ParameterRecord kRecords[] = {
    makeRecord ("PRE LPF", "", 0, 101, 0.0f, 100.0f, 77.0f, 1, 0, 0),
    makeRecord ("PRE DELAY", "msec", 0, 1361, 0.0f, 1360.0f, 60.0f, 0, 0, 0),
    makeRecord ("TIME", "", 0, 101, 0.0f, 100.0f, 66.0f, 1, 0, 0),
    makeRecord ("HI DAMP", "", 0, 101, 0.0f, 100.0f, 65.0f, 1, 0, 0),
    makeRecord ("LO GAIN", "dB", 0, 181, -120.0f, 60.0f, -35.0f, 1, 0, 0),
    makeRecord ("MIX", "", 0, 101, 0.0f, 100.0f, 41.0f, 1, 0, 0),
    makeRecord ("INPUT", "", 0, 101, 0.0f, 100.0f, 100.0f, 1, 0, 0),
    makeRecord ("BAND1", "", 0, 2, 0.0f, 1.0f, 1.0f, 0, 0, 0),
    makeRecord ("BAND1 Fc", "Hz", 0, 330, 1.0f, 330.0f, 54.0f, 0, 0, 0),
    makeRecord ("BAND1 Q", "", 0, 96, 5.0f, 100.0f, 20.0f, 0, 0, 0),
    makeRecord ("BAND1 GAIN", "dB", 0, 361, -180.0f, 180.0f, 16.0f, 0, 0, 0),
    makeRecord ("BAND2", "", 0, 2, 0.0f, 1.0f, 1.0f, 0, 0, 0),
    makeRecord ("BAND2 Fc", "Hz", 0, 330, 1.0f, 330.0f, 250.0f, 0, 0, 0),
    makeRecord ("BAND2 Q", "", 0, 96, 5.0f, 100.0f, 19.0f, 0, 0, 0),
    makeRecord ("BAND2 GAIN", "dB", 0, 361, -180.0f, 180.0f, 18.0f, 0, 0, 0),
    makeRecord ("DIFFUSION1", "", 0, 101, 0.0f, 100.0f, 26.0f, 0, 0, 0),
    makeRecord ("DIFFUSION2", "", 0, 101, 0.0f, 100.0f, 68.0f, 0, 0, 0),
    makeRecord ("SIZE", "", 0, 96, 5.0f, 100.0f, 64.0f, 0, 0, 0),
    makeRecord ("DIFFUSION", "", 0, 101, 0.0f, 100.0f, 19.0f, 0, 0, 0),
    makeRecord ("BASS CROSSOVER", "Hz", 0, 330, 1.0f, 330.0f, 106.0f, 0, 0, 0),
    makeRecord ("RATE", "Hz", 0, 230, 1.0f, 230.0f, 1.0f, 0, 0, 0),
    makeRecord ("DEPTH", "", 0, 101, 0.0f, 100.0f, 0.0f, 0, 0, 0),
};
// The id must differ from the hall's, since it identifies the model. The value texts are shared
// with the base class, so both models show switch values alike.
const TableModelSpec kSpec {
    .displayName = "HD-ROOM",
    .uniqueId = makeFourCC ('R', 'C', 'R', 'M'),
    .records = kRecords,
    .texts = CNQFXRvbCalyxVst::kValueTexts,
    .numParameters = 22,
    .numProgramParameters = 6,
    .clampOnSetValue = true,
    .hasLoadDefaults = false,
};
} // namespace

CNQFXRvbCalyxRoomVst::CNQFXRvbCalyxRoomVst (audioMasterCallback audioMaster) : CNQFXRvbCalyxVst (audioMaster, kSpec) {}

const TableModelSpec& CNQFXRvbCalyxRoomVst::description() noexcept
{
    return kSpec;
}
