#pragma once

// The singletons start-up makes before the main window, with settings that are never saved: what a
// pane benchmark needs around the pane it measures.

#include "common/app/CPKPreferences.h"
#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKGuiManager.h"
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKImageManager.h"
#include "marlow_juce/common/CMBXResource.h"
#include "marlow_juce/common/CPKGuidManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

struct PaneBenchProgram
{
    juce::ScopedJuceInitialiser_GUI gui;
    PaneBenchProgram()
    {
        CMBXResource::getInstance();
        auto* prefs = CPKPreferences::getInstance();
        prefs->setSavingEnabled (false);
        prefs->load();
        CPKGuidManager::getInstance();
        CPKEffectManager::getInstance();
        CPKGuiManager::getInstance()->stopTicking();
        CPKFontManager::getInstance();
        CPKImageManager::getInstance();
    }
    ~PaneBenchProgram()
    {
        CPKImageManager::releaseInstance();
        CPKFontManager::releaseInstance();
        CPKGuiManager::releaseInstance();
        CPKEffectManager::releaseInstance();
        CPKGuidManager::releaseInstance();
        CPKPreferences::releaseInstance();
        CMBXResource::releaseInstance();
    }
};
