/*
 * Builds the descriptions of the three CALYX models from one parameter table. recordsOf picks a
 * defaults column and expands the 22 rows into records, kRecords keeps the three results, and
 * calyxSpec wraps each in a description that points at its records and at the value texts the
 * family shares. spaceDescription then hands out the entry for a Space, whose enumerator value is
 * the index used throughout.
 */
#include "effects/reverb/CNQFXRvbCalyxVst.h"

#include "effects/framework/ModelRecords.h"

#include <array>
#include <cstddef>

// The three high-definition spaces: one parameter table, a column of defaults per space.
namespace
{
constexpr std::size_t kCalyxSpaces = 3;
constexpr std::size_t kCalyxParameters = 22;

struct CalyxParameter
{
    const char* name;
    const char* unit;
    std::int32_t kind;
    std::int32_t steps;
    float min, max;
    std::uint8_t expression;
    // Indexed by the value of Space, so the columns must keep the enum's order: 0, 1, 2.
    float defaults[kCalyxSpaces]; // room, chamber, hall
};

// The row's position is the parameter index and must match kValueTexts, which is tied to the
// records by order alone. Steps are max - min + 1: LO GAIN from -120 to 60 gives 181, BAND1 Q from
// 5 to 100 gives 96.
constexpr CalyxParameter kParameters[kCalyxParameters] = {
    {"PRE LPF", "", 0, 101, 0.0f, 100.0f, 1, {77.0f, 79.0f, 44.0f}},
    {"PRE DELAY", "msec", 0, 1361, 0.0f, 1360.0f, 0, {60.0f, 61.0f, 96.0f}},
    {"TIME", "", 0, 101, 0.0f, 100.0f, 1, {66.0f, 82.0f, 77.0f}},
    {"HI DAMP", "", 0, 101, 0.0f, 100.0f, 1, {65.0f, 21.0f, 27.0f}},
    {"LO GAIN", "dB", 0, 181, -120.0f, 60.0f, 1, {-35.0f, -21.0f, -33.0f}},
    {"MIX", "", 0, 101, 0.0f, 100.0f, 1, {41.0f, 37.0f, 48.0f}},
    {"INPUT", "", 0, 101, 0.0f, 100.0f, 1, {100.0f, 100.0f, 100.0f}},
    {"BAND1", "", 0, 2, 0.0f, 1.0f, 0, {1.0f, 1.0f, 1.0f}},
    {"BAND1 Fc", "Hz", 0, 330, 1.0f, 330.0f, 0, {54.0f, 258.0f, 258.0f}},
    {"BAND1 Q", "", 0, 96, 5.0f, 100.0f, 0, {20.0f, 12.0f, 12.0f}},
    {"BAND1 GAIN", "dB", 0, 361, -180.0f, 180.0f, 0, {16.0f, -69.0f, -67.0f}},
    {"BAND2", "", 0, 2, 0.0f, 1.0f, 0, {1.0f, 1.0f, 0.0f}},
    {"BAND2 Fc", "Hz", 0, 330, 1.0f, 330.0f, 0, {250.0f, 176.0f, 176.0f}},
    {"BAND2 Q", "", 0, 96, 5.0f, 100.0f, 0, {19.0f, 5.0f, 5.0f}},
    {"BAND2 GAIN", "dB", 0, 361, -180.0f, 180.0f, 0, {18.0f, -72.0f, 0.0f}},
    {"DIFFUSION1", "", 0, 101, 0.0f, 100.0f, 0, {26.0f, 54.0f, 100.0f}},
    {"DIFFUSION2", "", 0, 101, 0.0f, 100.0f, 0, {68.0f, 54.0f, 100.0f}},
    {"SIZE", "", 0, 96, 5.0f, 100.0f, 0, {64.0f, 84.0f, 100.0f}},
    {"DIFFUSION", "", 0, 101, 0.0f, 100.0f, 0, {19.0f, 70.0f, 100.0f}},
    {"BASS CROSSOVER", "Hz", 0, 330, 1.0f, 330.0f, 0, {106.0f, 109.0f, 45.0f}},
    {"RATE", "Hz", 0, 230, 1.0f, 230.0f, 0, {1.0f, 1.0f, 1.0f}},
    {"DEPTH", "", 0, 101, 0.0f, 100.0f, 0, {0.0f, 0.0f, 0.0f}},
};

constexpr std::array<ParameterRecord, kCalyxParameters> recordsOf (CNQFXRvbCalyxVst::Space space)
{
    std::array<ParameterRecord, kCalyxParameters> records{};
    for (std::size_t i = 0; i < kCalyxParameters; ++i)
    {
        const CalyxParameter& p = kParameters[i];
        records[i] = makeRecord (p.name, p.unit, p.kind, p.steps, p.min, p.max,
                                 p.defaults[static_cast<std::size_t> (space)], p.expression, 0, 0);
    }
    return records;
}

// Kept in static storage because each description holds only a pointer into it. The order follows
// Space here too.
constexpr std::array<ParameterRecord, kCalyxParameters> kRecords[kCalyxSpaces] = {
    recordsOf (CNQFXRvbCalyxVst::Space::room),
    recordsOf (CNQFXRvbCalyxVst::Space::chamber),
    recordsOf (CNQFXRvbCalyxVst::Space::hall),
};

constexpr TableModelSpec calyxSpec (const char* name, VstInt32 id, CNQFXRvbCalyxVst::Space space)
{
    return TableModelSpec{
        .displayName = name,
        .uniqueId = id,
        .records = kRecords[static_cast<std::size_t> (space)].data(),
        .texts = CNQFXRvbCalyxVst::kValueTexts,
        .numParameters = 22,
        .numProgramParameters = 6,
        .clampOnSetValue = true,
        .hasLoadDefaults = false,
    };
}

const TableModelSpec kSpecs[kCalyxSpaces] = {
    calyxSpec ("HD-ROOM", makeFourCC ('R', 'C', 'R', 'M'), CNQFXRvbCalyxVst::Space::room),
    calyxSpec ("HD-CHAMBER", makeFourCC ('R', 'C', 'C', 'M'), CNQFXRvbCalyxVst::Space::chamber),
    calyxSpec ("HD-HALL", makeFourCC ('R', 'C', 'H', 'L'), CNQFXRvbCalyxVst::Space::hall),
};
} // namespace

// The value is used directly as the array index, so it must be one of the three enumerators. The
// returned reference stays valid for the whole run.
const TableModelSpec& CNQFXRvbCalyxVst::spaceDescription (Space space) noexcept
{
    return kSpecs[static_cast<std::size_t> (space)];
}
