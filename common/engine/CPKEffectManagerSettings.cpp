/*
 * Moves engine settings between the preferences document and the parameter calls. A load walks the
 * matching sections, clamps the values it finds and sets them; an absent attribute leaves its
 * parameter to the engine, apart from a few mixer values that are set regardless. A save reads the
 * parameters back and hands a fresh section to the document, except for the Sieve bypass, which is
 * stored as a single value. Load and save must agree on attribute names and parameter indices, as
 * nothing else ties them together.
 */
#include "common/engine/CPKEffectManager.h"

#include "common/app/CPKPreferences.h"
#include "common/library/CPKXml.h"

#include <algorithm>
#include <cmath>

// The settings that belong to no program: seven sections of the preferences document, read once
// at start and written back at shutdown, and the pickup selector's bypass pair.

namespace
{
constexpr double defaultMixerLevel = 0.795275986; // the mixer's own start level

CPKPreferences* preferences() noexcept
{
    return CPKPreferences::instance();
}

// Calls fn with the first "Settings" group of every root section of that name, in document order.
template <typename Fn>
void forEachSettingsGroup (const char* section, Fn&& fn)
{
    auto* prefs = preferences();
    const juce::XmlElement* root = prefs != nullptr ? prefs->getDocument() : nullptr;
    if (root == nullptr)
        return;
    // Sections with the same name are all visited, so if two hold the same attribute, the later
    // one is applied last and wins.
    for (auto* s : root->getChildIterator())
        if (s->getTagName().equalsIgnoreCase (section))
            if (const auto* group = CPKXml::getChild (*s, "Settings"))
                fn (*group);
}

// A new section element with one "Settings" group, handed to the document.
void storeSection (const char* section, const std::function<void (juce::XmlElement&)>& fill)
{
    auto* prefs = preferences();
    if (prefs == nullptr)
        return;
    auto element = std::make_unique<juce::XmlElement> (section);
    fill (*element->createNewChildElement ("Settings"));
    // release gives up the raw pointer, so this code no longer owns the element after the call.
    // Without preferences the function has returned earlier and fill is never run.
    prefs->setSectionElement (element.release());
}
} // namespace

void CPKEffectManager::setClampedParameterValue (int kind, int index, double value, int module)
{
    // Settings come from a file the user can edit: a value outside the parameter's range would
    // reach the unit unchecked, and one that is not a number is dropped.
    if (! std::isfinite (value))
        return;
    const double lo = getParameterMin (kind, index, module, -1);
    const double hi = getParameterMax (kind, index, module, -1);
    // std::clamp requires a low bound no greater than the high one, hence the min and max: bounds
    // of 10 and 0 are passed as 0 and 10, and a value of 12 becomes 10. If either bound is not
    // finite, the value goes through unclamped.
    if (std::isfinite (lo) && std::isfinite (hi))
        value = std::clamp (value, std::min (lo, hi), std::max (lo, hi));
    setParameterValue (kind, index, value, module, true);
}

//==================================================================================================
// Loads

void CPKEffectManager::loadTunerSettings()
{
    forEachSettingsGroup ("Tuner", [this] (const juce::XmlElement& g)
    {
        // The tuner is addressed as kind 0, module 0, with calibration at index 0 and mute at
        // index 1; saveTunerSettings relies on the same numbers.
        if (CPKXml::hasAttribute (g, "Calibration"))
            setClampedParameterValue (0, 0, CPKXml::getInt (g, "Calibration"), 0);
        if (CPKXml::hasAttribute (g, "Mute"))
            setClampedParameterValue (0, 1, CPKXml::getBool (g, "Mute") ? 1.0 : 0.0, 0);
    });
}

void CPKEffectManager::loadPickupSelectorSettings()
{
    forEachSettingsGroup ("PickupSelector", [this] (const juce::XmlElement& g)
    {
        if (CPKXml::hasAttribute (g, "Bypass"))
        {
            // Forced because the flag may already hold the wanted value; the call would then
            // return early and skip both the chain update and the notice.
            if (CPKXml::getBool (g, "Bypass"))
                bypassPickupSelector (true);
            else
                enablePickupSelector (true);
        }
        if (CPKXml::hasAttribute (g, "Type"))
            setClampedParameterValue (CPKEffectTables::kindPickup, 0, CPKXml::getInt (g, "Type"), -1);
        if (CPKXml::hasAttribute (g, "Tone"))
            setClampedParameterValue (CPKEffectTables::kindPickup, 1, CPKXml::getDouble (g, "Tone"), -1);
        if (ready.load())
            noticeOrDefer ([this] (CPKEffectListener& l) { l.pickupSelectorSettingsChanged (this); });
    });
}

