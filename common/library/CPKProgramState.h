#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The complete effect state of one guitar program: per module slot its model, chain switches and
// parameter values, the processing order, the selected slot, the pedal assignments and the program
// level. Plain data with value semantics; the guitar-program item and the effect engine copy it.
// Fixed-size arrays make the "nine modules, ten parameters, nine order entries" shape a type fact,
// so nothing read from a file can index past them.

struct CPKModuleState
{
    static constexpr int maxParams = 10;

    int32_t moduleIndex = 0;
    int32_t model = 0;
    bool isConnected = true;
    bool isBypassed = false;
    std::array<double, maxParams> params {}; // display units; entry k is "Param" k + 1
    int32_t numParams = 0;                   // leading entries that belong to the program, 0..10
    // Entries the file held no number for (bit k for entry k): applying the program gives them the
    // parameter's default. Not part of the edit check.
    uint16_t unreadParams = 0;
};

struct CPKExpPedalAssignment
{
    int32_t targetModule = 1; // -1 with targetParam -1: no target
    int32_t targetParam = 1;
    double min = 0.0;
    double max = 10.0;
};

struct CPKControlPedalAssignment
{
    int32_t target = 5; // 0..15, see setControlPedalTarget
    int32_t factor = 6; // tap multiplier index 0..11
    int32_t state = 1;  // derived on/off state, never stored in the XML
};

class CPKProgramState
{
public:
    static constexpr int numModules = 9;

    CPKProgramState();

    // Back to the default program; programLevel and every numParams keep their values.
    void setDefaults();

    // Stores the target of foot switch `pedal` (0 or 1), derives its on/off state and returns it.
    // Another pedal index stores nothing and gives false.
    bool setControlPedalTarget (int pedal, int target);

    // The edit check: order, slots 1..8 (model, numParams, the first numParams values compared
    // exactly, a NaN never equal, connect and bypass), level, both foot switches and the
    // expression pedal. selectedModule, moduleIndex, the Tuner slot and values beyond numParams
    // play no part.
    bool operator== (const CPKProgramState& other) const noexcept;
    bool operator!= (const CPKProgramState& other) const noexcept { return ! (*this == other); }

    // The default model of each slot.
    static constexpr std::array<int32_t, numModules> defaultModels { 0, 10, 7, 2, 6, 0, 5, 0, 2 };

    int32_t selectedModule = 1;
    std::array<CPKModuleState, numModules> modules {};
    std::array<int32_t, numModules> order {};
    CPKExpPedalAssignment expPedal;
    std::array<CPKControlPedalAssignment, 2> controlPedals {};
    double programLevel = 10.0;
    bool programLevelUnread = false; // as unreadParams, for the level
};
