#pragma once

#include "marlow_juce/common/CMBXListenerOwner.h"
#include "marlow_juce/common/CMBXSingleton.h"

#include <juce_core/juce_core.h>

class CPKSearchManager;

class CPKSearchListener
{
public:
    virtual ~CPKSearchListener() = default;
    virtual void searchResultsReady (CPKSearchManager*) {}
    virtual void searchTextChanged (CPKSearchManager*, const juce::String& /*text*/) {}
};

// The library and online search: the search text and the results its threads produce.
class CPKSearchManager : public CMBXSingleton<CPKSearchManager>, public CMBXListenerOwner<CPKSearchListener>
{
public:
    CPKSearchManager() = default;
    CMBXCriticalSection& getLock() override { return lock; }

    void setSearchText (const juce::String& text);
    juce::String getSearchText() const;

private:
    mutable CMBXCriticalSection lock;
    juce::String searchText;
};
