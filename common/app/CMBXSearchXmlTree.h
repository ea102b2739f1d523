#pragma once

#include "marlow_juce/common/CMBXListenerOwner.h"

#include <juce_core/juce_core.h>

class CMBXSearchXmlTree;

class CMBXSearchXmlTreeListener
{
public:
    virtual ~CMBXSearchXmlTreeListener() = default;
    // On the search thread.
    virtual void searchFinished (CMBXSearchXmlTree*, juce::XmlElement* /*result*/, const juce::Uuid& /*searchId*/) {}
    virtual void searchCancelled (CMBXSearchXmlTree*) {}
};

// Base of a background search whose result is an XML tree: the thread, the listeners, the search
// text and a search identifier. Subclasses supply the thread body and how a search starts.
class CMBXSearchXmlTree : public juce::Thread, public CMBXListenerOwner<CMBXSearchXmlTreeListener>
{
public:
    explicit CMBXSearchXmlTree (int mode);
    // Stops the search first, so the thread body never runs over destroyed members (subclasses
    // should stop it in their own destructor, before their members go).
    ~CMBXSearchXmlTree() override;

    CMBXCriticalSection& getLock() override { return searchLock; }

    virtual void startSearch (const juce::String& text) = 0;

    juce::String getSearchText() const;
    const juce::Uuid& getSearchId() const noexcept { return searchId; }
    int getMode() const noexcept { return mode; }

protected:
    void setSearchText (const juce::String& text);

    juce::String searchText;
    juce::Uuid searchId;
    int mode;
    mutable CMBXCriticalSection searchLock;
};
