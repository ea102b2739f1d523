#pragma once

#include "common/library/CPKLibData.h"

class CPKItemData;

// The root ("Libraries"), a folder ("Folder") or a library ("Library"). Offers the sorts of its
// child list and the searches over it; none of them takes a lock, the caller keeps the list still.
class CPKListData : public CPKLibData
{
public:
    explicit CPKListData (const juce::XmlElement* source) : CPKLibData (source) {}
    explicit CPKListData (std::unique_ptr<juce::XmlElement> element) : CPKLibData (std::move (element)) {}
    ~CPKListData() override = default;

    // A new list node with an element of that tag, "ID" (a fresh one for the zero ID) and "Name".
    static CPKListData* createListNode (const juce::String& tag, const juce::String& name, const juce::Uuid& id);

    void sortByOrderIndex (bool forwards);
    void sortByNumericAttribute (const juce::String& attribute, bool forwards);
    void sortByAttribute (const juce::String& attribute, bool forwards);
    void sortByOriginalId (bool forwards);

    // Moves a child to the index (clamped to the list); the clamped index, or -1 when the node is not
    // a child of this list. Parent links, counts and order indexes stay.
    int moveChild (CPKLibData* child, int index);

    CPKItemData* findItemByOriginalId (const juce::Uuid& id) const;
    CPKItemData* findPreviousItemOfType (const juce::Uuid& currentId, const juce::String& type, bool wrap) const;
    CPKItemData* findNextItemOfType (const juce::Uuid& currentId, const juce::String& type, bool wrap) const;
    CPKItemData* findPreviousItemOfTypes (const juce::Uuid& currentId, const juce::StringArray& types, bool wrap) const;
    CPKItemData* findNextItemOfTypes (const juce::Uuid& currentId, const juce::StringArray& types, bool wrap) const;

    // Text fixes of the preset guitar programs written before requiredVersion.
    static void fixPresetTexts (CPKListData* list, const juce::String& dataVersion, const juce::String& requiredVersion);

    // The attribute the last numeric or text sort compared by (message thread only).
    static juce::String currentSortAttribute;
    // The list's own text member (kept for the library manager; starts empty).
    juce::String text;

private:
    CPKItemData* stepToItemOfTypes (const juce::Uuid& currentId, const juce::StringArray& types, bool wrap,
                                    bool forwards, bool singleType) const;
};
