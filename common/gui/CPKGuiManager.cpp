#include "common/gui/CPKGuiManager.h"

#include "common/app/CPKPreferences.h"

CPKGuiManager::CPKGuiManager()
{
    if (auto* prefs = CPKPreferences::instance())
        if (auto* view = prefs->getSectionElement ("View", false))
            viewElement = std::make_unique<juce::XmlElement> (*view);
    if (viewElement == nullptr)
        viewElement = std::make_unique<juce::XmlElement> ("View");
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
