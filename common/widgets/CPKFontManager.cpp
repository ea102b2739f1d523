/*
 * Turns a numbered font kind and an interface language into a juce::Font backed by typefaces
 * loaded from font files. A manager's language index adjusts the table row for a kind, and the
 * result passes through make and fontForLanguage to typefaceForFamily. That function loads the
 * files of a family on first request into a store shared by the whole process. If no typeface
 * comes back, the font is built from the family name instead.
 */
#include "common/widgets/CPKFontManager.h"

#include "marlow_juce/common/CMBXResource.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace
{
struct FontKind
{
    // Selects the Face handed to make, which currently draws both faces alike, so this flag does
    // not change the resulting font.
    bool arial;
    float height;
    bool bold;
};

// Kinds that do not depend on the language; the language rows are handled in getFont.
constexpr FontKind fontKinds[48] = {
    { false, 13.5f, false }, { true, 11.0f, true },   { false, 10.0f, false }, { true, 11.5f, true },  // 0-3
    { true, 13.0f, true },   { true, 12.0f, true },   { true, 11.5f, true },   { true, 13.0f, true },  // 4-7
    { true, 13.0f, true },   { false, 13.0f, false }, { true, 17.0f, true },   { true, 14.0f, true },  // 8-11
    { false, 13.0f, false }, { false, 12.5f, false }, { true, 26.0f, true },   { true, 17.0f, true },  // 12-15
    { false, 12.5f, false }, { false, 11.0f, false }, { false, 11.0f, false }, { false, 14.5f, false }, // 16-19
    { false, 12.5f, false }, { false, 14.5f, false }, { true, 11.0f, false },  { true, 26.0f, true },  // 20-23
    { true, 19.0f, true },   { false, 14.0f, false }, { true, 12.0f, true },   { false, 13.0f, false }, // 24-27
    { false, 15.5f, true },  { false, 15.5f, false }, { false, 13.0f, false }, { false, 13.0f, false }, // 28-31
    { false, 13.5f, false }, { false, 13.5f, false }, { false, 13.0f, false }, { false, 13.0f, true }, // 32-35
    { false, 13.0f, true },  { false, 14.0f, false }, { false, 13.5f, false }, { false, 14.0f, false }, // 36-39
    { false, 16.0f, false }, { false, 13.0f, false }, { false, 13.0f, false }, { false, 13.5f, false }, // 40-43
    { true, 13.0f, true },   { true, 10.0f, true },   { false, 19.0f, true },  { false, 13.0f, false }, // 44-47
};

// Returns null for a missing or empty file; fontForLanguage then falls back to a font by name.
juce::Typeface::Ptr loadFace (const juce::File& path)
{
    // Mapped, not read: the typeface keeps a copy of its own, and a read first would copy the file
    // once more through a growing buffer.
    juce::MemoryMappedFile file (path, juce::MemoryMappedFile::readOnly);
    if (file.getData() == nullptr || file.getSize() == 0)
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor (file.getData(), file.getSize());
}
} // namespace

CPKFontManager::CPKFontManager()
{
    if (auto* resources = CMBXResource::instance())
        languageIndex = languageIndexFor (resources->getString ("Common_Language"));
}

CPKFontManager::CPKFontManager (const juce::String& languageCode) : languageIndex (languageIndexFor (languageCode)) {}

// Matching is exact and case-sensitive: "JA", "ja-JP" and an empty code all give other.
int CPKFontManager::languageIndexFor (const juce::String& code) noexcept
{
    if (code == "ja")
        return japanese;
    if (code == "fr")
        return french;
    if (code == "de" || code == "ge")
        return german;
    return other;
}

namespace
{
// Loaded once per process: the typeface objects are shared by every font that uses them. The
// Japanese files (about 40 MB) are read only when a Japanese face is first asked for: an interface
// in another language never draws with them. latin is indexed by bold + 2 * italic.
struct Faces
{
    // Two flags, so that asking for a Latin face does not load the Japanese files.
    std::once_flag latinOnce, cjkOnce;
    juce::Typeface::Ptr latin[4], cjk[2];
    // Atomic because isJapaneseFaceLoaded reads it without passing through the once flag.
    std::atomic<bool> cjkLoaded { false };
};

Faces& faces()
{
    static Faces f;
    return f;
}
} // namespace

// JUCE reads this variable when it builds its list of font folders, so call this before the first
// font lookup. The final 0 keeps a value already set in the environment.
void CPKFontManager::limitSystemFontScan()
{
    ::setenv ("JUCE_FONT_PATH", latinFaceFolder(), 0);
}

