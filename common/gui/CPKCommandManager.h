#pragma once

#include "marlow_juce/common/CMBXListenerOwner.h"
#include "marlow_juce/common/CMBXSingleton.h"

#include <juce_gui_basics/juce_gui_basics.h>

class CPKCommandManager;

class CPKCommandManagerListener
{
public:
    virtual ~CPKCommandManagerListener() = default;
    virtual void commandInvoked (CPKCommandManager*, int /*commandId*/) {}
};

// The program's commands and menu bar, built from the MENUBAR resource.
class CPKCommandManager : public CMBXSingleton<CPKCommandManager>,
                          public CMBXListenerOwner<CPKCommandManagerListener>,
                          public juce::ApplicationCommandManager
{
public:
    CPKCommandManager() = default;
    CMBXCriticalSection& getLock() override { return getClassLock(); }
};
