#pragma once

#include "marlow_juce/common/CMBXSingleton.h"
#include "tools/softwareupdate/CRssParser.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <string>

// The list's data: rows of texts asked by key.
class CDataSource
{
public:
    virtual ~CDataSource() = default;
    virtual int getNumItems() const = 0;
    virtual juce::String getValue (const juce::String& key, int row) const = 0;
};

// The offered items of the update feed, read by row, for the list and the downloader. Row r is the
// r-th item of the program's copy of the feed whose "visible" flag reads 1; the flags ("visible",
// "ticked", 1 when missing) are attributes of that copy, never sent anywhere. A row outside
// 0 .. getNumItems() - 1, or any call before setFeed, gives an empty text and changes nothing.
// One per process (getInstance); tests may make their own.
//
// [message thread] setFeed and setFlag. The reads may run on the download thread too, while the
// modal download window keeps the message thread from changing anything.
class CRssDataSource : public CMBXSingleton<CRssDataSource>, public CDataSource
{
public:
    CRssDataSource() = default;
    ~CRssDataSource() override;

    // The installed version of the product of that title; empty when it is not installed.
    using InstalledVersionOf = std::function<std::string (const std::string& title)>;

    // Takes a copy of `root` (null: an empty feed), its descriptions read in `language`, and marks
    // "visible" 0 on every item not to offer: another platform's, one whose product is not installed
    // or not older than the item, and one the download could not verify (no length, no well-formed
    // SHA-256, an address that is not https). Flags the feed itself carried are dropped first.
    void setFeed (const juce::XmlElement* root, const juce::String& language, const InstalledVersionOf& installedVersionOf);

    int getNumItems() const override;
    // "title", "description", "version", "size" (the enclosure's length), "url", "date" (pubDate) and
    // "sha256" (the package's checksum, trimmed, in lower case), compared exactly; others give nothing.
    juce::String getValue (const juce::String& key, int row) const override;

    // "visible" or "ticked" of the row's item in decimal; empty for other keys.
    juce::String getFlag (int row, const juce::String& key) const;
    // "ticked" only: 1 when `value` read as a decimal integer is not 0, else 0.
    void setFlag (int row, const juce::String& key, const juce::String& value);

    // The item numbers of the offered items, in the feed's order.
    juce::Array<int> getVisibleIndices() const;
    const juce::XmlElement* getItemElement (int item) const;

private:
    int itemOfRow (int row) const;

    std::unique_ptr<CASURssParser> parser;
};