bool CPKFontManager::isJapaneseFaceLoaded() noexcept { return faces().cjkLoaded.load(); }

juce::Typeface::Ptr CPKFontManager::typefaceForFamily (const juce::String& family, bool bold, bool italic)
{
    auto& f = faces();
    const int b = bold ? 1 : 0;
    if (family == japaneseFamily())
    {
        std::call_once (f.cjkOnce, [&f] {
            f.cjk[0] = loadFace (juce::File ("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"));
            f.cjk[1] = loadFace (juce::File ("/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"));
            f.cjkLoaded = true;
        });
        // Italic is ignored for the Japanese family: there are just a regular and a bold face.
        return f.cjk[b];
    }
    if (family == "Arial" || family == latinFamily() || family == juce::Font::getDefaultSansSerifFontName()
        || family.isEmpty())
    {
        // Runs once even if a file fails to load, so a null face stays null until the process
        // ends. Other threads asking meanwhile wait here until all four slots are filled.
        std::call_once (f.latinOnce, [&f] {
            const juce::File folder (latinFaceFolder());
            f.latin[0] = loadFace (folder.getChildFile ("LiberationSans-Regular.ttf"));
            f.latin[1] = loadFace (folder.getChildFile ("LiberationSans-Bold.ttf"));
            f.latin[2] = loadFace (folder.getChildFile ("LiberationSans-Italic.ttf"));
            f.latin[3] = loadFace (folder.getChildFile ("LiberationSans-BoldItalic.ttf"));
        });
        // Without the italic file the upright face still draws the text.
        if (italic && f.latin[b + 2] != nullptr)
            return f.latin[b + 2];
        return f.latin[b];
    }
    // Null tells the caller that this family is not handled here.
    return nullptr;
}

juce::Typeface::Ptr CPKFontManager::faceForLanguage (int index, bool bold)
{
    return typefaceForFamily (index == japanese ? japaneseFamily() : latinFamily(), bold);
}

juce::Font CPKFontManager::fontForLanguage (int index, float height, bool bold)
{
    // The typeface is already the regular or bold one, so no style flag is added; withHeight
    // replaces the default height the font starts with.
    if (auto typeface = faceForLanguage (index, bold))
        return juce::Font (typeface).withHeight (height);
    return juce::Font (index == japanese ? japaneseFamily() : latinFamily(), height, bold ? juce::Font::bold : juce::Font::plain);
}

juce::Font CPKFontManager::make (Face face, float height, bool bold) const
{
    juce::ignoreUnused (face); // "Arial" and the default face are the same face here
    return fontForLanguage (languageIndex, height, bold);
}

juce::Font CPKFontManager::getFont (int kind) const
{
    // Guards the table index; 48 must stay equal to the size of fontKinds. Kinds -1 and 48 both
    // get a plain font of height 14.
    if (kind < 0 || kind >= 48)
        return make (Face::standard, 14.0f, false);
    // A copy, so the language changes below leave the shared table alone.
    auto row = fontKinds[kind];
    const bool ja = languageIndex == japanese;
    switch (kind)
    {
        case 11: row.arial = languageIndex == other; break;
        case 19: row.height = ja ? 13.5f : 14.5f; break;
        // Kind 28 is bold at 15.5 except in Japanese, where it is plain at the same height.
        case 28: row.bold = ! ja; break;
        // Replaces the whole row: height 18 bold in Japanese, 13 plain otherwise.
        case 31: row = ja ? FontKind { false, 18.0f, true } : FontKind { false, 13.0f, false }; break;
        case 43: row.bold = ja; break;
        // Japanese, French and German all get 18 here; the remaining languages keep the table's
        // 19.
        case 46: row.height = languageIndex == other ? 19.0f : 18.0f; break;
        case 47: row.height = ja ? 13.5f : 13.0f; break;
        default: break;
    }
    return make (row.arial ? Face::arial : Face::standard, row.height, row.bold);
}

juce::Font CPKFontManager::getDefaultFont (float height) const { return make (Face::standard, height, false); }

juce::Font CPKFontManager::fontFor (int kind)
{
    if (auto* fonts = instance())
        return fonts->getFont (kind);
    // With no shared manager, a temporary one looks up the language afresh on each call; the
    // typefaces still come from the shared store.
    return CPKFontManager().getFont (kind);
}
