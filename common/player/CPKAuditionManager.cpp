#include "common/player/CPKAuditionManager.h"

#include "marlow_juce/common/CMBXResource.h"
#include "platform/SafeFile.h"
#include "platform/XmlReader.h"

#include <cstring>

juce::File CPKAuditionManager::getSettingsFile()
{
    return juce::File (CMBXResource::getApplicationDataFolder (true, true, "ALDOR", "Plektra")).getChildFile ("Audition.xml");
}

CPKAuditionManager::CPKAuditionManager()
{
    const auto file = getSettingsFile();
    if (file.existsAsFile())
        settings = plektra::platform::xml::parseFile (file);
    if (settings == nullptr)
        settings = std::make_unique<juce::XmlElement> ("Audition");
}

CPKAuditionManager::~CPKAuditionManager() = default;

bool CPKAuditionManager::saveSettings()
{
    CMBXScopedLock guard (lock);
    return plektra::platform::safefile::writeAtomically (getSettingsFile(), settings->toString());
}

void CPKAuditionManager::stopAudition()
{
    callListeners ([this] (CPKAuditionManagerListener& l) { l.auditionChanged (this); });
}

void CPKAuditionManager::processAudio (float** channels, int frames) noexcept
{
    // The riffs' playback arrives with the audition's own work; until then it is silence.
    for (int c = 0; c < 2 && channels != nullptr && frames > 0; ++c)
        if (channels[c] != nullptr)
            std::memset (channels[c], 0, sizeof (float) * static_cast<size_t> (frames));
}
