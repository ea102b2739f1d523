#pragma once

#include "marlow_juce/common/CMBXSingleton.h"

#include <juce_graphics/juce_graphics.h>

// The program's fonts by kind (0 to 47), the same font for the same job on every pane. A few
// kinds change with the interface language, which is the text of the key "Common_Language".
//
// Faces come from files, not from the system's font list: JUCE on Linux matches family names
// exactly, has no glyph fallback and skips the .ttc files that carry the Japanese faces, so a face
// it cannot find draws nothing. "Arial" and the default face are Liberation Sans; Japanese uses
// Noto Sans CJK JP for every kind.
class CPKFontManager : public CMBXSingleton<CPKFontManager>
{
public:
    enum Language
    {
        other = 0,
        japanese = 1,
        french = 2,
        german = 3
    };

    CPKFontManager();
    // A manager for one language code, without the resource store (tests, tools).
    explicit CPKFontManager (const juce::String& languageCode);

    // "ja" 1, "fr" 2, "de" and "ge" 3 (the German table declares "ge"), anything else 0.
    static int languageIndexFor (const juce::String& languageCode) noexcept;
    int getLanguageIndex() const noexcept { return languageIndex; }

    // [message] A new font of the kind; any other kind gives the default face at 14, plain.
    juce::Font getFont (int kind) const;
    // [message] The default face at this height, plain.
    juce::Font getDefaultFont (float height) const;
    // [message] The font of the kind from the program's manager; where there is none (a pane on its
    // own, a companion program), from one made for the language of the text table in use.
    static juce::Font fontFor (int kind);

    // [any] The typeface that draws a family by name: Liberation Sans for "Arial", the sans-serif
    // default and Liberation Sans itself; Noto Sans CJK JP for its own name; null for any other.
    // Liberation Sans comes in its italic faces too; the Japanese face has none and stays upright.
    static juce::Typeface::Ptr typefaceForFamily (const juce::String& family, bool bold, bool italic = false);
    // [any] The face that draws the letters of the language of index `languageIndex` (see
    // languageIndexFor), bold or not: the Japanese face for Japanese, Liberation Sans for any other;
    // null when its file cannot be read. The program's fonts and the companion programs' looks take
    // their faces from here. A companion program without the program's text table gives the index of
    // the language it shows its texts in.
    static juce::Typeface::Ptr faceForLanguage (int languageIndex, bool bold);
    // [any] A font of that face at `height`; by family name when the face's file cannot be read.
    static juce::Font fontForLanguage (int languageIndex, float height, bool bold);
    // [any] Whether the Japanese face has been read: only a Japanese interface or a text drawn in
    // the Japanese family reads it.
    static bool isJapaneseFaceLoaded() noexcept;
    static const char* japaneseFamily() noexcept { return "Noto Sans CJK JP"; }
    // The folder of the Liberation faces the program opens by file.
    static const char* latinFaceFolder() noexcept { return "/usr/share/fonts/truetype/liberation2"; }
    // [start, before any other thread and any font] JUCE lists the system's faces at its first
    // typeface, opening every font file of every folder fontconfig names (the Japanese collections
    // among them); the program's own faces come from their files, so the list is limited to the
    // Latin faces' folder, where a family by another name (a serif or monospaced default) still
    // finds a face. A JUCE_FONT_PATH set by the user is kept.
    static void limitSystemFontScan();
    static const char* latinFamily() noexcept { return "Liberation Sans"; }

    CMBXCriticalSection& getLock() { return getClassLock(); }

private:
    enum class Face
    {
        arial,
        standard
    };
    juce::Font make (Face face, float height, bool bold) const;

    int languageIndex = 0;
};
