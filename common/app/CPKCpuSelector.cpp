#include "common/app/CPKCpuSelector.h"

#include "platform/Processes.h"

#include <gio/gio.h>

#include <cstdlib>

namespace procs = plektra::platform::processes;

CPKCpuSelector::CPKCpuSelector()
    : CPKCpuSelector ([] { return procs::getAffinityMask(); }, [] (Mask m) { return procs::setAffinityMask (m); })
{
}

CPKCpuSelector::CPKCpuSelector (MaskReader reader, MaskWriter w) : writer (std::move (w))
{
    const auto mask = reader ? reader() : std::nullopt;
    if (! mask.has_value() || *mask == 0)
        return;
    processMask = *mask;
    // Only the contiguous masks of two to four processors offer single-processor choices.
    switch (processMask)
    {
        case 3: numProcessors = 2; break;
        case 7: numProcessors = 3; break;
        case 15: numProcessors = 4; break;
        default: numProcessors = 1; break;
    }
    numChoices = numProcessors > 1 ? numProcessors + 1 : 1;
}

CPKCpuSelector::Mask CPKCpuSelector::getAffinityMaskForChoice (int choice) const noexcept
{
    // "All processors" is always the mask the process started with, also where no single-processor
    // choices are offered: answering processor 1 there would be stored and pin the next start.
    if (numProcessors > 1 && choice >= 1 && choice <= numProcessors)
        return Mask (1) << (choice - 1);
    return processMask;
}

bool CPKCpuSelector::setAffinityMask (Mask mask)
{
    // The stored preference may come from another machine: never ask for processors this process
    // was not given.
    if (mask == 0 || (mask & ~processMask) != 0)
        return false;
    return writer ? writer (mask) : false;
}

bool setProcessPriority (int index)
{
    static constexpr procs::Priority classes[] = { procs::Priority::realtime,    procs::Priority::high,
                                                   procs::Priority::aboveNormal, procs::Priority::normal,
                                                   procs::Priority::belowNormal, procs::Priority::idle };
    if (index < 0 || index > 5)
        return false;
    return procs::setPriority (classes[index]);
}

int visualEffectsFromAnimations (bool schemaFound, std::optional<bool> userValue, bool defaultValue, bool gnomeDesktop)
{
    if (! schemaFound)
        return 2;
    if (userValue.has_value())
        return *userValue ? 1 : 2;
    return gnomeDesktop && defaultValue ? 0 : 2;
}

int getVisualEffectsSetting()
{
    // A missing schema must be looked up first: g_settings_new on an unknown schema ends the process.
    auto* source = g_settings_schema_source_get_default();
    auto* schema = source != nullptr ? g_settings_schema_source_lookup (source, "org.gnome.desktop.interface", TRUE) : nullptr;
    if (schema == nullptr || ! g_settings_schema_has_key (schema, "enable-animations"))
    {
        if (schema != nullptr)
            g_settings_schema_unref (schema);
        return visualEffectsFromAnimations (false, std::nullopt, false, false);
    }
    auto* settings = g_settings_new_full (schema, nullptr, nullptr);
    std::optional<bool> user;
    if (auto* value = g_settings_get_user_value (settings, "enable-animations"))
    {
        if (g_variant_is_of_type (value, G_VARIANT_TYPE_BOOLEAN))
            user = g_variant_get_boolean (value) != FALSE;
        g_variant_unref (value);
    }
    bool byDefault = false;
    if (auto* value = g_settings_get_default_value (settings, "enable-animations"))
    {
        if (g_variant_is_of_type (value, G_VARIANT_TYPE_BOOLEAN))
            byDefault = g_variant_get_boolean (value) != FALSE;
        g_variant_unref (value);
    }
    g_object_unref (settings);
    g_settings_schema_unref (schema);
    const char* desktop = std::getenv ("XDG_CURRENT_DESKTOP");
    const bool gnome = desktop != nullptr && juce::String (desktop).containsIgnoreCase ("GNOME");
    return visualEffectsFromAnimations (true, user, byDefault, gnome);
}
