// Pictures of the song, guitar-program, Sieve-program, online read-only and multi-item pages in
// English and Japanese (build/<preset>/artefacts/panes/iteminfo), with every caption fitting its
// label and every Japanese character drawn from a face that has it.
#include "ItemInfoFixture.h"

#include "common/library/CPKSieveData.h"
#include "common/panes/iteminfo/CPKGetInfoMultiPane.h"
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKLookAndFeel.h"
#include "tests/support/TestSupport.h"
#include "common/panes/iteminfo/CPKImageComponent.h"
#include "tests/common/widgets/DrawnTextContrast.h"
#include "tests/common/widgets/TextContrastAudit.h"

#include <cstdlib>
#include <filesystem>

using namespace headerfixture;

namespace
{
std::filesystem::path itemInfoArtefacts()
{
    const auto folder = plektra::test::binaryDir() / "artefacts" / "panes" / "iteminfo";
    std::filesystem::create_directories (folder);
    return folder;
}

void savePicture (const juce::Image& image, const std::string& name)
{
    const juce::File file (juce::String ((itemInfoArtefacts() / name).string()));
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

void collectLabels (juce::Component& c, std::vector<juce::Label*>& out)
{
    for (auto* child : c.getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->isVisible())
            out.push_back (label);
        collectLabels (*child, out);
    }
}

// Every non-blank character of the text has a glyph in the font's face; Japanese text is drawn
// from the Japanese face (JUCE on Linux has no glyph fallback).
bool allGlyphsDrawn (const juce::Font& font, const juce::String& text)
{
    bool wide = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        wide |= p.getAndAdvance() > 0x2ff;
    if (wide && ! font.getTypefacePtr()->getName().contains ("CJK"))
        return false;
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    font.getGlyphPositions (text, glyphs, offsets);
    int index = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++index)
    {
        const auto c = p.getAndAdvance();
        if (! juce::CharacterFunctions::isWhitespace (c) && index < glyphs.size() && glyphs[index] == 0)
            return false;
    }
    return true;
}

void useLanguage (const char* language)
{
    if (*language != 0)
        setenv ("LANGUAGE", language, 1);
    else
        unsetenv ("LANGUAGE");
    CMBXResource::releaseInstance();
    CMBXResource::getInstance();
    CPKFontManager::releaseInstance();
    CPKFontManager::getInstance();
}
} // namespace

using ItemInfoScreenshots = ItemInfoFixture;

TEST_F (ItemInfoScreenshots, PagesInEnglishAndJapanese)
{
    const juce::String oldLanguage (std::getenv ("LANGUAGE") != nullptr ? std::getenv ("LANGUAGE") : "");
    itemById (program2)->getXml()->setAttribute ("Place", "Online");
    auto sieve = engine->holdCurrentSieveProgram();
    ASSERT_NE (sieve, nullptr);
    // The program draws with its own look, which finds the faces by file.
    CPKLookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    for (const char* language : { "en", "ja" })
    {
        SCOPED_TRACE (language);
        useLanguage (language);
        const bool japanese = juce::String (language) == "ja";
        if (japanese)
        {
            ASSERT_NE (CMBXResource::instance()->getString ("Common_Action_Cancel"), "Cancel");
        }
        struct Shot
        {
            const char* name;
            std::function<juce::Component*()> make;
        };
        const Shot shots[] = {
            { "song", [&] { return new CPKGetInfoPane (nullptr, itemById (song), 0, 0); } },
            { "guitar", [&] { return new CPKGetInfoPane (nullptr, itemById (program1), 0, 0); } },
            { "sieve", [&] { return new CPKGetInfoPane (nullptr, sieve.get(), 1, 1); } },
            { "online", [&] { return new CPKGetInfoPane (nullptr, itemById (program2), 0, 0); } },
            { "multi", [&] { return new CPKGetInfoMultiPane ({ itemById (program1), itemById (song) }); } },
        };
        for (auto& shot : shots)
        {
            SCOPED_TRACE (shot.name);
            std::unique_ptr<juce::Component> page (shot.make());
            page->setVisible (true);
            const auto picture = page->createComponentSnapshot (page->getLocalBounds(), true, 1.0f);
            savePicture (picture, std::string (language) + "_" + shot.name + ".png");
            // Every text of the page reads at 4.5 : 1 or more on what lies under it.
            const auto audit = drawntext::auditTexts (*page);
            EXPECT_GT (audit.all.size(), 8u);
            EXPECT_TRUE (audit.below.empty()) << audit.report();
            std::vector<juce::Label*> labels;
            collectLabels (*page, labels);
            int captions = 0;
            for (auto* label : labels)
            {
                const auto text = label->getText();
                if (text.isEmpty() || label->getHeight() > 24)
                    continue;
                ++captions;
                const auto font = label->getFont();
                EXPECT_LE (font.getStringWidthFloat (text), (float) label->getWidth()) << label->getName() << ": " << text;
                EXPECT_TRUE (allGlyphsDrawn (font, text)) << label->getName() << ": " << text;
            }
            EXPECT_GE (captions, 12);
        }
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    useLanguage (oldLanguage.toRawUTF8());
}

// The picture at the top of a song's, a guitar program's and a Sieve program's page shows the kind of
// item as a symbol that fills its square (a note, an amplifier, a sieve), not a line of words.
TEST_F (ItemInfoScreenshots, ThePictureShowsTheKindOfItemAsASymbol)
{
    auto sieve = engine->holdCurrentSieveProgram();
    ASSERT_NE (sieve, nullptr);
    std::vector<juce::Image> pictures;
    const std::pair<const char*, CPKLibData*> items[] = { { "song", itemById (song) }, { "guitar", itemById (program1) }, { "sieve", sieve.get() } };
    for (const auto& [kind, item] : items)
    {
        SCOPED_TRACE (kind);
        CPKGetInfoPane page (nullptr, item, 0, kind == std::string ("sieve") ? 1 : 0);
        std::function<CPKImageComponent*(juce::Component&)> find = [&] (juce::Component& c) -> CPKImageComponent* {
            if (auto* image = dynamic_cast<CPKImageComponent*> (&c))
                return image;
            for (auto* child : c.getChildren())
                if (auto* found = find (*child))
                    return found;
            return nullptr;
        };
        auto* icon = find (page);
        ASSERT_NE (icon, nullptr);
        ASSERT_TRUE (icon->isVisible());
        const auto shot = page.createComponentSnapshot (page.getLocalBounds(), true, 1.0f);
        const auto picture = shot.getClippedImage (page.getLocalArea (icon, icon->getLocalBounds())).createCopy();
        savePicture (picture, std::string ("picture_") + kind + ".png");
        // the rows that hold the symbol's ink span most of the picture's height
        int top = -1, bottom = -1;
        for (int y = 4; y < picture.getHeight() - 4; ++y)
            if (drawntext::warmInk (picture, { 6, y, picture.getWidth() - 12, 1 }) > 2)
            {
                top = top < 0 ? y : top;
                bottom = y;
            }
        EXPECT_GT (bottom - top, picture.getHeight() * 2 / 5) << "the picture holds a line, not a symbol";
        pictures.push_back (picture);
    }
    for (size_t a = 0; a < pictures.size(); ++a)
        for (size_t b = a + 1; b < pictures.size(); ++b)
            EXPECT_GT (drawntext::differingPixels (pictures[a], pictures[b]), 150) << a << " and " << b;
}
