#pragma once

// What the effect-section benchmarks start with: the pane programs' singletons and the tuner manager.

#include "bench/common/panes/PaneBenchProgram.h"
#include "common/engine/CPKTunerManager.h"

namespace effectbench
{
struct Program : PaneBenchProgram
{
    Program() { CPKTunerManager::getInstance(); }
    ~Program() { CPKTunerManager::releaseInstance(); }
};
} // namespace effectbench
