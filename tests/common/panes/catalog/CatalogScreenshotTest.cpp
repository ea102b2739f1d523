/*
 * Draws the eight catalogs in a normal and a short window, saves the pictures as PNG files and
 * checks chosen pixels in them. ImageMagick's convert reads the pixels back, so the saved file
 * itself is tested. For each catalog the test lists places with expected colours: the outline's,
 * or the background picture's darkened by an alpha. magickPixels answers in the order of the
 * places, and near allows for small rounding differences.
 */
#include "CatalogPaneFixture.h"

#include "common/app/CPKPreferences.h"
#include "common/panes/shell/CPKMainWindow.h"
#include "common/widgets/CPKTextButton.h"
#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <filesystem>

namespace
{
std::filesystem::path artefacts()
{
    const auto folder = plektra::test::binaryDir() / "artefacts" / "panes" / "catalog";
    std::filesystem::create_directories (folder);
    return folder;
}

std::string save (const juce::Image& image, const std::string& name)
{
    const auto path = artefacts() / name;
    const juce::File file (juce::String (path.string()));
    // A FileOutputStream writes on at the end of an existing file, so a picture from an earlier
    // run has to go first.
    file.deleteFile();
    // The stream closes when save returns, so the file is complete before convert opens it.
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
    return path.string();
}

// The pixels as ImageMagick reads them from the file, as 0xAARRGGBB, in one run per file.
std::vector<juce::uint32> magickPixels (const std::string& file, const std::vector<juce::Point<int>>& points)
{
    // Each point adds one escape closed by a space, (3, 4) for example %[hex:p{3,4}], so the
    // answers come back as separate words in the same order.
    std::string format;
    for (const auto& p : points)
        format += "%[hex:p{" + std::to_string (p.x) + "," + std::to_string (p.y) + "}] ";
    std::string out;
    std::vector<juce::uint32> pixels;
    // After a failed run the empty result makes the caller's size check fail.
    if (plektra::test::runProgram ({ "convert", file, "-alpha", "on", "-format", format, "info:" }, &out) != 0)
        return pixels;
    for (const auto& word : juce::StringArray::fromTokens (juce::String (out), " ", {}))
        if (word.length() >= 8)
        {
            // The word is RRGGBBAA, so the alpha moves from the low end to the top: 112233FF
            // becomes FF112233.
            const auto rgba = (juce::uint32) std::stoul (word.substring (0, 8).toStdString(), nullptr, 16);
            pixels.push_back ((rgba >> 8) | (rgba << 24));
        }
    return pixels;
}

// `top` (translucent black) over an opaque `under`, per channel.
juce::uint32 darkened (juce::uint32 under, int alpha)
{
    // The 127 rounds the division by 255: a channel of 200 under alpha 0x7F gives (200 * 128 +
    // 127) / 255 = 100.
    auto channel = [&] (int shift) { return (juce::uint32) ((((under >> shift) & 0xFF) * (juce::uint32) (255 - alpha) + 127) / 255) << shift; };
    return 0xFF000000u | channel (16) | channel (8) | channel (0);
}

bool near (juce::uint32 a, juce::uint32 b)
{
    // The four bytes, alpha included, are compared one by one, as ints so that a negative
    // difference does not wrap. A difference of 3 passes, 4 does not.
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs ((int) ((a >> shift) & 0xFF) - (int) ((b >> shift) & 0xFF)) > 3)
            return false;
    return true;
}
} // namespace

TEST_F (CatalogPanes, ScreenshotsShowOutlineDimmingAndPanelsWhereTheLayoutPutsThem)
{
    ASSERT_TRUE (plektra::test::hasProgram ("convert"));
    const int caption = CPKMainWindow::getTitleBarHeight();
    for (const bool isShort : { false, true })
    {
        // The size is set before buildMainPane, because the panes pick their short or normal
        // layout as they are built.
        CPKPreferences::instance()->setStringValue ("Window", "Settings", "PosAndSize", isShort ? "40 60 978 600" : "40 60 978 760");
        buildMainPane();
        for (int kind = 0; kind < kinds; ++kind)
        {
            const auto name = "catalog_" + std::to_string (kind) + (isShort ? "_short.png" : "_normal.png");
            SCOPED_TRACE (name);
            auto& pane = show (kind);
            pane.setSize (970, (isShort ? CPKMainPane::smallHeight : CPKMainPane::normalHeight) + caption);
            if (kind == 4)
                press (pane, 1, 2); // a combination, so that one cell is selected
            const auto shot = pane.createComponentSnapshot (pane.getLocalBounds());
            const auto file = save (shot, name);

            auto* back = CPKImageManager::instance()->getImage (33, pane.getBackground()->imageName);
            ASSERT_NE (back, nullptr);
            // The picture's corner within the pane: centred across, and 10 px plus the distance
            // between the half heights down. backdrop subtracts it, since the places are in pane
            // coordinates.
            const int backX = pane.getWidth() / 2 - back->getWidth() / 2;
            const int backY = 10 + std::abs (pane.getHeight() / 2 - back->getHeight() / 2);
            auto backdrop = [&] (juce::Point<int> p) { return back->getPixelAt (p.x - backX, p.y - backY).getARGB(); };

            // What each place must show: the selected cell's 4 px outline, empty positions dimmed
            // by half, the two panels of the side column.
            std::vector<juce::Point<int>> places;
            std::vector<juce::uint32> expected;
            auto* selected = pane.getCell (pane.getSelectedRow(), pane.getSelectedColumn());
            ASSERT_NE (selected, nullptr);
            const auto cell = selected->getBounds();
            // Both points lie inside the outline, one on the left side halfway down, the other
            // near the top right corner.
            for (const auto& p : { juce::Point<int> (cell.getX() + 1, cell.getCentreY()), juce::Point<int> (cell.getRight() - 2, cell.getY() + 3) })
            {
                places.push_back (p);
                expected.push_back (CPKCatalogCell::outlineColour);
            }
            for (int r = 0; r < pane.getRowCount(); ++r)
                for (int c = 0; c < pane.getColumnCount(); ++c)
                    if (pane.getCellEntry (r, c)->index == -1)
                    {
                        places.push_back (pane.getCell (r, c)->getBounds().getCentre());
                        expected.push_back (darkened (backdrop (places.back()), 0x7F));
                    }
            const int X = pane.getGridRight(), Y = pane.getGridTop();
            for (const auto& p : { juce::Point<int> (X + 200, Y + 118), juce::Point<int> (X + 115, Y + 153) })
            {
                places.push_back (p);
                expected.push_back (darkened (backdrop (p), 0x63));
            }
            const auto found = magickPixels (file, places);
            // The colours are matched to the places by index, so a missing answer would shift the
            // ones after it.
            ASSERT_EQ (found.size(), places.size());
            for (size_t i = 0; i < places.size(); ++i)
                EXPECT_TRUE (near (found[i], expected[i])) << places[i].toString() << ": " << juce::String::toHexString ((int) found[i])
                                                           << " for " << juce::String::toHexString ((int) expected[i]);
            click (*pane.getButtonOK());
        }
        // buildMainPane makes its new pane before it drops the old one; the reset keeps the two
        // from existing together.
        main.reset();
    }
}
