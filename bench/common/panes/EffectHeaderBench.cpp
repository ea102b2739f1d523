// The guitar program menu of a large collection: 5,000 programs in 200 libraries (ten folders of
// twenty libraries below My Library), built from the library tree as a mouse-down on the program
// name builds it.

#include "common/library/CPKLibraryManager.h"
#include "common/panes/effect/CPKFXGuitarProgramSelector.h"
#include "marlow_juce/common/CMBXResource.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
// The counts divide evenly: 20 libraries in a folder and 25 programs in a library. writeCollection
// relies on integer division of these.
constexpr int programs = 5000;
constexpr int libraries = 200;
constexpr int foldersOfLibraries = 10;

// Makes a repeatable 32-digit hex ID with the kind above bit 40 and n + 1 below it, so that kinds
// never share an ID. For example, idOf (1, 0) is 10000000001 padded with zeros on the left.
juce::String idOf (int kind, int n)
{
    return juce::String::toHexString (static_cast<juce::int64> (kind) << 40 | (n + 1)).paddedLeft ('0', 32);
}

// Depth first, the root itself included. The IDs must match as text, letter case too. The element
// found still belongs to the document; null means that no element has the ID.
juce::XmlElement* findById (juce::XmlElement& root, const juce::String& id)
{
    if (root.getStringAttribute ("ID") == id)
        return &root;
    for (auto* child : root.getChildIterator())
        if (auto* found = findById (*child, id))
            return found;
    return nullptr;
}

// The library file of the collection, written where the manager looks for it.
void writeCollection (const juce::File& file)
{
    auto document = CPKLibraryManager::loadLibraryTemplate();
    // Both elements are used directly below, so the template must contain both IDs.
    auto* effects = findById (*document, CPKLibraryManager::allEffectProgramsId);
    auto* myLibrary = findById (*document, CPKLibraryManager::myLibraryFolderId);
    for (int i = 0; i < programs; ++i)
    {
        auto* e = effects->createNewChildElement ("Item");
        e->setAttribute ("Type", "EffectEx");
        e->setAttribute ("ID", idOf (1, i));
        e->setAttribute ("OriginalID", idOf (1, i));
        e->setAttribute ("Name", "Program " + juce::String (i));
        e->setAttribute ("PlektraVersion", "1.52.4");
    }
    for (int f = 0; f < foldersOfLibraries; ++f)
    {
        auto* folder = myLibrary->createNewChildElement ("Folder");
        folder->setAttribute ("ID", idOf (2, f));
        folder->setAttribute ("Name", "Folder " + juce::String (f));
        // Folder 3 gets libraries 60 to 79.
        for (int l = f * libraries / foldersOfLibraries; l < (f + 1) * libraries / foldersOfLibraries; ++l)
        {
            auto* library = folder->createNewChildElement ("Library");
            library->setAttribute ("ID", idOf (3, l));
            library->setAttribute ("Name", "Library " + juce::String (l));
            // Library 7 gets programs 175 to 199, so each program is referenced from exactly one
            // library.
            for (int p = l * programs / libraries; p < (l + 1) * programs / libraries; ++p)
            {
                auto* ref = library->createNewChildElement ("Item");
                // A reference has an ID of its own and names its program through OriginalID, which
                // must be built with the same kind and number as above.
                ref->setAttribute ("ID", idOf (4, p));
                ref->setAttribute ("OriginalID", idOf (1, p));
            }
        }
    }
    file.getParentDirectory().createDirectory();
    document->writeTo (file);
}

void BM_BuildProgramMenu (benchmark::State& state)
{
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("plektra-header-bench");
    // The folder name is fixed, so anything left by an earlier run is removed first.
    home.deleteRecursively();
    setenv ("PLEKTRA_HOME", home.getFullPathName().toRawUTF8(), 1);
    juce::ScopedJuceInitialiser_GUI gui;
    CMBXResource::getInstance();
    auto* library = CPKLibraryManager::getInstance();
    // The manager must exist to give the path, and the file must be written before initialise()
    // for the collection to be loaded.
    writeCollection (library->getLibraryFilePath (false));
    library->initialise();
    {
        // This block destroys the selector before the managers are released.
        CPKFXGuitarProgramSelector selector;
        int items = 0;
        for (auto _ : state)
        {
            // A fresh menu and table for each turn, so that entries do not pile up.
            juce::PopupMenu menu;
            CPKFXGuitarProgramSelector::MenuTable table;
            // The call returns an item ID; its distance from the first program's ID is reported as
            // the number of programs.
            items = selector.buildProgramMenu (menu, table) - CPKFXGuitarProgramSelector::firstProgramItemId;
            benchmark::DoNotOptimize (menu);
        }
        state.counters["programs"] = items;
    }
    CPKLibraryManager::releaseInstance();
    CMBXResource::releaseInstance();
    home.deleteRecursively();
}
BENCHMARK (BM_BuildProgramMenu)->Unit (benchmark::kMillisecond);
} // namespace
