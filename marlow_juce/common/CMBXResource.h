#pragma once

#include "marlow_juce/common/CMBXSingleton.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <span>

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
    // Where resource bytes come from: by default the table embedded in the program, in the user's
    // interface language. An empty span means the resource is missing.
    using Finder = std::function<std::span<const unsigned char> (const juce::String& name, const juce::String& type)>;

    CMBXResource();
    // A store over another source of resources (the software-update program's own table, tests).
    // `bytesOutlive` says that the source's bytes stay where they are for the whole process, as the
    // embedded table's do: pictures may then refer to them instead of decoding at once.
    explicit CMBXResource (Finder finder, bool bytesOutlive = false);
    ~CMBXResource() override;

    // [any] The "Text" of the first string table entry named `key` (ignoring case); empty when missing.
    juce::String getString (const juce::String& key) const;

    // [message] A new parsed document element; null when missing, empty or not XML. The bytes are
    // read up to the first zero byte.
    std::unique_ptr<juce::XmlElement> loadXml (const juce::String& name, const juce::String& type);

    // [message] A decoded PNG, JPEG or GIF; a null image when missing, shorter than five bytes or
    // not decodable. A PNG's pixels are decoded at their first use (a PNG whose header reads but
    // whose body does not then draws nothing). Needs the GUI part of this library
    // (marlow_juce_common_gui).
    juce::Image loadImage (const juce::String& name, const juce::String& type);
    juce::Image getImage (const juce::String& name, const juce::String& type);

    // [any] Copies up to bufferSize bytes of the resource; totalSize (when given) receives its size
    // or -1 when it is missing or empty. Returns the count copied.
    int readResource (const juce::String& name, const juce::String& type, void* destination, int bufferSize,
                      int* totalSize = nullptr) const;

    // [any] The bytes of a resource where they lie, without a copy; empty when missing. They live as
    // long as the source does, which bytesOutliveTheStore tells.
    std::span<const unsigned char> findBytes (const juce::String& name, const juce::String& type) const;
    // True for the program's embedded table, whose bytes live as long as the process.
    bool bytesOutliveTheStore() const noexcept { return embedded; }

    // The capacity of the buffer that loadXml and loadImage share; it only ever grows.
    int getBufferCapacity() const noexcept { return bufferCapacity; }

    // The interface language's Windows id (1031 German, 1033 English, 1036 French, 1041 Japanese,
    // 3082 Spanish), from LANGUAGE / LC_ALL / LC_MESSAGES / LANG; anything else is English.
    static int userInterfaceLanguage();
    // The id for one locale name such as "de_DE.UTF-8"; 0 when the language has no table of its own.
    static int languageIdForLocale (const juce::String& localeName);

    // The embedded resources in one language (for string tables; other resources have none).
    static Finder embeddedFinder (int language);

    // Folder helpers: "<platform folder>/<company>/<product>", each level created when asked.
    static juce::String getApplicationDataFolder (bool perUser, bool create, const juce::String& company,
                                                  const juce::String& product);
    static juce::String getMyMusicFolder (bool create, const juce::String& company, const juce::String& product);

private:
    // Reads a resource into the shared buffer, growing it when needed; returns its size, or 0.
    int readIntoBuffer (const juce::String& name, const juce::String& type);

    Finder finder;
    bool embedded = false;
    std::unique_ptr<juce::XmlElement> strings;
    juce::HeapBlock<char> buffer;
    int bufferCapacity = 0;
};
