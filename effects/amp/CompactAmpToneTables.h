#pragma once

#include <cstdint>

// The compact amplifiers' fixed tone-stack branches at 44100 Hz: the bass branch as {b0, a1, a2}
// rows at knob positions (interpolated between them), the middle and treble branches as one-pole
// high-passes (b1 = -b0). Written by resources/generators/make_compact_amp_tables.py.
namespace compactamp
{
struct ToneTables
{
    int rows;
    std::int32_t positions[14];
    float bass[14][3];
    float middleB0, middleA1, trebleB0, trebleA1;
};

extern const ToneTables kFennelTables;
extern const ToneTables kJuniperTbTables;
extern const ToneTables kEbon2X12Tables;
extern const ToneTables kAtelierClTables;
extern const ToneTables kIsle68PTables;
extern const ToneTables kIsle80STables;
extern const ToneTables kIsleModernTables;
extern const ToneTables kPrairieModernTables;
} // namespace compactamp
