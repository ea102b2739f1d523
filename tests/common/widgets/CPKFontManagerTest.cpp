/*
 * Checks which face, height and weight a font manager gives for a language code and a kind number,
 * and that the text drawn with them leaves ink. The plain value checks build several managers side
 * by side in the test process, since the language belongs to the manager and not to the program.
 * The checks on which faces are read, or listed by the system, run in child processes instead,
 * because a face read earlier in the same process would spoil the answer. Those children report
 * through their exit code, 0 for a pass, and print their counts to stderr.
 */
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKLookAndFeel.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>

// The code must match exactly: "JA" and "fr_FR" fall to index 0 just as the empty string and the
// unlisted "es" do, so neither case nor a country suffix is forgiven. German has two codes, "de"
// and "ge", that both give 3.
TEST (CPKFontManager, LanguageIndexFromTheTableCode)
{
    struct Row
    {
        const char* code;
        int index;
    };
    for (auto r : { Row { "ja", 1 }, Row { "fr", 2 }, Row { "de", 3 }, Row { "ge", 3 }, Row { "en", 0 }, Row { "es", 0 }, Row { "", 0 },
                    Row { "JA", 0 }, Row { "fr_FR", 0 } })
    {
        SCOPED_TRACE (r.code);
        EXPECT_EQ (CPKFontManager::languageIndexFor (r.code), r.index);
    }
}

TEST (CPKFontManager, KindsThatDependOnTheLanguage)
{
    juce::ScopedJuceInitialiser_GUI gui;
    // The same kind number is asked of these three in turn. Kind 46, for example, is 19 high in
    // English and 18 in German, and kind 28 is bold in English but not in Japanese.
    const CPKFontManager en ("en"), ja ("ja"), ge ("ge");
    EXPECT_FLOAT_EQ (en.getFont (46).getHeight(), 19.0f);
    EXPECT_FLOAT_EQ (ge.getFont (46).getHeight(), 18.0f);
    EXPECT_FLOAT_EQ (ja.getFont (19).getHeight(), 13.5f);
    EXPECT_FLOAT_EQ (ge.getFont (19).getHeight(), 14.5f);
    EXPECT_TRUE (ja.getFont (31).isBold());
    EXPECT_FLOAT_EQ (en.getFont (31).getHeight(), 13.0f);
    EXPECT_FALSE (ja.getFont (28).isBold());
    EXPECT_TRUE (en.getFont (28).isBold());
    EXPECT_TRUE (ja.getFont (43).isBold());
    EXPECT_FLOAT_EQ (ja.getFont (47).getHeight(), 13.5f);
    // The kinds run from 0 to 47, so these are the first number past the end and the first below
    // the start. Both must give a plain font 14 high.
    for (int kind : { 48, -1 })
    {
        EXPECT_FLOAT_EQ (en.getFont (kind).getHeight(), 14.0f);
        EXPECT_FALSE (en.getFont (kind).isBold());
    }
    EXPECT_EQ (en.getFont (3).getTypefaceName(), "Liberation Sans");
    EXPECT_EQ (ja.getFont (3).getTypefaceName(), "Noto Sans CJK JP");
}

TEST (CPKFontManager, EveryKindInEveryLanguageDrawsItsSampleText)
{
    juce::ScopedJuceInitialiser_GUI gui;
    struct Language
    {
        const char* code;
        const char* sample;
    };
    for (auto lang : { Language { "en", "Gain 12" }, Language { "ge", "Verstärker" }, Language { "fr", "Réglé à" },
                       Language { "ja", "音量を調整" }, Language { "es", "Canción ñ" } })
    {
        const CPKFontManager fonts (lang.code);
        for (int kind = 0; kind < 48; ++kind)
        {
            SCOPED_TRACE (juce::String (lang.code) + " kind " + juce::String (kind));
            // The image starts fully transparent, so a pixel with any alpha at all was put there
            // by the text.
            juce::Image image (juce::Image::ARGB, 200, 40, true);
            {
                juce::Graphics g (image);
                g.setColour (juce::Colours::black);
                g.setFont (fonts.getFont (kind));
                // The samples hold bytes beyond ASCII, which juce::String takes correctly from a
                // plain char pointer only through fromUTF8.
                g.drawText (juce::String::fromUTF8 (lang.sample), 0, 0, 200, 40, juce::Justification::centred, false);
            }
            int inked = 0;
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 200; ++x)
                    inked += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
            EXPECT_GT (inked, 20);
        }
    }
}

