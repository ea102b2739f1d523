#include "common/online/CPKSearchManager.h"

void CPKSearchManager::setSearchText (const juce::String& text)
{
    {
        CMBXScopedLock guard (lock);
        searchText = text;
    }
    callListeners ([&] (CPKSearchListener& l) { l.searchTextChanged (this, text); });
}

juce::String CPKSearchManager::getSearchText() const
{
    CMBXScopedLock guard (lock);
    return searchText;
}
