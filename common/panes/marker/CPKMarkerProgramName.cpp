/*
 * Looks up a program in the library under its lock and copies out its localized or plain name
 * before the item is released.
 */
#include "common/panes/marker/CPKMarkerProgramName.h"

#include "common/app/CPKLocalization.h"
#include "common/library/CPKDataProvider.h"
#include "common/library/CPKLibData.h"

namespace plektra::markers
{
std::optional<juce::String> programName (CPKDataProvider* library, const juce::Uuid& id)
{
    if (library == nullptr || id.isNull())
        return std::nullopt;
    std::optional<juce::String> name;
    library->lock();
    if (auto* item = library->acquireItem (id, juce::Uuid::null()))
    {
        const auto* xml = item->getXml();
        juce::String n = xml != nullptr ? getLocalizedAttribute (xml, "LocalizedKey", "Name") : juce::String();
        if (n.isEmpty() && xml != nullptr)
            n = xml->getStringAttribute ("Name");
        // An item without XML or a name still yields an engaged empty string, so callers count the
        // program as present.
        name = n;
        library->releaseItem (item);
    }
    library->unlock();
    return name;
}
} // namespace plektra::markers
