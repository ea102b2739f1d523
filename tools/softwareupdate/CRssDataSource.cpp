/*
 * Turns a fetched feed into the rows the user sees and ticks. Loading copies the feed into a
 * parser, wipes the flags that came with it and marks the items not to be offered; from then on a
 * row number becomes an item number by counting the items still visible. Ticks are written into
 * the same copy as attributes, so texts and choices stay together until the next load replaces
 * both. Until the first load there are no rows.
 */
#include "tools/softwareupdate/CRssDataSource.h"

#include "tools/softwareupdate/UpdateFeed.h"

namespace su = plektra::tools::softwareupdate;

namespace
{
// A flag as its attribute reads: 1 when missing, the leading decimal integer otherwise.
int flagOf (const juce::XmlElement& item, const char* name)
{
    const auto value = CRssParser::attributeOf (&item, name);
    // A present attribute without a leading number, even an empty one, reads 0; a missing one
    // reads 1.
    return value ? value->getIntValue() : 1;
}

// Whether a decimal integer's reading (blanks, a sign, the digits up to the first other character)
// is not 0; no digits read 0. Any length of digits, without overflow.
bool readsNonZero (const juce::String& text)
{
    // The trimmed copy lives as long as the pointer into it.
    const auto trimmed = text.trimStart();
    auto p = trimmed.getCharPointer();
    if (*p == '+' || *p == '-')
        ++p;
    // " -07" passes the blank, the sign and the 0, then the 7 answers true; "0x1" stops at the x
    // and answers false.
    for (; p.isDigit(); ++p)
        if (*p != '0')
            return true;
    return false;
}
} // namespace

CRssDataSource::~CRssDataSource() = default;

void CRssDataSource::setFeed (const juce::XmlElement* root, const juce::String& language, const InstalledVersionOf& installedVersionOf)
{
    parser = std::make_unique<CASURssParser> (root, language);
    const int n = parser->getNumItems();
    for (int item = 0; item < n; ++item)
    {
        // The flags are the program's own: one the feed brought must not offer or count an item.
        auto* element = parser->getItemElement (item);
        // Runs backwards because a removal shifts the attributes behind it. Case is ignored
        // because flagOf takes the first match in any case: a leftover "Visible" could win over
        // the "visible" set below.
        for (int a = element->getNumAttributes(); --a >= 0;)
            if (const auto name = element->getAttributeName (a); name.equalsIgnoreCase ("visible") || name.equalsIgnoreCase ("ticked"))
                element->removeAttribute (name);
    }
    for (int item = n; --item >= 0;)
    {
        const auto title = parser->getTitle (item).trim().toStdString();
        const auto version = parser->getVersion (item).toStdString();
        const bool offer = parser->getCategory (item).trim().equalsIgnoreCase (su::platformCategory)
                           && ! su::isInstalledUpToDate (installedVersionOf ? installedVersionOf (title) : std::string(), version)
                           && su::packageLength (parser->getLength (item).toStdString()) > 0
                           && su::isChecksum (parser->getSha256 (item).toStdString()) && su::isDownloadAddress (parser->getUrl (item).toStdString());
        // Items that pass get no attribute, since a missing flag reads 1.
        if (! offer)
            parser->getItemElement (item)->setAttribute ("visible", 0);
    }
}

juce::Array<int> CRssDataSource::getVisibleIndices() const
{
    juce::Array<int> visible;
    if (parser != nullptr)
        for (int item = 0, n = parser->getNumItems(); item < n; ++item)
            if (flagOf (*parser->getItemElement (item), "visible") == 1)
                visible.add (item);
    return visible;
}

const juce::XmlElement* CRssDataSource::getItemElement (int item) const
{
    return parser != nullptr ? parser->getItemElement (item) : nullptr;
}

int CRssDataSource::getNumItems() const
{
    return getVisibleIndices().size();
}

// With items 0, 1 and 2 and item 1 hidden, row 1 gives item 2 and row 2 gives -1. Without a parser
// nothing is visible, so a result of 0 or more also tells the callers that parser is set.
int CRssDataSource::itemOfRow (int row) const
{
    if (row < 0)
        return -1;
    const auto visible = getVisibleIndices();
    return row < visible.size() ? visible[row] : -1;
}

juce::String CRssDataSource::getValue (const juce::String& key, int row) const
{
    const int item = itemOfRow (row);
    if (item < 0)
        return {};
    if (key == "title")
        return parser->getTitle (item);
    if (key == "description")
        return parser->getDescription (item);
    if (key == "version")
        return parser->getVersion (item);
    if (key == "size")
        return parser->getLength (item);
    if (key == "url")
        return parser->getUrl (item);
    if (key == "date")
        return parser->getPubDate (item);
    if (key == "sha256")
        return parser->getSha256 (item);
    return {};
}

juce::String CRssDataSource::getFlag (int row, const juce::String& key) const
{
    const int item = itemOfRow (row);
    if (item < 0 || (key != "visible" && key != "ticked"))
        return {};
    return juce::String (flagOf (*parser->getItemElement (item), key.toRawUTF8()));
}

void CRssDataSource::setFlag (int row, const juce::String& key, const juce::String& value)
{
    const int item = itemOfRow (row);
    // Writing "visible" is refused: hiding an item would move the rows after it.
    if (item < 0 || key != "ticked")
        return;
    parser->getItemElement (item)->setAttribute ("ticked", readsNonZero (value) ? 1 : 0);
}
