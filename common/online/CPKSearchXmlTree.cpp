#include "common/online/CPKSearchXmlTree.h"

#include <vector>

const char* const CPKSearchXmlTree::searchAttributes[5] = { "Artist", "Name", "Album", "SongName", "Genre" };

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
    searchId = id;
    startThread();
}

void CPKSearchXmlTree::startSearchFrom (const juce::String& text, LibrarySource newSource, const juce::Uuid& id)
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
    searchId = id;
    startThread();
}

juce::StringArray CPKSearchXmlTree::splitWords (const juce::String& text)
{
    juce::StringArray words;
    const auto trimmed = text.trim();
    int start = 0;
    for (;;)
    {
        const int blank = trimmed.indexOfChar (start, ' ');
        const auto word = trimmed.substring (start, blank < 0 ? trimmed.length() : blank).trim();
        if (word.isNotEmpty())
            words.add (word);
        if (blank < 0)
            break;
        start = blank + 1;
    }
    return words;
}

bool CPKSearchXmlTree::matches (const juce::XmlElement& item, const juce::StringArray& words)
{
    for (const auto& word : words)
    {
        bool found = false;
        for (const char* attribute : searchAttributes)
            if (item.getStringAttribute (attribute).containsIgnoreCase (word))
            {
                found = true;
                break;
            }
        if (! found)
            return false;
    }
    return true;
}

std::unique_ptr<juce::XmlElement> CPKSearchXmlTree::search (const juce::String& text, const juce::XmlElement& element,
                                                            const juce::Uuid& id)
{
    const auto words = splitWords (text);
    auto answer = std::make_unique<juce::XmlElement> ("Library");
    answer->setAttribute ("Name", text);
    answer->setAttribute ("SearchID", id.toString());
    answer->setAttribute ("Place", "Local");
    const auto place = element.getStringAttribute ("Place");
    std::vector<const juce::XmlElement*> found;
    for (auto* child : element.getChildIterator())
        if (matches (*child, words))
            found.push_back (child);
    // Appending walks the whole child list each time; prepending from the back keeps the scan linear.
    for (auto it = found.rbegin(); it != found.rend(); ++it)
    {
        auto* copy = new juce::XmlElement (**it);
        copy->setAttribute ("Place", place);
        answer->prependChildElement (copy);
    }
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
    auto answer = search (searchText, *library, searchId);
    callListeners ([&] (CMBXSearchXmlTreeListener& l) { l.xmlTreeSearchFinished (this, answer, id); });
    library.reset();
}
