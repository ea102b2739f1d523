#pragma once

#include "common/app/CMBXSearchXmlTree.h"

#include <juce_core/juce_core.h>

#include <functional>

// The local half of a search: scans one library element for the words of a text on its own thread
// and delivers every matching direct child, in library order, as a "Library" answer element.
class CPKSearchXmlTree : public CMBXSearchXmlTree
{
public:
    explicit CPKSearchXmlTree (int mode);
    ~CPKSearchXmlTree() override;

    // [message] Waits for a search still running (it delivers first), then starts this one; without
    // text or element the listeners hear xmlTreeSearchSkipped instead.
    void startSearch (const juce::String& text, std::unique_ptr<juce::XmlElement> library,
                      const juce::Uuid& searchId) override;

    // Makes the element to search, on the search thread, so that copying a large library never holds
    // the message thread; it gives up (any result) once `stop` answers true.
    using LibrarySource = std::function<std::unique_ptr<juce::XmlElement> (const std::function<bool()>& stop)>;
    // [message] As above, the element made by `source` on the search thread. A newer search stops a
    // copy still being made; that search then answers with no results element, so that its caller
    // can let go of it.
    // With `sourceMatched`, the source makes an element that holds only what matches the text
    // (CPKLibraryManager::copyForSearch with the text's words): its children are the answer as
    // they come, without a second look.
    void startSearchFrom (const juce::String& text, LibrarySource source, const juce::Uuid& searchId,
                          bool sourceMatched = false);

    void run() override;

    // The words of a text: pieces between blanks (only the blank separates), trimmed, empty ones left out.
    static juce::StringArray splitWords (const juce::String& text);
    // The answer for a text over a library element, built on the calling thread.
    static std::unique_ptr<juce::XmlElement> search (const juce::String& text, const juce::XmlElement& library,
                                                     const juce::Uuid& searchId);
    // The same answer from a library element the caller gives away: the matching children move
    // into the answer instead of being copied.
    static std::unique_ptr<juce::XmlElement> search (const juce::String& text, std::unique_ptr<juce::XmlElement> library,
                                                     const juce::Uuid& searchId);
    // The answer of a library element whose children all match the text already, taken over in order.
    static std::unique_ptr<juce::XmlElement> answerOf (const juce::String& text, std::unique_ptr<juce::XmlElement> library,
                                                       const juce::Uuid& searchId);

private:
    juce::Uuid searchId { juce::Uuid::null() };
    LibrarySource source;
    bool sourceMatched = false;
};
