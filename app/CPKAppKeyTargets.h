#pragma once

#include "common/app/CPKKeyEventTargets.h"

#include <memory>

// What the global shortcuts act on in the running program: the player manager, the effect engine
// and the GUI manager, reached through their instances.
std::shared_ptr<CPKKeyEventTargets> createApplicationKeyTargets();
