#pragma once

// The developer window's tabs built in this folder beside the window's own.
#include "common/debug/CPKDebugCalyxPane.h"
#include "common/debug/CPKDebugHardwarePane.h"
#include "common/debug/CPKDebugInfoPane.h"
#include "common/debug/CPKDebugListPane.h"
#include "common/debug/CPKDebugMixerPane.h"
#include "common/debug/CPKDebugReferencePane.h"
#include "common/debug/CPKDebugRoutingPane.h"
#include "common/debug/CPKDebugUserInfoPane.h"
#include "common/debug/m_pDebugDialogPane.h"
