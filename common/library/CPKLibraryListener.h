#pragma once

#include <juce_core/juce_core.h>

class CPKLibraryManager;
class CPKLibData;

// Changes of the library: called synchronously on the thread that made the change. Every operation
// has an empty body, so a listener overrides only what it needs.
class CPKLibraryListener
{
public:
    virtual ~CPKLibraryListener() = default;
    virtual void selectedLibraryChanged (CPKLibraryManager*) {}
    virtual void libraryIconChanged (CPKLibraryManager*, CPKLibData* /*library*/) {}
    virtual void libraryContentsChanged (CPKLibraryManager*, CPKLibData* /*library*/) {}
    virtual void libraryAdded (CPKLibraryManager*, CPKLibData* /*node*/) {}
    virtual void libraryRemoved (CPKLibraryManager*, CPKLibData* /*node*/) {}
    virtual void itemAdded (CPKLibraryManager*, CPKLibData* /*library*/, CPKLibData* /*item*/) {}
    virtual void itemRemoved (CPKLibraryManager*, CPKLibData* /*library*/, CPKLibData* /*entry*/) {}
    virtual void itemModified (CPKLibraryManager*, CPKLibData* /*item*/) {}
    virtual void displayedLibraryChanged (CPKLibraryManager*, CPKLibData* /*library*/) {}
    virtual void itemSelectionRequested (CPKLibraryManager*, const juce::Uuid& /*itemId*/) {}
    virtual void libraryWillBeSaved (CPKLibraryManager*) {}
};
