#include "common/widgets/CPKLookAndFeelVariants.h"
#include "marlow_juce/common/CMBXResource.h"

#include <gtest/gtest.h>

// The catalog's scroll bar drawn on a clear picture, read back pixel by pixel against the figures
// worked out by hand for a 16 by 40 bar.
namespace
{
struct CatalogScrollBar : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    CMBXResource resources { CMBXResource::embeddedFinder (1033) };
    CPKLookAndFeelCatalog look { &resources };
    juce::ScrollBar bar { true };

    juce::Image draw (int thumbStart, int thumbSize)
    {
        juce::Image image (juce::Image::ARGB, 16, 40, true);
        juce::Graphics g (image);
        look.drawScrollbar (g, bar, 0, 0, 16, 40, true, thumbStart, thumbSize, false, false);
        return image;
    }
};

bool isGold (juce::Colour c) { return c.getAlpha() > 200 && c.getRed() > 150 && c.getGreen() > 110 && c.getBlue() < 90; }
bool isDark (juce::Colour c) { return c.getAlpha() > 200 && c.getRed() < 40 && c.getGreen() < 40 && c.getBlue() < 40; }
} // namespace

TEST_F (CatalogScrollBar, WithoutAThumbTheSlotOutlineAndTheThreeGripLinesShow)
{
    bar.setSize (16, 40);
    // thumbStart 20, thumbSize 0: the slot (1, 1, 14, 38) outlined; the thumb's bounds are (2, 21, 12, -3),
    // so the grip's middle line lies at 21 - 1.5 = 19.5 and its lines cover rows 16, 19 and 22 from x 3 to 11.
    const auto image = draw (20, 0);
    for (int y = 1; y < 39; ++y)
    {
        EXPECT_TRUE (isGold (image.getPixelAt (1, y))) << "left slot edge at y " << y;
        EXPECT_TRUE (isGold (image.getPixelAt (14, y))) << "right slot edge at y " << y;
    }
    for (int x = 1; x < 15; ++x)
    {
        EXPECT_TRUE (isGold (image.getPixelAt (x, 1))) << "top slot edge at x " << x;
        EXPECT_TRUE (isGold (image.getPixelAt (x, 38))) << "bottom slot edge at x " << x;
    }
    for (int y = 2; y < 38; ++y)
        for (int x = 2; x < 14; ++x)
        {
            const bool grip = (y == 16 || y == 19 || y == 22) && x >= 3 && x < 11;
            const auto c = image.getPixelAt (x, y);
            if (grip)
                EXPECT_TRUE (isDark (c)) << "grip line pixel " << x << "," << y << " reads " << c.toDisplayString (true);
            else
                EXPECT_LT (c.getAlpha(), 40) << "inside the slot, " << x << "," << y << " is drawn: " << c.toDisplayString (true);
        }
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "no background is filled";
}

TEST_F (CatalogScrollBar, AThumbIsGoldWithTheGripAcrossItsMiddle)
{
    bar.setSize (16, 40);
    // thumbStart 5, thumbSize 20: the thumb (2, 6, 12, 17), its middle at 14.5: grip rows 11, 14 and 17.
    const auto image = draw (5, 20);
    EXPECT_TRUE (isGold (image.getPixelAt (12, 8)));
    EXPECT_TRUE (isGold (image.getPixelAt (12, 20)));
    for (int y : { 11, 14, 17 })
        EXPECT_TRUE (isDark (image.getPixelAt (6, y))) << "grip row " << y;
    EXPECT_TRUE (isGold (image.getPixelAt (6, 12)));
    EXPECT_LT (image.getPixelAt (8, 30).getAlpha(), 40) << "below the thumb the slot is empty";
}
