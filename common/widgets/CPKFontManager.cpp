#include "common/widgets/CPKFontManager.h"

#include "marlow_juce/common/CMBXResource.h"

CPKFontManager::CPKFontManager()
{
    if (auto* resources = CMBXResource::instance())
        languageIndex = juce::jmax (0, resources->getString ("Common_Language").getIntValue());
}
