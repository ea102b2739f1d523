/*
 * Hands dropped paths to the installed hook from a posted call that finds the library again by its
 * ID.
 */
#include "common/panes/library/CPKLibraryImports.h"

#include "common/library/CPKLibData.h"
#include "common/library/CPKLibraryManager.h"

#include <juce_events/juce_events.h>

CPKLibraryImports::Hook& CPKLibraryImports::hook()
{
    static Hook h;
    return h;
}

void CPKLibraryImports::importLater (const juce::StringArray& paths, const juce::Uuid& libraryId)
{
    juce::MessageManager::callAsync ([paths, libraryId] {
        auto* manager = CPKLibraryManager::instance();
        if (manager == nullptr || ! hook())
            return;
        auto* library = manager->findLibrary (libraryId, nullptr, true);
        if (library == nullptr)
            return;
        // The reference keeps the library alive while the hook runs, even if it is removed from
        // the tree meanwhile.
        library->retain();
        hook() (paths, library);
        manager->releaseItem (library);
    });
}
