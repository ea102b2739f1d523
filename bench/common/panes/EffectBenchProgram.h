#pragma once

// What the effect-section benchmarks start with: the singletons start-up makes before the main
// window, with settings that are never saved and the GUI tick stopped.

#include "common/app/CPKPreferences.h"
#include "common/engine/CPKEffectManager.h"
#include "common/engine/CPKTunerManager.h"
#include "common/gui/CPKGuiManager.h"
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKImageManager.h"
#include "marlow_juce/common/CMBXResource.h"
#include "marlow_juce/common/CPKGuidManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace effectbench
{
struct Program
{
    juce::ScopedJuceInitialiser_GUI gui;
    Program()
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
        CPKTunerManager::getInstance();
    }
    ~Program()
    {
        CPKTunerManager::releaseInstance();
        CPKImageManager::releaseInstance();
        CPKFontManager::releaseInstance();
        CPKGuiManager::releaseInstance();
        CPKEffectManager::releaseInstance();
        CPKGuidManager::releaseInstance();
        CPKPreferences::releaseInstance();
        CMBXResource::releaseInstance();
    }
};

} // namespace effectbench
