#include "common/app/CPKPreferencesUpgrades.h"

#include "common/app/CPKPreferences.h"
#include "common/library/CPKVersion.h"

namespace
{
// The first "Version" attribute carried by any top-level element, or null.
bool findStampedVersion (const juce::XmlElement* root, juce::String& version)
{
    for (auto* child : root->getChildIterator())
    {
        const int index = CPKPreferences::findAttribute (child, "Version");
        if (index >= 0)
        {
            version = child->getAttributeValue (index);
            return true;
        }
    }
    return false;
}

void appendVersionElement (juce::XmlElement* root)
{
    auto* v = root->createNewChildElement ("Version");
    v->setAttribute ("Version", applicationVersionText);
}
} // namespace

int versionNumberWithoutLastPart (const juce::String& version)
{
    const int lastDot = version.lastIndexOfChar ('.');
    auto head = lastDot >= 0 ? version.substring (0, lastDot) : version;
    head = head.removeCharacters (".");
    // Leading decimal digits only; anything else ends the number.
    int value = 0;
    for (auto p = head.getCharPointer(); ! p.isEmpty() && juce::CharacterFunctions::isDigit (*p); ++p)
        value = value * 10 + (int) (*p - '0');
    return value;
}

void upgradeRecordingFormatSetting (CPKPreferences& store, juce::XmlElement* root)
{
    if (root == nullptr)
        return;
    juce::String version;
    if (findStampedVersion (root, version))
        return;
    store.setIntValue ("Recording", "Settings", "Format", 2);
    appendVersionElement (root);
}

void upgradeAudioDeviceSettings (CPKPreferences& store, juce::XmlElement* root)
{
    if (root == nullptr)
        return;
    juce::String version ("1.0.3");
    findStampedVersion (root, version);
    if (versionNumberWithoutLastPart (version) >= 111)
        return;
    store.setIntValue ("AudioDevice", "NativeAudioDevice", "BufferSize2", 256);
    for (auto* child = root->getFirstChildElement(); child != nullptr;)
    {
        auto* next = child->getNextElement();
        if (child->hasTagName ("Version"))
            root->removeChildElement (child, true);
        child = next;
    }
    appendVersionElement (root);
}

void upgradeRecordingFormatSetting (juce::XmlElement* root)
{
    if (auto* store = CPKPreferences::instance())
        upgradeRecordingFormatSetting (*store, root);
}

void upgradeAudioDeviceSettings (juce::XmlElement* root)
{
    if (auto* store = CPKPreferences::instance())
        upgradeAudioDeviceSettings (*store, root);
}