// Run in a process of its own (a death-test child), so that no other test has read a face before.
TEST (CPKFontManager, AnEnglishInterfaceNeverReadsTheJapaneseFace)
{
    // The threadsafe style starts the test binary afresh for the child instead of only forking, so
    // faces already read by the parent are not inherited.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // The order inside the child matters: whether the Japanese face is loaded is noted before the
    // Japanese manager exists, because that manager then loads it in the same process. The exit
    // code is 0 only if English left more than 48 * 20 = 960 pixels over its kinds, had not read
    // the face, and Japanese then read it and drew more than 20.
    EXPECT_EXIT (
        {
            juce::ScopedJuceInitialiser_GUI gui;
            CPKLookAndFeel look;
            juce::LookAndFeel::setDefaultLookAndFeel (&look);
            const CPKFontManager en ("en");
            int inked = 0;
            for (int kind = 0; kind < 48; ++kind)
            {
                juce::Image image (juce::Image::ARGB, 200, 40, true);
                juce::Graphics g (image);
                g.setColour (juce::Colours::black);
                g.setFont (en.getFont (kind));
                g.drawText ("Gain 12", 0, 0, 200, 40, juce::Justification::centred, false);
                // A font made without a face name gets its typeface through the default look and
                // feel, which is why that was set first. This covers text drawn outside the font
                // manager too.
                g.setFont (juce::Font (13.0f));
                g.drawText ("Tempo", 0, 0, 200, 40, juce::Justification::left, false);
                for (int y = 0; y < 40; ++y)
                    for (int x = 0; x < 200; ++x)
                        inked += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
            }
            const bool englishReadJapanese = CPKFontManager::isJapaneseFaceLoaded();
            // A Japanese interface reads it at its first text, and draws its glyphs.
            const CPKFontManager ja ("ja");
            juce::Image image (juce::Image::ARGB, 200, 40, true);
            {
                juce::Graphics g (image);
                g.setColour (juce::Colours::black);
                g.setFont (ja.getFont (3));
                g.drawText (juce::String::fromUTF8 ("音量を調整"), 0, 0, 200, 40, juce::Justification::centred, false);
            }
            int japaneseInked = 0;
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 200; ++x)
                    japaneseInked += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
            std::fprintf (stderr, "English ink %d, Japanese read by English %d, Japanese ink %d\n", inked, (int) englishReadJapanese,
                          japaneseInked);
            std::exit (inked > 48 * 20 && ! englishReadJapanese && CPKFontManager::isJapaneseFaceLoaded() && japaneseInked > 20 ? 0 : 1);
        },
        ::testing::ExitedWithCode (0), "");
}

// JUCE lists the system's faces at its first typeface; the program limits that list to the Latin
// faces' folder before any font is made (its faces come from their files). Each case runs in a
// process of its own, which has made no typeface yet.
TEST (CPKFontManager, TheSystemFaceListHoldsOnlyTheLatinFacesFolder)
{
    // Both children below need a process without typefaces. The first clears JUCE_FONT_PATH, so a
    // value inherited from the environment cannot decide the result, and limits the scan before it
    // asks for the names, as JUCE builds its list only once. The second sets the variable and
    // expects it unchanged. They leave through _Exit, which runs no exit handlers or static
    // destructors.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (
        {
            ::unsetenv ("JUCE_FONT_PATH");
            CPKFontManager::limitSystemFontScan();
            const auto names = juce::Font::findAllTypefaceNames();
            const bool latinOnly = names.contains ("Liberation Sans") && names.contains ("Liberation Mono")
                                   && names.contains ("Liberation Serif") && ! names.contains ("DejaVu Sans")
                                   && ! names.contains ("Noto Sans CJK JP") && ! names.contains ("Nimbus Roman");
            // The default face still draws.
            juce::Image image (juce::Image::RGB, 80, 30, true);
            juce::Graphics g (image);
            g.setColour (juce::Colours::white);
            g.setFont (CPKFontManager ("en").getFont (0));
            g.drawText ("Plektra", image.getBounds(), juce::Justification::centred);
            int lit = 0;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    lit += image.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;
            std::fprintf (stderr, "faces %d lit %d\n", names.size(), lit);
            std::_Exit (latinOnly && lit > 20 ? 0 : 1);
        },
        testing::ExitedWithCode (0), "");
    // A path the user set is kept.
    EXPECT_EXIT (
        {
            ::setenv ("JUCE_FONT_PATH", "/usr/share/fonts/truetype/dejavu", 1);
            CPKFontManager::limitSystemFontScan();
            std::_Exit (juce::String (std::getenv ("JUCE_FONT_PATH")) == "/usr/share/fonts/truetype/dejavu" ? 0 : 1);
        },
        testing::ExitedWithCode (0), "");
}
