#pragma once

#include "common/app/CMBXSearchXmlTree.h"

#include <juce_core/juce_core.h>

// The local half of a search: scans one library element for the words of a text on its own thread
// and delivers every matching direct child, in library order, as a "Library" answer element.
class CPKSearchXmlTree : public CMBXSearchXmlTree
{
public:
    // The item attributes a search looks at.
    static const char* const searchAttributes[5];

    explicit CPKSearchXmlTree (int mode);
    ~CPKSearchXmlTree() override;

    // [message] Waits for a search still running (it delivers first), then starts this one; without
    // text or element the listeners hear xmlTreeSearchSkipped instead.
    void startSearch (const juce::String& text, std::unique_ptr<juce::XmlElement> library,
                      const juce::Uuid& searchId) override;

    void run() override;

    // The words of a text: pieces between blanks (only the blank separates), trimmed, empty ones left out.
    static juce::StringArray splitWords (const juce::String& text);
    // The answer for a text over a library element, built on the calling thread.
    static std::unique_ptr<juce::XmlElement> search (const juce::String& text, const juce::XmlElement& library,
                                                     const juce::Uuid& searchId);
    static bool matches (const juce::XmlElement& item, const juce::StringArray& words);

private:
    juce::Uuid searchId { juce::Uuid::null() };
};
