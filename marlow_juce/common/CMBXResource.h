#pragma once

#include "marlow_juce/common/CMBXSingleton.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace juce
{
class Image;
}

// The data compiled into the program: localised texts, XML templates, skin images, click samples.
// Resources are found by name and type, both ignoring case. Nothing here reports an error: a
// missing resource gives null, a missing text key the empty text.
class CMBXResource : public CMBXSingleton<CMBXResource>
{
public:
    CMBXResource();
    ~CMBXResource() override;

    // [any] The "Text" of the string table entry named `key` (ignoring case); empty when missing.
    juce::String getString (const juce::String& key) const;

    // [message] A new parsed document element; null when missing, empty or not XML.
    std::unique_ptr<juce::XmlElement> loadXml (const juce::String& name, const juce::String& type);

    // [any] Copies up to bufferSize bytes of the resource; totalSize (when given) receives its size
    // or -1 when it is missing or empty. Returns the count copied.
    int readResource (const juce::String& name, const juce::String& type, void* destination, int bufferSize,
                      int* totalSize = nullptr) const;

    // The interface language's Windows id (1031 German, 1033 English, 1036 French, 1041 Japanese,
    // 3082 Spanish), from LANGUAGE / LC_ALL / LC_MESSAGES / LANG; anything else is English.
    static int userInterfaceLanguage();

    // Folder helpers: "<platform folder>/<company>/<product>", each level created when asked.
    static juce::String getApplicationDataFolder (bool perUser, bool create, const juce::String& company,
                                                  const juce::String& product);
    static juce::String getMyMusicFolder (bool create, const juce::String& company, const juce::String& product);

private:
    std::unique_ptr<juce::XmlElement> strings;
    juce::HeapBlock<char> buffer;
    int bufferCapacity = 0;
};
