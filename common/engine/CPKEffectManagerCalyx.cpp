#include "common/engine/CPKEffectManager.h"

#include "common/library/CPKFXData.h"
#include "common/library/CPKXml.h"
#include "effects/framework/ParameterRecord.h"
#include "platform/vst/AudioEffectX.h"

#include <algorithm>
#include <cmath>

// The voicing record of the Calyx reverbs (HD-Room, HD-Chamber, HD-Hall) and its "Calyx" XML form.
// The record's values are those of HD-Room, Reverb model 12.

namespace
{
constexpr int reverbModule = 8;
constexpr int hdRoomModel = 12;

// The voicing has 22 entries, the parameters of the HD units; a build without the reverb family
// still reads and writes all of them.
int voicingCount (int unitCount) noexcept
{
    return unitCount > 0 ? std::min (unitCount, CPKEffectManager::numCalyxValues) : CPKEffectManager::numCalyxValues;
}

bool isCalyxIndex (int index) noexcept
{
    return index >= 0 && index < CPKEffectManager::numCalyxValues;
}

juce::String indexed (const char* stem, int i)
{
    return juce::String (stem) + juce::String (i);
}
} // namespace

bool CPKEffectManager::isCalyxValueUsable (int index) const
{
    return isCalyxIndex (index) && calyxVoicing.usable[static_cast<size_t> (index)];
}

void CPKEffectManager::setCalyxValueUsable (int index, bool usable)
{
    if (isCalyxIndex (index))
        calyxVoicing.usable[static_cast<size_t> (index)] = usable;
}

juce::String CPKEffectManager::getCalyxValueName (int index) const
{
    return isCalyxIndex (index) ? calyxVoicing.names[static_cast<size_t> (index)] : juce::String();
}

void CPKEffectManager::setCalyxValueName (int index, const juce::String& name)
{
    if (isCalyxIndex (index))
        calyxVoicing.names[static_cast<size_t> (index)] = name;
}

double CPKEffectManager::getCalyxValue (int index) const
{
    return isCalyxIndex (index) ? calyxVoicing.values[static_cast<size_t> (index)] : 0.0;
}

juce::String CPKEffectManager::getCalyxVoicingName() const
{
    return calyxVoicing.reverbName;
}

void CPKEffectManager::setCalyxVoicingName (const juce::String& name)
{
    calyxVoicing.reverbName = name;
}

void CPKEffectManager::loadCalyxDefaults()
{
    auto* unit = getEffect (0, reverbModule, hdRoomModel);
    const int count = std::min (getNumParameters (0, reverbModule, hdRoomModel), numCalyxValues);
    for (int i = 0; i < count; ++i)
    {
        float d = 0.0f;
        if (unit != nullptr)
            unit->vendorSpecific (kSelectorParameterInfo, i, &d, static_cast<float> (kFieldDefault));
        calyxVoicing.values[static_cast<size_t> (i)] = d;
    }
}

juce::XmlElement* CPKEffectManager::createCalyxVoicingXml() const
{
    auto* element = new juce::XmlElement ("Calyx");
    element->setAttribute ("ReverbName", calyxVoicing.reverbName);
    const int count = voicingCount (getNumParameters (0, reverbModule, hdRoomModel));
    for (int i = 0; i < count; ++i)
    {
        const auto k = static_cast<size_t> (i);
        element->setAttribute (indexed ("Name", i), calyxVoicing.names[k]);
        element->setAttribute (indexed ("Value", i), CPKXml::formatReal (calyxVoicing.values[k]));
        element->setAttribute (indexed ("Usable", i), calyxVoicing.usable[k] ? 1 : 0);
    }
    return element;
}

bool CPKEffectManager::loadCalyxVoicingXml (const juce::XmlElement* element)
{
    // A voicing file comes from disk: it is read whole and checked before anything changes, so a
    // damaged or foreign file leaves the voicing and the reverb as they were.
    if (element == nullptr || ! element->hasTagName ("Calyx"))
        return false;

    auto* hdRoom = getEffect (0, reverbModule, hdRoomModel);
    const int unitCount = getNumParameters (0, reverbModule, hdRoomModel);
    const int count = voicingCount (unitCount);
    CalyxVoicing next = calyxVoicing;
    next.reverbName = CPKXml::getString (*element, "ReverbName");
    for (int i = 0; i < count; ++i)
    {
        const auto k = static_cast<size_t> (i);
        const double value = CPKXml::getDouble (*element, indexed ("Value", i), 0.0);
        if (! std::isfinite (value))
            return false;
        if (i < unitCount && hdRoom != nullptr)
        {
            // The HD-Room unit's own range: the Reverb may be playing another model just now.
            float lo = 0.0f;
            float hi = 0.0f;
            hdRoom->vendorSpecific (kSelectorParameterInfo, i, &lo, static_cast<float> (kFieldMin));
            hdRoom->vendorSpecific (kSelectorParameterInfo, i, &hi, static_cast<float> (kFieldMax));
            if (value < std::min (lo, hi) || value > std::max (lo, hi))
                return false;
        }
        next.names[k] = CPKXml::getString (*element, indexed ("Name", i));
        next.values[k] = value;
        next.usable[k] = CPKXml::getBool (*element, indexed ("Usable", i), false);
    }
    calyxVoicing = next;

    // The values belong to HD-Room: they reach the reverb only while it plays that model.
    if (getCurrentModel (reverbModule) == hdRoomModel)
        for (int i = 0; i < count; ++i)
            setParameterValue (0, i, calyxVoicing.values[static_cast<size_t> (i)], reverbModule, true);

    noticeOrDefer ([this] (CPKEffectListener& l) { l.calyxVoicingChanged (this); });
    return true;
}
