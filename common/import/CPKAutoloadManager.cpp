#include "common/import/CPKAutoloadManager.h"

#include "common/app/CPKPreferences.h"

CPKAutoloadManager::CPKAutoloadManager()
{
    if (auto* prefs = CPKPreferences::instance())
        if (auto* section = prefs->getSectionElement ("Autoload", false))
            working = std::make_unique<juce::XmlElement> (*section);
    if (working == nullptr)
    {
        working = std::make_unique<juce::XmlElement> ("Autoload");
        working->setAttribute ("CanMusicLoad", 1);
        working->setAttribute ("CanEffectLoad", 1);
        working->setAttribute ("CanSieveLoad", 1);
    }
}

CPKAutoloadManager::~CPKAutoloadManager() { saveState(); }

void CPKAutoloadManager::saveState()
{
    if (auto* prefs = CPKPreferences::instance())
        prefs->setSectionElement (new juce::XmlElement (*working));
}

bool CPKAutoloadManager::canLoad (const juce::String& kind) const
{
    return CPKPreferences::parseBool (working->getStringAttribute ("Can" + kind + "Load", "1"));
}

void CPKAutoloadManager::toggleCanLoad (const juce::String& kind)
{
    working->setAttribute ("Can" + kind + "Load", canLoad (kind) ? 0 : 1);
}
