#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Looking a song up on a tablature-search web site: the song's name goes into a URL template at
// "@query" and the result opens in the user's browser.
class SearchTabs
{
public:
    // Opens an address; the default starts the user's browser through the platform layer.
    using Opener = std::function<bool (const juce::String& url)>;

    explicit SearchTabs (const juce::String& urlTemplate, Opener opener = {});
    virtual ~SearchTabs() = default;

    virtual void setUrl (const juce::String& text) { urlTemplate = text; }
    virtual juce::String getUrl() const { return urlTemplate; }

    static juce::String getDefaultUrl();

    // [message] Opens the look-up for `text`; false when nothing could be opened.
    bool searchFor (const juce::String& text);

    // The address searchFor opens (empty parts of the work exposed for tests).
    juce::String buildSearchUrl (const juce::String& text) const;

    // Escapes a parameter name or value byte by byte over its UTF-8 form: a blank becomes "+",
    // ASCII letters, digits and "_-$.*!'()," stay, every other byte becomes "%" and two lowercase
    // hexadecimal digits.
    static juce::String escapeParameter (const juce::String& text);
    // Undoes escapes ("+" is a blank, "%hh" a byte) and reads the bytes as UTF-8.
    static juce::String unescapeParameter (const juce::String& text);
    // Whether some query parameter's value holds "@query" (with case).
    static bool isUsableTemplate (const juce::String& urlTemplate);

private:
    juce::String urlTemplate;
    Opener opener;
};
