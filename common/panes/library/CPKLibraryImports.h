#pragma once

#include <juce_core/juce_core.h>

#include <functional>

class CPKLibData;

// How files dropped on the tree or a library view reach the importers, which live above this layer
// (the application sets the hook to the path-list importer).
struct CPKLibraryImports
{
    using Hook = std::function<void (const juce::StringArray& paths, CPKLibData* library)>;
    static Hook& hook();

    // [message] Imports the paths into the library with this ID on a later turn of the message loop,
    // after the drop call has returned, so the file manager that sent the drop is not held while the
    // import's window runs. A library gone by then takes nothing.
    static void importLater (const juce::StringArray& paths, const juce::Uuid& libraryId);
};
