#include "common/online/CPKSearchXmlTree.h"

#include "common/library/CPKSearchWords.h"

#include <deque>
#include <vector>

CPKSearchXmlTree::CPKSearchXmlTree (int m) : CMBXSearchXmlTree (m) {}

CPKSearchXmlTree::~CPKSearchXmlTree() { stopThread (-1); }

void CPKSearchXmlTree::startSearch (const juce::String& text, std::unique_ptr<juce::XmlElement> element,
                                    const juce::Uuid& id)
{
    // The running scan is never cut short: it still delivers its answer.
    stopThread (-1);
    if (text.isEmpty() || element == nullptr)
    {
        callListeners ([this] (CMBXSearchXmlTreeListener& l) { l.xmlTreeSearchSkipped (this); });
        return;
    }
    searchText = text;
    library = std::move (element);
    source = nullptr;
    sourceMatched = false;
    searchId = id;
    startThread();
}

void CPKSearchXmlTree::startSearchFrom (const juce::String& text, LibrarySource newSource, const juce::Uuid& id,
                                        bool matched)
{
    stopThread (-1);
    if (text.isEmpty() || ! newSource)
    {
        callListeners ([this] (CMBXSearchXmlTreeListener& l) { l.xmlTreeSearchSkipped (this); });
        return;
    }
    searchText = text;
    library.reset();
    source = std::move (newSource);
    sourceMatched = matched;
    searchId = id;
    startThread();
}

juce::StringArray CPKSearchXmlTree::splitWords (const juce::String& text)
{
    return CPKSearchWords::split (text);
}

namespace
{
std::unique_ptr<juce::XmlElement> emptyAnswer (const juce::String& text, const juce::Uuid& id)
{
    auto answer = std::make_unique<juce::XmlElement> ("Library");
    answer->setAttribute ("Name", text);
    answer->setAttribute ("SearchID", id.toString());
    answer->setAttribute ("Place", "Local");
    return answer;
}

// Appending walks the whole child list each time; prepending from the back keeps the answer linear.
template <typename Items>
void prependAll (juce::XmlElement& answer, const Items& items)
{
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        answer.prependChildElement (*it);
}

// The children of the element that `keep` accepts move into the answer, in order; the others go.
template <typename Keep>
std::unique_ptr<juce::XmlElement> takeChildren (std::unique_ptr<juce::XmlElement> answer, juce::XmlElement& element, Keep keep)
{
    // Made once: a name given as text is looked up in JUCE's name pool, under its lock, each time.
    static const juce::Identifier placeName ("Place");
    const auto place = element.getStringAttribute (placeName);
    // In small blocks: a request of a kilobyte or more makes the allocator sort its free store first.
    std::deque<juce::XmlElement*> found;
    // Children are taken off the front, where JUCE finds them at once.
    while (auto* child = element.getFirstChildElement())
    {
        element.removeChildElement (child, false);
        if (! keep (*child))
        {
            delete child;
            continue;
        }
        child->setAttribute (placeName, place);
        found.push_back (child);
    }
    prependAll (*answer, found);
    return answer;
}
} // namespace

std::unique_ptr<juce::XmlElement> CPKSearchXmlTree::search (const juce::String& text, std::unique_ptr<juce::XmlElement> element,
                                                            const juce::Uuid& id)
{
    auto answer = emptyAnswer (text, id);
    if (element == nullptr)
        return answer;
    const CPKSearchWords words (text);
    return takeChildren (std::move (answer), *element, [&words] (const juce::XmlElement& child) { return words.matches (child); });
}

std::unique_ptr<juce::XmlElement> CPKSearchXmlTree::answerOf (const juce::String& text, std::unique_ptr<juce::XmlElement> element,
                                                              const juce::Uuid& id)
{
    auto answer = emptyAnswer (text, id);
    if (element == nullptr)
        return answer;
    return takeChildren (std::move (answer), *element, [] (const juce::XmlElement&) { return true; });
}

std::unique_ptr<juce::XmlElement> CPKSearchXmlTree::search (const juce::String& text, const juce::XmlElement& element,
                                                            const juce::Uuid& id)
{
    const CPKSearchWords words (text);
    auto answer = emptyAnswer (text, id);
    const auto place = element.getStringAttribute ("Place");
    std::vector<const juce::XmlElement*> found;
    for (auto* child : element.getChildIterator())
        if (words.matches (*child))
            found.push_back (child);
    std::vector<juce::XmlElement*> copies;
    copies.reserve (found.size());
    for (const auto* item : found)
    {
        copies.push_back (new juce::XmlElement (*item));
        copies.back()->setAttribute ("Place", place);
    }
    prependAll (*answer, copies);
    return answer;
}

void CPKSearchXmlTree::run()
{
    const auto id = searchId;
    if (source)
    {
        library = source ([this] { return threadShouldExit(); });
        // Whatever the source holds (a library node kept alive for it) goes here, not on the next start.
        source = nullptr;
        if (threadShouldExit())
        {
            library.reset();
            std::unique_ptr<juce::XmlElement> none;
            callListeners ([&] (CMBXSearchXmlTreeListener& l) { l.xmlTreeSearchFinished (this, none, id); });
            return;
        }
        // A library that went away meanwhile has nothing to find: the search still answers.
        if (library == nullptr)
            library = std::make_unique<juce::XmlElement> ("Library");
    }
    if (searchText.isEmpty() || library == nullptr)
        return;
    // The element is the thread's own: what matches moves into the answer.
    auto answer = sourceMatched ? answerOf (searchText, std::move (library), searchId)
                                : search (searchText, std::move (library), searchId);
    callListeners ([&] (CMBXSearchXmlTreeListener& l) { l.xmlTreeSearchFinished (this, answer, id); });
}
