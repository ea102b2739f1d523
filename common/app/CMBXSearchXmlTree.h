#pragma once

#include "marlow_juce/common/CMBXListenerOwner.h"

#include <juce_core/juce_core.h>

#include <memory>

class CMBXSearchXmlTree;

class CMBXSearchXmlTreeListener
{
public:
    virtual ~CMBXSearchXmlTreeListener() = default;
    // On the search thread. A listener that keeps `results` takes it (release the pointer).
    virtual void xmlTreeSearchFinished (CMBXSearchXmlTree*, std::unique_ptr<juce::XmlElement>& /*results*/,
                                        const juce::Uuid& /*searchId*/) {}
    // On the caller's thread, when a search was asked for without text or without an element.
    virtual void xmlTreeSearchSkipped (CMBXSearchXmlTree*) {}
};

// Base of a background search over an XML tree: the thread, the listeners, the search text and the
// element being searched. Subclasses supply the thread body and how a search starts.
class CMBXSearchXmlTree : public juce::Thread, public CMBXListenerOwner<CMBXSearchXmlTreeListener>
{
public:
    explicit CMBXSearchXmlTree (int mode);
    // Stops the search first, so the thread body never runs over destroyed members (subclasses
    // should stop it in their own destructor, before their members go).
    ~CMBXSearchXmlTree() override;

    CMBXCriticalSection& getLock() override { return searchLock; }
    // The search listeners (the thread has listeners of its own).
    using CMBXListenerOwner<CMBXSearchXmlTreeListener>::addListener;
    using CMBXListenerOwner<CMBXSearchXmlTreeListener>::removeListener;

    // [message] Searches `library` for `text`; the tree takes the element over.
    virtual void startSearch (const juce::String& text, std::unique_ptr<juce::XmlElement> library,
                              const juce::Uuid& searchId) = 0;

    int getMode() const noexcept { return mode; }
    // Made fresh with the tree; the subclass decides what it names.
    const juce::Uuid& getGuid() const noexcept { return guid; }

protected:
    juce::String searchText;
    std::unique_ptr<juce::XmlElement> library;
    const juce::Uuid guid;
    int mode;
    mutable CMBXCriticalSection searchLock;
};
