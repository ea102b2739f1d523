// libFuzzer target for loading a library file: the checked parse, the tree with its references and
// ID checks, the completion with built-in nodes and presets, then the walks the views and the player
// make and a save. Any crash, sanitizer report or leaked node is a fault.

#include "common/library/CPKItemData.h"
#include "common/library/CPKLibraryManager.h"
#include "fuzz/FuzzScratch.h"
#include "marlow_juce/common/CMBXResource.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
// The library's folder, inside the process's scratch folder.
const juce::File& scratch()
{
    static const juce::File folder (juce::String (fuzz::scratchFile ("library")));
    return folder;
}

void walk (CPKLibraryManager& m, CPKLibData* node, int depth)
{
    if (node == nullptr || depth > 300)
        return;
    for (auto* child : node->children)
    {
        if (dynamic_cast<CPKItemData*> (child) != nullptr)
        {
            m.lock();
            if (auto* item = m.acquireItem (child->id, juce::Uuid::null()))
                m.releaseItem (item);
            m.unlock();
            continue;
        }
        (void) m.createLibraryXml (child);
        if (auto* filtered = m.createFilteredLibrary (child, {}))
            m.releaseItem (filtered);
        walk (m, child, depth + 1);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static CMBXResource* resources = CMBXResource::getInstance();
    (void) resources;
    const auto& folder = scratch();
    folder.deleteRecursively();
    folder.createDirectory();
    if (size > 0)
        folder.getChildFile ("Libraries.xml").replaceWithData (data, size);

    const auto before = CPKLibData::getLiveNodeCount();
    {
        CPKLibraryManager m (folder);
        const int result = m.initialise();
        if (result < 0 || result > 2)
            std::abort();
        walk (m, m.getRoot(), 0);
        if (auto* temp = m.createTemporaryLibrary (juce::Uuid (CPKLibraryManager::myLibraryFolderId)))
            m.releaseItem (temp);
        // What was saved loads again without loss of a node.
        const auto saved = folder.getChildFile ("Libraries.xml");
        if (! m.saveToFile (saved))
            std::abort();
        CPKLibraryManager again (folder);
        if (again.initialise() != CPKLibraryManager::loadedNormally)
            std::abort();
    }
    if (CPKLibData::getLiveNodeCount() != before)
        std::abort();
    return 0;
}
