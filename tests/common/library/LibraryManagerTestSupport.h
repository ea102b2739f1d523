#pragma once

#include "common/library/CPKItemData.h"
#include "common/library/CPKLibraryManager.h"
#include "common/library/CPKListData.h"
#include "marlow_juce/common/CMBXResource.h"
#include "tests/common/library/LibraryTestHelpers.h"
#include "tests/support/TestSupport.h"

#include <juce_core/juce_core.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// A library manager over a private folder, started from the built-in template, and a listener that
// writes down what it hears.
namespace libtest
{
// The file's bytes as they are on the disk; empty when it cannot be read.
inline std::string readBytes (const juce::File& f)
{
    std::ifstream in (f.getFullPathName().toStdString(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline juce::File freshFolder (const char* stem)
{
    return juce::File (juce::String (plektra::test::freshDir (stem).string()));
}

// The program's resources (texts, template, presets) for the life of a test.
struct ResourceScope
{
    ResourceScope() { CMBXResource::getInstance(); }
    ~ResourceScope() { CMBXResource::releaseInstance(); }
};

struct Recorder : CPKLibraryListener
{
    std::vector<std::string> heard;
    void note (const char* what, const CPKLibData* node = nullptr)
    {
        heard.push_back (std::string (what) + (node != nullptr ? " " + node->id.toString().toStdString() : std::string()));
    }
    void selectedLibraryChanged (CPKLibraryManager*) override { note ("selected"); }
    void libraryIconChanged (CPKLibraryManager*, CPKLibData* l) override { note ("icon", l); }
    void libraryContentsChanged (CPKLibraryManager*, CPKLibData* l) override { note ("contents", l); }
    void libraryAdded (CPKLibraryManager*, CPKLibData* n) override { note ("libraryAdded", n); }
    void libraryRemoved (CPKLibraryManager*, CPKLibData* n) override { note ("libraryRemoved", n); }
    void itemAdded (CPKLibraryManager*, CPKLibData*, CPKLibData* i) override { note ("itemAdded", i); }
    void itemRemoved (CPKLibraryManager*, CPKLibData*, CPKLibData* i) override { note ("itemRemoved", i); }
    void itemModified (CPKLibraryManager*, CPKLibData* i) override { note ("itemModified", i); }
    void displayedLibraryChanged (CPKLibraryManager*, CPKLibData* l) override { note ("displayed", l); }
    void libraryWillBeSaved (CPKLibraryManager*) override { note ("willSave"); }
    size_t count (const std::string& prefix) const
    {
        size_t n = 0;
        for (const auto& h : heard)
            if (h.rfind (prefix, 0) == 0)
                ++n;
        return n;
    }
};

struct Library
{
    ResourceScope resources;
    juce::File folder;
    std::unique_ptr<CPKLibraryManager> manager;

    explicit Library (const char* stem) : folder (freshFolder (stem)), manager (std::make_unique<CPKLibraryManager> (folder))
    {
        manager->initialise();
    }
    CPKLibraryManager* operator->() const { return manager.get(); }

    CPKLibData* node (const char* id) const { return manager->findNode (juce::Uuid (id), nullptr, true); }

    // A new item of that Type and number, added to its master library (and to `library` when that is
    // a user library).
    CPKLibData* add (const char* type, unsigned n, CPKLibData* library = nullptr, const char* name = nullptr) const
    {
        auto e = xml ("<Item Type=\"" + std::string (type) + "\" ID=\"" + hexOf (n) + "\" Name=\""
                      + (name != nullptr ? std::string (name) : type + std::to_string (n)) + "\"/>");
        return manager->addItemFromXml (e.get(), library, { false, true });
    }

    CPKLibData* userLibrary (const char* name) const
    {
        return manager->findLibrary (manager->addLibrary (name, "Local", juce::Uuid::null(), juce::Uuid::null()), nullptr, true);
    }

    // The own IDs of a list's entries, as the numbers `add` was given.
    static std::vector<unsigned> numbersOf (const CPKLibData* list)
    {
        std::vector<unsigned> out;
        for (auto* entry : list->children)
            out.push_back (static_cast<unsigned> (entry->id.toString().getHexValue64()));
        return out;
    }
};
} // namespace libtest
