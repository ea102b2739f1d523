/*
 * Turns the ALSA playback devices into a list of selectable sound systems and keeps the chosen
 * value in the settings. The stored text is the same string a Choice carries, so a page can match
 * one against the other.
 */
#include "common/panes/prefs/CPKSoundSystemChoice.h"

#include "common/app/CPKPreferences.h"
#include "common/panes/prefs/CPKPrefsHelpers.h"

#include <cstdlib>
#include <cstring>

#if PLEKTRA_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

namespace CPKSoundSystem
{
juce::StringArray alsaPcmNames()
{
    juce::StringArray names;
#if PLEKTRA_HAVE_ALSA
    void** hints = nullptr;
    // On failure the list stays empty, and choicesFor() still offers its three fixed entries.
    if (snd_device_name_hint (-1, "pcm", &hints) != 0 || hints == nullptr)
        return names;
    for (void** h = hints; *h != nullptr; ++h)
    {
        char* name = snd_device_name_get_hint (*h, "NAME");
        char* io = snd_device_name_get_hint (*h, "IOID");
        // A null IOID means both directions; capture-only devices cannot play the interface's output.
        const bool output = io == nullptr || std::strcmp (io, "Output") == 0;
        // ALSA's own "null" device is left out because choicesFor() adds a "null" entry of its
        // own.
        if (name != nullptr && output && std::strcmp (name, "null") != 0)
            names.addIfNotAlreadyThere (juce::String::fromUTF8 (name));
        // The hint strings belong to the caller; free() accepts the null ones.
        std::free (name);
        std::free (io);
    }
    snd_device_name_free_hint (hints);
#endif
    return names;
}

std::vector<Choice> choicesFor (const juce::StringArray& pcms)
{
    std::vector<Choice> list;
    list.push_back ({ "auto", CPKPrefs::text ("Preferences_Hardware_SoundSystem_Automatic") });
    list.push_back ({ "jack", "JACK" });
    // The prefix keeps device names apart from the fixed values: "default" becomes "alsa:default".
    for (const auto& pcm : pcms)
        list.push_back ({ "alsa:" + pcm, "ALSA: " + pcm });
    list.push_back ({ "null", CPKPrefs::text ("Preferences_Hardware_SoundSystem_None") });
    return list;
}

juce::String storedValue()
{
    auto* prefs = CPKPrefs::store();
    // Both routes default to "auto", the first entry of choicesFor().
    return prefs != nullptr ? prefs->getStringValue ("AudioDevice", "SoundSystem", "Port", "auto") : juce::String ("auto");
}

void storeValue (const juce::String& value)
{
    if (auto* prefs = CPKPrefs::store())
        prefs->setStringValue ("AudioDevice", "SoundSystem", "Port", value);
}

Service& service()
{
    // Created on first use and shared by all callers; its functions stay empty until something
    // assigns them.
    static Service s;
    return s;
}
} // namespace CPKSoundSystem