void CPKEffectManager::loadMetronomeSettings()
{
    forEachSettingsGroup ("Metronome", [this] (const juce::XmlElement& g)
    {
        const int count = getNumParameters (CPKEffectTables::kindMetronome, -1, -1);
        for (int n = 1; n <= count; ++n)
        {
            // Keys count from 1 and parameters from 0, so Param1 sets index 0 and Param3 sets
            // index 2. Attributes numbered above the engine's count are not read.
            const juce::String key = "Param" + juce::String (n);
            if (CPKXml::hasAttribute (g, key))
                setClampedParameterValue (CPKEffectTables::kindMetronome, n - 1, CPKXml::getDouble (g, key), -1);
        }
        if (ready.load())
            noticeOrDefer ([this] (CPKEffectListener& l) { l.metronomeSettingsChanged (this); });
    });
}

void CPKEffectManager::loadSieveBypassSetting()
{
    forEachSettingsGroup ("Sieve", [this] (const juce::XmlElement& g)
    {
        if (! CPKXml::hasAttribute (g, "Bypass"))
            return;
        // A false value enables the Sieve, which is not the same as a missing attribute: that
        // leaves the bypass state alone.
        if (CPKXml::getBool (g, "Bypass"))
            bypassSieve (true);
        else
            enableSieve (true);
    });
}

void CPKEffectManager::loadVocalEchoSettings()
{
    forEachSettingsGroup ("VocalEcho", [this] (const juce::XmlElement& g)
    {
        if (CPKXml::hasAttribute (g, "Send"))
            setClampedParameterValue (CPKEffectTables::kindEcho, 0, CPKXml::getDouble (g, "Send"), -1);
        // Sent once for each group found, even one without a Send attribute, but held back while
        // ready is false.
        if (ready.load())
            noticeOrDefer ([this] (CPKEffectListener& l) { l.vocalEchoSettingsChanged (this); });
    });
}

void CPKEffectManager::loadLoudnessSettings()
{
    forEachSettingsGroup ("Loudness", [this] (const juce::XmlElement& g)
    {
        if (CPKXml::hasAttribute (g, "Send"))
            setClampedParameterValue (CPKEffectTables::kindLoudness, 0, CPKXml::getDouble (g, "Send"), -1);
        if (ready.load())
            noticeOrDefer ([this] (CPKEffectListener& l) { l.loudnessSettingsChanged (this); });
    });
}

void CPKEffectManager::loadMixerSettings()
{
    constexpr int mixer = CPKEffectTables::kindMixer5;
    int zeroCount = 0;
    bool channel4Zero = false;

    auto* prefs = preferences();
    const juce::XmlElement* root = prefs != nullptr ? prefs->getDocument() : nullptr;
    if (root != nullptr)
    {
        for (auto* section : root->getChildIterator())
        {
            if (! section->getTagName().equalsIgnoreCase ("Mixer"))
                continue;
            // The child count only bounds the channel numbers tried; channels are looked up by
            // name, so their order in the section does not matter. Each channel owns four
            // parameters starting at 4 * i: CH2 starts at 4, which puts its Pan at 5.
            const int n = section->getNumChildElements();
            for (int i = 0; i < n; ++i)
            {
                if (const auto* ch = CPKXml::getChild (*section, "CH" + juce::String (i + 1)))
                {
                    if (CPKXml::hasAttribute (*ch, "Level"))
                    {
                        const double level = CPKXml::getDouble (*ch, "Level");
                        setClampedParameterValue (mixer, 4 * i, level, -1);
                        if (level == 0.0)
                        {
                            if (i == 3)
                                channel4Zero = true;
                            else
                                ++zeroCount;
                        }
                    }
                    if (CPKXml::hasAttribute (*ch, "Pan"))
                        setClampedParameterValue (mixer, 4 * i + 1, CPKXml::getDouble (*ch, "Pan"), -1);
                    if (CPKXml::hasAttribute (*ch, "Mute"))
                        setClampedParameterValue (mixer, 4 * i + 2, CPKXml::getBool (*ch, "Mute") ? 1.0 : 0.0, -1);
                    if (CPKXml::hasAttribute (*ch, "Rec"))
                        setClampedParameterValue (mixer, 4 * i + 3, CPKXml::getBool (*ch, "Rec") ? 1.0 : 0.0, -1);
                }
                if (ready.load())
                    noticeOrDefer ([this] (CPKEffectListener& l) { l.mixerSettingsChanged (this); });
            }
        }
    }

    // Parameter 15 is 4 * 3 + 3, the Rec switch of CH4. Setting it after the loop lets the
    // Recording section override a Rec value read from the mixer section; without preferences it
    // becomes 0.
    const bool recMetronome = prefs != nullptr && prefs->getBoolValue ("Recording", "Settings", "RecMetronome", false);
    setParameterValue (mixer, 15, recMetronome ? 1.0 : 0.0, -1, true);

    // A silent guitar, microphone and music together, or a silent metronome, is taken for a damaged
    // file rather than a choice; the count-in channel has no control, so it always starts audible.
    if (zeroCount == 3)
        for (int p : { 0, 4, 8 })
            setParameterValue (mixer, p, defaultMixerLevel, -1, true);
    if (channel4Zero)
        setParameterValue (mixer, 12, defaultMixerLevel, -1, true);
    // Parameter 16 is 4 * 4, the level of CH5. Set last and without a condition, it replaces any
    // level the loop read for that channel.
    setParameterValue (mixer, 16, defaultMixerLevel, -1, true);
}

