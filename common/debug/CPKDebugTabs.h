#pragma once

#include "common/debug/CPKDebugTabPlaceholders.h"
