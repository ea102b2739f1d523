#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

struct CPKDebugInfoPane : juce::Component { CPKDebugInfoPane() {} };
struct CPKDebugRoutingPane : juce::Component { CPKDebugRoutingPane() {} };
struct CPKDebugReferencePane : juce::Component { CPKDebugReferencePane() {} };
struct CPKDebugListPane : juce::Component { CPKDebugListPane() {} };
struct m_pDebugDialogPane : juce::Component { m_pDebugDialogPane() {} };
struct CPKDebugUserInfoPane : juce::Component { CPKDebugUserInfoPane() {} };
struct CPKDebugMixerPane : juce::Component { CPKDebugMixerPane() {} };
struct CPKDebugHardwarePane : juce::Component { CPKDebugHardwarePane() {} };
struct CPKDebugCalyxPane : juce::Component { CPKDebugCalyxPane() {} };
