#include "common/gui/CPKCommandManager.h"
