// Pictures of the song, guitar-program, Sieve-program, online read-only and multi-item pages in
// English and Japanese (build/<preset>/artefacts/panes/iteminfo), with every caption fitting its
// label and every Japanese character drawn from a face that has it.
#include "ItemInfoFixture.h"

#include "common/library/CPKSieveData.h"
#include "common/panes/iteminfo/CPKGetInfoMultiPane.h"
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKLookAndFeel.h"
#include "tests/support/TestSupport.h"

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
            ASSERT_NE (CMBXResource::instance()->getString ("Common_Action_Cancel"), "Cancel");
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
