#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <utility>

// The feed as the update program reads it: its own deep copy of the feed's root element, read item
// by item. Names are compared without regard to case and without namespaces ("sparkle:version" is
// an attribute of that name); only the first channel, and the first child of a name, count.
class CRssParser
{
public:
    // A copy of `root`; without one, an empty feed: <rss version="2.0"><channel/></rss>.
    explicit CRssParser (const juce::XmlElement* root);
    virtual ~CRssParser();

    // Each takes an item number from 0 and gives an empty text for an item that is not there.
    virtual juce::String getTitle (int item) const;
    virtual juce::String getUrl (int item) const;
    virtual juce::String getVersion (int item) const;
    virtual juce::String getLength (int item) const;
    virtual juce::String getDescription (int item) const; // the item's first description
    virtual juce::String getCategory (int item) const;
    virtual juce::String getPubDate (int item) const;

    // The package's SHA-256, the enclosure's "plektra:sha256" sibling, trimmed and in lower case.
    juce::String getSha256 (int item) const;

    int getNumItems() const;
    // The item element of the copy, or null.
    const juce::XmlElement* getItemElement (int item) const;
    juce::XmlElement* getItemElement (int item) { return const_cast<juce::XmlElement*> (std::as_const (*this).getItemElement (item)); }

    // An element's direct text and CDATA, joined; empty for null.
    static juce::String textOf (const juce::XmlElement* element);
    // The value of the attribute named `name` (ignoring case); nothing when it is missing.
    static std::optional<juce::String> attributeOf (const juce::XmlElement* element, const juce::String& name);
    // The first child named `name` (ignoring case), or null.
    static const juce::XmlElement* firstChild (const juce::XmlElement* parent, const juce::String& name);

protected:
    std::unique_ptr<juce::XmlElement> feed;
};

// The parser of the maker's feeds: the description in the user's language, else the English one.
class CASURssParser : public CRssParser
{
public:
    // `language` is the code the descriptions' "lang" attributes carry ("en", "de", "fr", "ja", "es").
    CASURssParser (const juce::XmlElement* root, juce::String language);

    juce::String getDescription (int item) const override;
    // The text of the item's first description whose "lang" is exactly `language`; empty when none.
    juce::String getDescriptionInLanguage (int item, const juce::String& language) const;

private:
    juce::String language;
};
