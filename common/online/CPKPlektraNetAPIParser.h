#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Reader of a reply document of the online service: one section element per kind of request under
// a root of any name, each with a numeric "status" and a "message". Names of elements and attributes
// are matched without regard to case; of several with the same name the first counts.
class CAPIParser
{
public:
    virtual ~CAPIParser() = default;
    // The root's "version"; empty when missing.
    virtual juce::String getVersion() const = 0;
    // 403 when the section is missing (also without any reply); else its status (0 when the
    // attribute is missing or holds no digits).
    virtual int getStatus (const juce::String& section) const = 0;
    // The section's "message"; empty when the section or the attribute is missing.
    virtual juce::String getMessage (const juce::String& section) const = 0;
};

class CPKPlektraNetAPIParser : public CAPIParser
{
public:
    static constexpr int statusMissing = 403;

    // Keeps a deep copy of reply; without one, every section is missing.
    explicit CPKPlektraNetAPIParser (const juce::XmlElement* reply);

    juce::String getVersion() const override;
    int getStatus (const juce::String& section) const override;
    juce::String getMessage (const juce::String& section) const override;

    int getFavoriteStatus() const { return getStatus ("favorite"); }
    juce::String getFavoriteMessage() const { return getMessage ("favorite"); }
    int getFavoriteTimes() const;
    juce::String getFavoriteItem() const { return sectionAttribute ("favorite", "item"); }

    int getAuthStatus() const { return getStatus ("auth"); }
    juce::String getAuthMessage() const { return getMessage ("auth"); }
    juce::String getAuthName() const { return sectionAttribute ("auth", "name"); }

    int getPostStatus() const { return getStatus ("post"); }
    juce::String getPostMessage() const { return getMessage ("post"); }
    juce::String getPostItem() const { return sectionAttribute ("post", "item"); }

    int getSearchStatus() const { return getStatus ("search"); }
    juce::String getSearchMessage() const { return getMessage ("search"); }
    juce::String getSearchQuery() const { return sectionAttribute ("search", "query"); }
    // search/results/items inside the parser's copy; null when any of the three is missing.
    const juce::XmlElement* getSearchItems() const;
    int getSearchChildCount() const;

    // The reply document of a body: well-formed XML through the checked reader, without a document
    // type (the service sends none, and entity tricks start there); null otherwise.
    static std::unique_ptr<juce::XmlElement> parseReply (const void* data, size_t size);

    // A status text read leniently: leading white space and a sign, then digits up to the first
    // other character; 0 without digits. Values beyond the int range saturate.
    static int parseStatus (const juce::String& text);

    static const juce::XmlElement* findChild (const juce::XmlElement* parent, const juce::String& name);
    static int findAttribute (const juce::XmlElement* element, const juce::String& name);

private:
    juce::String sectionAttribute (const juce::String& section, const juce::String& attribute) const;

    juce::XmlElement reply;
};

// What the client takes of the items of a search reply. An online item is outside data that the
// library may store and the engine may load, so only what the program itself would make gets in.
namespace CPKOnLineItems
{
// More than a reply of the longest search list asks for; the rest is dropped.
constexpr int maxItems = 500;
// Longer than any name or program value the program writes; an item holding a longer value is dropped.
constexpr int maxAttributeLength = 16384;
constexpr int maxAttributes = 256;

// Whether an element (named "Item" in any case) is an item the client takes: Type "Effect",
// "EffectEx", "Sieve" or "Sieve_200", an "ID" of 32 hexadecimal digits, and values within the limits.
bool isAcceptable (const juce::XmlElement& item);

// A copy of an acceptable item, tagged "Item", with "Place" "Online" and without attributes that name
// places on a disk (paths, files, folders, addresses); null when the item is not acceptable.
std::unique_ptr<juce::XmlElement> takeItem (const juce::XmlElement& item);

// Appends the taken items of `items` (in reply order, at most maxItems) to library; returns how many.
int appendItems (const juce::XmlElement* items, juce::XmlElement& library);
} // namespace CPKOnLineItems
