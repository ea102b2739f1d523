/*
 * Answers questions about a feed by walking a private copy of its XML tree on each call, with no
 * index kept. An item number leads to an element, the element to a named child or attribute, and
 * that to its text; a null from one step passes through the next and ends as an empty text. The
 * derived parser replaces the plain description lookup with one that goes by language.
 */
#include "tools/softwareupdate/CRssParser.h"

CRssParser::CRssParser (const juce::XmlElement* root)
{
    // feed is set in both branches, so an absent root behaves like a feed with no items.
    if (root != nullptr)
        feed = std::make_unique<juce::XmlElement> (*root);
    else
    {
        feed = std::make_unique<juce::XmlElement> ("rss");
        feed->setAttribute ("version", "2.0");
        feed->createNewChildElement ("channel");
    }
}

CRssParser::~CRssParser() = default;

const juce::XmlElement* CRssParser::firstChild (const juce::XmlElement* parent, const juce::String& name)
{
    if (parent != nullptr)
        for (auto* c : parent->getChildIterator())
            if (! c->isTextElement() && c->getTagName().equalsIgnoreCase (name))
                return c;
    return nullptr;
}

juce::String CRssParser::textOf (const juce::XmlElement* element)
{
    juce::String text;
    // Text inside nested elements is left out: A, then an element holding B, then C gives "AC".
    if (element != nullptr)
        for (auto* c : element->getChildIterator())
            if (c->isTextElement())
                text += c->getText();
    return text;
}

// The test for an item must stay the same as in getItemElement: CRssDataSource uses the elements
// from 0 to n - 1 without checking for null.
int CRssParser::getNumItems() const
{
    int n = 0;
    if (const auto* channel = firstChild (feed.get(), "channel"))
        for (auto* c : channel->getChildIterator())
            n += ! c->isTextElement() && c->getTagName().equalsIgnoreCase ("item") ? 1 : 0;
    return n;
}

const juce::XmlElement* CRssParser::getItemElement (int item) const
{
    if (item < 0)
        return nullptr;
    // The count goes down at item elements alone, as the && stops earlier for others. For item 1
    // among title, item, item: the title leaves it at 1, the first item lowers it to 0, the second
    // is returned.
    if (const auto* channel = firstChild (feed.get(), "channel"))
        for (auto* c : channel->getChildIterator())
            if (! c->isTextElement() && c->getTagName().equalsIgnoreCase ("item") && item-- == 0)
                return c;
    return nullptr;
}

std::optional<juce::String> CRssParser::attributeOf (const juce::XmlElement* element, const juce::String& name)
{
    if (element != nullptr)
        for (int i = 0; i < element->getNumAttributes(); ++i)
            if (element->getAttributeName (i).equalsIgnoreCase (name))
                return element->getAttributeValue (i);
    // Keeps a missing attribute apart from an empty one, which flagOf depends on.
    return std::nullopt;
}

namespace
{
juce::String enclosureAttribute (const juce::XmlElement* item, const char* name)
{
    return CRssParser::attributeOf (CRssParser::firstChild (item, "enclosure"), name).value_or (juce::String());
}
} // namespace

juce::String CRssParser::getTitle (int item) const { return textOf (firstChild (getItemElement (item), "title")); }
juce::String CRssParser::getUrl (int item) const { return enclosureAttribute (getItemElement (item), "url"); }
juce::String CRssParser::getVersion (int item) const { return enclosureAttribute (getItemElement (item), "sparkle:version"); }
juce::String CRssParser::getLength (int item) const { return enclosureAttribute (getItemElement (item), "length"); }
juce::String CRssParser::getDescription (int item) const { return textOf (firstChild (getItemElement (item), "description")); }
juce::String CRssParser::getCategory (int item) const { return textOf (firstChild (getItemElement (item), "category")); }
juce::String CRssParser::getPubDate (int item) const { return textOf (firstChild (getItemElement (item), "pubDate")); }
juce::String CRssParser::getSha256 (int item) const { return textOf (firstChild (getItemElement (item), "plektra:sha256")).trim().toLowerCase(); }

CASURssParser::CASURssParser (const juce::XmlElement* root, juce::String lang) : CRssParser (root), language (std::move (lang)) {}

juce::String CASURssParser::getDescriptionInLanguage (int item, const juce::String& code) const
{
    // A missing "lang" equals no code, not even an empty one. Codes are compared with case, so
    // "DE" is not found for "de". The first match ends the search even if its text is empty.
    if (const auto* element = getItemElement (item))
        for (auto* c : element->getChildIterator())
            if (! c->isTextElement() && c->getTagName().equalsIgnoreCase ("description") && attributeOf (c, "lang") == code)
                return textOf (c);
    return {};
}

// A description without a language is no one's: an item that has only such is shown without one.
juce::String CASURssParser::getDescription (int item) const
{
    const auto own = getDescriptionInLanguage (item, language);
    // English also steps in when the user's own description is there but empty.
    return own.isNotEmpty() ? own : getDescriptionInLanguage (item, "en");
}
