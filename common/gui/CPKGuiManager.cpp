#include "common/gui/CPKGuiManager.h"

#include "common/app/CPKPreferences.h"
#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKWindowHelpers.h"
#include "common/library/CPKXml.h"

namespace
{
constexpr const char* ampEditPanelKey = "AlwaysAmpEditPanelShown";
}

CPKGuiManager::CPKGuiManager()
{
    if (auto* prefs = CPKPreferences::instance())
        if (auto* view = prefs->getSectionElement ("View", false))
            viewElement = std::make_unique<juce::XmlElement> (*view);
    if (viewElement == nullptr)
        viewElement = std::make_unique<juce::XmlElement> ("View");
    // Without a stored choice the panel is shown unless the display is too small for both racks.
    if (CPKXml::hasAttribute (*viewElement, ampEditPanelKey))
        alwaysAmpEditPanelShown.store (CPKXml::getBool (*viewElement, ampEditPanelKey, true));
    else
        alwaysAmpEditPanelShown.store (! isSmallDisplay());
    tellEngineAmpEditPanelShown();
    startTimer (tickPeriodMs);
}

CPKGuiManager::~CPKGuiManager()
{
    stopTimer();
    saveViewSettings();
}

void CPKGuiManager::saveViewSettings()
{
    CMBXScopedLock guard (lock);
    CPKXml::setBool (*viewElement, ampEditPanelKey, alwaysAmpEditPanelShown.load());
    if (auto* prefs = CPKPreferences::instance())
        prefs->setSectionElement (new juce::XmlElement (*viewElement));
}

void CPKGuiManager::setSieveEditPanelShown (bool shown)
{
    CMBXScopedLock guard (lock);
    sieveEditPanelShown.store (shown);
}

void CPKGuiManager::timerCallback()
{
    callListeners ([this] (CPKGuiManagerListener& l) { l.guiTick (this); });
}

void CPKGuiManager::toggleAlwaysAmpEditPanelShown()
{
    alwaysAmpEditPanelShown.store (! alwaysAmpEditPanelShown.load());
    tellEngineAmpEditPanelShown();
    callListeners ([this] (CPKGuiManagerListener& l) { l.ampEditPanelShownChanged (this); });
}

void CPKGuiManager::tellEngineAmpEditPanelShown()
{
    if (auto* engine = CPKEffectManager::instance())
        engine->setAlwaysAmpEditPanelShown (alwaysAmpEditPanelShown.load());
}
