#include "CatalogPaneFixture.h"

#include "common/app/CPKPreferences.h"
#include "common/gui/CPKMainWindow.h"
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
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
    return path.string();
}

// The pixel as ImageMagick reads it from the file, as 0xAARRGGBB.
juce::uint32 magickPixel (const std::string& file, int x, int y)
{
    std::string out;
    const auto format = "%[hex:p{" + std::to_string (x) + "," + std::to_string (y) + "}]";
    if (plektra::test::runProgram ({ "convert", file, "-alpha", "on", "-format", format, "info:" }, &out) != 0 || out.size() < 8)
        return 0;
    const auto rgba = (juce::uint32) std::stoul (out.substr (0, 8), nullptr, 16);
    return (rgba >> 8) | (rgba << 24);
}

// `top` (translucent black) over an opaque `under`, per channel.
juce::uint32 darkened (juce::uint32 under, int alpha)
{
    auto channel = [&] (int shift) { return (juce::uint32) ((((under >> shift) & 0xFF) * (juce::uint32) (255 - alpha) + 127) / 255) << shift; };
    return 0xFF000000u | channel (16) | channel (8) | channel (0);
}

bool near (juce::uint32 a, juce::uint32 b)
{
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

            // The selected cell's 4 px outline.
            auto* selected = pane.getCell (pane.getSelectedRow(), pane.getSelectedColumn());
            ASSERT_NE (selected, nullptr);
            const auto cell = selected->getBounds();
            EXPECT_EQ (magickPixel (file, cell.getX() + 1, cell.getCentreY()), CPKCatalogCell::outlineColour);
            EXPECT_EQ (magickPixel (file, cell.getRight() - 2, cell.getY() + 3), CPKCatalogCell::outlineColour);

            auto* back = CPKImageManager::instance()->getImage (33, pane.getBackground()->imageName);
            ASSERT_NE (back, nullptr);
            const int backX = pane.getWidth() / 2 - back->getWidth() / 2;
            const int backY = 10 + std::abs (pane.getHeight() / 2 - back->getHeight() / 2);
            auto backdrop = [&] (int x, int y) { return back->getPixelAt (x - backX, y - backY).getARGB(); };

            // Empty positions are dimmed by half.
            for (int r = 0; r < pane.getRowCount(); ++r)
                for (int c = 0; c < pane.getColumnCount(); ++c)
                    if (pane.getCellEntry (r, c)->index == -1)
                    {
                        const auto at = pane.getCell (r, c)->getBounds().getCentre();
                        EXPECT_TRUE (near (magickPixel (file, at.x, at.y), darkened (backdrop (at.x, at.y), 0x7F))) << r << "," << c;
                    }

            // The two panels of the side column.
            const int X = pane.getGridRight(), Y = pane.getGridTop();
            for (const auto& at : { juce::Point<int> (X + 200, Y + 118), juce::Point<int> (X + 115, Y + 153) })
                EXPECT_TRUE (near (magickPixel (file, at.x, at.y), darkened (backdrop (at.x, at.y), 0x63)))
                    << at.toString() << " " << juce::String::toHexString ((int) magickPixel (file, at.x, at.y));
            click (*pane.getButtonOK());
        }
        main.reset();
    }
}