//==================================================================================================
// Saves

void CPKEffectManager::saveTunerSettings()
{
    storeSection ("Tuner", [this] (juce::XmlElement& g)
    {
        g.setAttribute ("Calibration", CPKXml::formatReal (getParameterValue (0, 0, 0)));
        g.setAttribute ("Mute", CPKXml::formatReal (getParameterValue (0, 1, 0)));
    });
}

void CPKEffectManager::savePickupSelectorSettings()
{
    storeSection ("PickupSelector", [this] (juce::XmlElement& g)
    {
        g.setAttribute ("Bypass", pickupSelectorBypassed.load() ? 1 : 0);
        g.setAttribute ("Type", CPKXml::formatReal (getParameterValue (CPKEffectTables::kindPickup, 0, -1)));
        g.setAttribute ("Tone", CPKXml::formatReal (getParameterValue (CPKEffectTables::kindPickup, 1, -1)));
    });
}

void CPKEffectManager::saveMetronomeSettings()
{
    storeSection ("Metronome", [this] (juce::XmlElement& g)
    {
        // Uses the same count and the same shift by one as loadMetronomeSettings, so each value
        // returns to the parameter it came from.
        const int count = getNumParameters (CPKEffectTables::kindMetronome, -1, -1);
        for (int n = 1; n <= count; ++n)
            g.setAttribute ("Param" + juce::String (n),
                            CPKXml::formatReal (getParameterValue (CPKEffectTables::kindMetronome, n - 1, -1)));
    });
}

void CPKEffectManager::saveSieveBypassSetting()
{
    if (auto* prefs = preferences())
        prefs->setIntValue ("Sieve", "Settings", "Bypass", sieveBypassed.load() ? 1 : 0);
}

void CPKEffectManager::saveVocalEchoSettings()
{
    storeSection ("VocalEcho", [this] (juce::XmlElement& g)
    { g.setAttribute ("Send", CPKXml::formatReal (getParameterValue (CPKEffectTables::kindEcho, 0, -1))); });
}

void CPKEffectManager::saveLoudnessSettings()
{
    storeSection ("Loudness", [this] (juce::XmlElement& g)
    { g.setAttribute ("Send", CPKXml::formatReal (getParameterValue (CPKEffectTables::kindLoudness, 0, -1))); });
}

void CPKEffectManager::saveMixerSettings()
{
    auto* prefs = preferences();
    if (prefs == nullptr)
        return;
    // storeSection does not fit here, because the mixer keeps one child per channel instead of a
    // single Settings group.
    auto section = std::make_unique<juce::XmlElement> ("Mixer");
    // A name's position is its offset within the channel and has to match the offsets 0 to 3 in
    // loadMixerSettings. For ch 2 and k 1 the index is 4 * 1 + 1 = 5, stored as the Pan of CH2.
    static const char* names[] = { "Level", "Pan", "Mute", "Rec" };
    for (int ch = 1; ch <= 5; ++ch)
    {
        auto* e = section->createNewChildElement ("CH" + juce::String (ch));
        for (int k = 0; k < 4; ++k)
            e->setAttribute (names[k],
                             CPKXml::formatReal (getParameterValue (CPKEffectTables::kindMixer5, 4 * (ch - 1) + k, -1)));
    }
    prefs->setSectionElement (section.release());
}

//==================================================================================================
// Pickup selector

void CPKEffectManager::bypassPickupSelector (bool force)
{
    if (! force && pickupSelectorBypassed.load())
        return;
    // The flag changes before the update is queued, so code run by that update finds the new
    // value. An update is queued here only if pickupStage is set, and in enablePickupSelector only
    // if it is clear.
    pickupSelectorBypassed.store (true);
    if (pickupStage.load())
        queueChainUpdate (1);
    if (ready.load())
        noticeOrDefer ([this] (CPKEffectListener& l) { l.pickupSelectorBypassed (this); });
}

void CPKEffectManager::enablePickupSelector (bool force)
{
    if (! force && ! pickupSelectorBypassed.load())
        return;
    pickupSelectorBypassed.store (false);
    if (! pickupStage.load())
        queueChainUpdate (1);
    // A false ready withholds just the notice; the flag and any chain update have already been
    // dealt with.
    if (ready.load())
        noticeOrDefer ([this] (CPKEffectListener& l) { l.pickupSelectorEnabled (this); });
}
