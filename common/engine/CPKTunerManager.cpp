#include "common/engine/CPKTunerManager.h"
