#pragma once

#include "tests/common/panes/effectheader/HeaderFixture.h"

#include "common/library/CPKLibraryListener.h"
#include "common/panes/iteminfo/CPKGetInfoPane.h"

#include <memory>

// The effect header's managers and library (programs, a song, lists below My Library), an
// online account name, and a recorder of what the library tells its listeners.
struct ItemInfoFixture : HeaderFixture
{
    struct Recorder : CPKLibraryListener
    {
        std::vector<CPKLibData*> modified;
        void itemModified (CPKLibraryManager*, CPKLibData* item) override { modified.push_back (item); }
    };
    Recorder recorder;

    void SetUp() override;
    void TearDown() override;

    CPKLibData* itemById (const char* id) const { return library->findItem (juce::Uuid (id), {}, nullptr, true); }
    CPKLibData* nodeById (const char* id) const { return library->findNode (juce::Uuid (id), nullptr, true); }
    // Stores the account name the pages write as "Author" (empty: nobody logged in).
    static void setUser (const juce::String& name);
    // A song item with the given attributes, added to the master library of songs; its ID.
    juce::String addSong (std::initializer_list<std::pair<const char*, const char*>> attributes);
    // The editor of that component name inside `page`.
    static juce::TextEditor* editorNamed (juce::Component& page, const juce::String& name);
    // Writes the library and checks an XPath expression over it with xmllint; the value printed.
    juce::String xpathOfSavedLibrary (const juce::String& expression);
};
