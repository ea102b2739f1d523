#pragma once

#include <juce_core/juce_core.h>

class CPKLibData;
class CPKItemData;

// The library manager's interface through which the effect engine and the player find and update
// library items. IDs are passed by reference; the all-zero ID means none.
class CPKDataProvider
{
public:
    virtual ~CPKDataProvider() = default;

    // [any] The entry with that ID (in the library with libraryId, or anywhere for the zero ID) with
    // one count added; null when absent. Callers hold lock() around it and give the count back with
    // releaseItem.
    virtual CPKLibData* acquireItem (const juce::Uuid& itemId, const juce::Uuid& libraryId) = 0;
    virtual void releaseItem (CPKLibData* node) = 0;
    // A new copy with a fresh ID, owned by the caller; null when not found.
    virtual CPKItemData* copyItem (const juce::Uuid& itemId, const juce::Uuid& libraryId) = 0;
    // The entry before / after the given one in the displayed library, one count added.
    virtual CPKItemData* getPreviousItem (const juce::Uuid& itemId, const juce::String& type, bool wrap) = 0;
    virtual CPKItemData* getNextItem (const juce::Uuid& itemId, const juce::String& type, bool wrap) = 0;
    virtual juce::Uuid getSelectedLibraryId() = 0;
    // Stamps "DateModified" and tells the library listeners.
    virtual void notifyItemModified (CPKLibData* item) = 0;
    // The item lock, around every read or write of an item's element. It holds the tree lock as
    // well, as every writer of an element does: readers that hold the tree lock alone (the views,
    // the tree's searches) then never meet a write half done.
    virtual void lock() = 0;
    virtual void unlock() = 0;
};
