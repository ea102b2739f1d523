#include "common/app/SearchTabs.h"

#include "platform/Processes.h"

#include <cstring>

namespace
{
constexpr const char* kPlaceholder = "@query";

struct SplitUrl
{
    juce::String base;
    juce::StringArray names, values; // escaped as found in the address
    bool hasQuery = false;
};

SplitUrl splitUrl (const juce::String& url)
{
    SplitUrl s;
    const int q = url.indexOfChar ('?');
    if (q < 0)
    {
        s.base = url;
        return s;
    }
    s.base = url.substring (0, q);
    s.hasQuery = true;
    for (auto& part : juce::StringArray::fromTokens (url.substring (q + 1), "&", {}))
    {
        if (part.isEmpty())
            continue;
        s.names.add (part.upToFirstOccurrenceOf ("=", false, false));
        s.values.add (part.fromFirstOccurrenceOf ("=", false, false));
    }
    return s;
}

int hexValue (juce::juce_wchar c)
{
    if (c >= '0' && c <= '9')
        return (int) (c - '0');
    if (c >= 'a' && c <= 'f')
        return (int) (c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return (int) (c - 'A' + 10);
    return -1;
}
} // namespace

SearchTabs::SearchTabs (const juce::String& t, Opener o) : urlTemplate (t), opener (std::move (o))
{
    if (! opener)
        opener = [] (const juce::String& url) { return plektra::platform::processes::openUrl (url); };
}

juce::String SearchTabs::getDefaultUrl()
{
    return "http://tabs.plektra-online.example/search/advancedSearch.do?title=@query&format=TAB";
}

juce::String SearchTabs::escapeParameter (const juce::String& text)
{
    static const char* hex = "0123456789abcdef";
    juce::String out;
    // Byte by byte over UTF-8, so names outside ASCII reach the service intact.
    for (const char* p = text.toRawUTF8(); *p != 0; ++p)
    {
        const auto b = (unsigned char) *p;
        if (b == ' ')
            out << '+';
        else if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9')
                 || std::strchr ("_-$.*!'(),", (int) b) != nullptr)
            out << (char) b;
        else
            out << '%' << hex[b >> 4] << hex[b & 15];
    }
    return out;
}

juce::String SearchTabs::unescapeParameter (const juce::String& text)
{
    juce::MemoryOutputStream bytes;
    const auto utf8 = text.toStdString();
    for (size_t i = 0; i < utf8.size(); ++i)
    {
        const char c = utf8[i];
        if (c == '+')
            bytes.writeByte (' ');
        else if (c == '%' && i + 2 < utf8.size() && hexValue ((unsigned char) utf8[i + 1]) >= 0
                 && hexValue ((unsigned char) utf8[i + 2]) >= 0)
        {
            bytes.writeByte ((char) (hexValue ((unsigned char) utf8[i + 1]) * 16 + hexValue ((unsigned char) utf8[i + 2])));
            i += 2;
        }
        else
            bytes.writeByte (c);
    }
    return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getDataSize());
}

bool SearchTabs::isUsableTemplate (const juce::String& t)
{
    if (t.isEmpty())
        return false;
    const auto parts = splitUrl (t);
    for (auto& v : parts.values)
        if (unescapeParameter (v).contains (kPlaceholder))
            return true;
    return false;
}

juce::String SearchTabs::buildSearchUrl (const juce::String& text) const
{
    auto t = getUrl();
    if (! isUsableTemplate (t))
        t = getDefaultUrl();
    const auto filled = t.replace (kPlaceholder, escapeParameter (text));

    // Written out again with each name and value escaped exactly once.
    const auto parts = splitUrl (filled);
    auto url = parts.base;
    if (parts.hasQuery)
    {
        juce::StringArray pairs;
        for (int i = 0; i < parts.names.size(); ++i)
            pairs.add (escapeParameter (unescapeParameter (parts.names[i])) + "="
                       + escapeParameter (unescapeParameter (parts.values[i])));
        url << "?" << pairs.joinIntoString ("&");
    }
    return url;
}

bool SearchTabs::searchFor (const juce::String& text) { return opener (buildSearchUrl (text)); }
