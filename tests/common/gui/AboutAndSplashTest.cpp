/*
 * Draws the about box and the splash screen into images and checks that their text and logo can be
 * seen. Each test makes one picture with the text and one of the same size without it, then hands
 * both to a shared check with the box and colour expected of each line. The logo is counted on the
 * picture without text, so lettering cannot add to its pixels.
 */
#include "common/gui/CPKAboutPane.h"
#include "common/gui/CPKSplashScreen.h"
#include "common/library/CPKVersion.h"
#include "marlow_juce/common/CMBXResource.h"
#include "tests/common/gui/ProgramLookFixture.h"
#include "tests/common/widgets/DrawnTextContrast.h"

#include <gtest/gtest.h>

namespace
{
struct AboutAndSplash : ProgramLookFixture
{
    struct Line
    {
        const char* what;
        juce::Rectangle<int> box;
        juce::Colour colour;
    };

    // Each line is drawn whole inside the picture, and reads on it.
    static void expectReadable (const juce::Image& with, const juce::Image& without, const std::vector<Line>& lines)
    {
        for (const auto& line : lines)
        {
            SCOPED_TRACE (line.what);
            const auto r = drawntext::read (with, without, line.box, line.colour);
            EXPECT_GT (r.inked, 40);
            // Not cut at the picture's edges: the ink ends short of them.
            EXPECT_LE (r.ink.getRight(), with.getWidth() - 4) << r.ink.toString().toStdString();
            EXPECT_LE (r.ink.getBottom(), with.getHeight() - 2) << r.ink.toString().toStdString();
            EXPECT_GE (r.ink.getX(), 4) << r.ink.toString().toStdString();
            EXPECT_GE (r.worst, 4.5);
        }
    }

    // A logo stands out of the ground in the picture's upper part.
    static int logoPixels (const juce::Image& picture)
    {
        // The ground colour is one pixel from the middle column at row 300, below the scanned rows
        // 10 to 209, so the picture has to show plain ground there.
        const auto ground = picture.getPixelAt (picture.getWidth() / 2, 300);
        int n = 0;
        for (int y = 10; y < 210; ++y)
            for (int x = 10; x < picture.getWidth() - 10; ++x)
                n += drawntext::contrast (picture.getPixelAt (x, y), ground) > 3.0 ? 1 : 0;
        return n;
    }
};
} // namespace

TEST_F (AboutAndSplash, TheAboutBoxShowsVersionBuildAndCopyrightWholeOnItsPicture)
{
    CPKAboutPane about;
    const auto with = drawntext::render (about);
    drawntext::saveArtefact (with, "gui", "about_box.png");
    // The labels sit where the box places them; the picture must reach below the copyright.
    ASSERT_GE (about.getHeight(), 440);
    ASSERT_GE (about.getWidth(), 600);
    // Hidden only after the first drawing, so the second shows the bare picture and the two differ
    // by the labels alone.
    for (auto* c : about.getChildren())
        c->setVisible (false);
    const auto without = drawntext::render (about);
    const juce::Colour grey (0xFFC2C2C2);
    // Centres a box 420 wide: a pane 600 wide gives x = 90, ending at 510.
    const int x = about.getWidth() / 2 - 210;
    expectReadable (with, without,
                    { { "version", { x, 224, 420, 24 }, grey }, { "build", { x, 246, 420, 24 }, grey },
                      { "copyright", { 17, 415, 568, 24 }, grey } });
    EXPECT_GT (logoPixels (without), 3000);
}

TEST_F (AboutAndSplash, TheSplashShowsVersionBuildAndMessageWholeOnItsPicture)
{
    const auto picture = CMBXResource::instance()->getImage ("PaneBack_About", "png");
    ASSERT_TRUE (picture.isValid());
    CPKSplashScreen splash;
    splash.show ("Plektra", picture);
    splash.showMessage ("Initializing the audio engine...");
    const auto with = drawntext::render (splash);
    drawntext::saveArtefact (with, "gui", "splash.png");
    splash.setVisible (false);

    // The splash's background is rebuilt by hand here, at the splash's size so that pixels compare
    // one to one. It has to match what the splash paints behind its text.
    juce::Image without (juce::Image::RGB, with.getWidth(), with.getHeight(), true);
    {
        juce::Graphics g (without);
        g.fillAll (juce::Colour (0xff202226));
        g.drawImageAt (picture, 0, 0);
    }
    const int x = with.getWidth() / 2 - 210;
    // The message box hangs from the bottom edge: in a picture 440 high it covers rows 400 to 423.
    expectReadable (with, without,
                    { { "version", { x, 224, 420, 24 }, juce::Colours::white.withAlpha (0.75f) },
                      { "build", { x, 246, 420, 24 }, juce::Colours::white.withAlpha (0.75f) },
                      { "message", { 25, with.getHeight() - 40, 420, 24 }, juce::Colours::white.withAlpha (0.7f) } });
    EXPECT_GT (logoPixels (without), 3000);
}
