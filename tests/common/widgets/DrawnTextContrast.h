#pragma once

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

// Reading texts off rendered panes: where a text's ink lies and how far its colour stands out from
// what is drawn under it, as the contrast ratio of the web's accessibility guidelines
// ((L1 + 0.05) / (L2 + 0.05) of the relative luminances).
namespace drawntext
{
inline double channel (juce::uint8 c)
{
    const double v = c / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4);
}

inline double luminance (juce::Colour c)
{
    return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
}

inline double contrast (juce::Colour a, juce::Colour b)
{
    const double la = luminance (a), lb = luminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

// The picture of a component as drawn, opaque.
inline juce::Image render (juce::Component& c)
{
    juce::Image image (juce::Image::RGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    c.paintEntireComponent (g, true);
    return image;
}

// The picture of a component drawn `scale` times as large on black, as on a dense screen: small
// letters come out whole enough for the OCR program to read.
inline juce::Image renderEnlarged (juce::Component& c, int scale)
{
    juce::Image image (juce::Image::RGB, juce::jmax (1, c.getWidth() * scale), juce::jmax (1, c.getHeight() * scale), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    g.addTransform (juce::AffineTransform::scale ((float) scale));
    c.paintEntireComponent (g, true);
    return image;
}

inline bool differs (juce::Colour a, juce::Colour b, int threshold = 40)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue())
           > threshold;
}

struct Reading
{
    int inked = 0;          // pixels the text changed
    double worst = 0.0;     // the contrast of the text colour on the lightest (or darkest) ground under its ink
    juce::Rectangle<int> ink; // where the ink lies
};

// Compares a picture with the text and one without (the same pane with the text left out) inside
// `area`: the changed pixels are the text's ink, the picture without it gives the ground under each.
// `text` is the colour the pane draws the text in (its alpha laid over the ground).
inline Reading read (const juce::Image& with, const juce::Image& without, juce::Rectangle<int> area, juce::Colour text)
{
    Reading r;
    area = area.getIntersection (with.getBounds()).getIntersection (without.getBounds());
    std::vector<double> ratios;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto ground = without.getPixelAt (x, y);
            if (! differs (with.getPixelAt (x, y), ground))
                continue;
            ++r.inked;
            r.ink = r.ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : r.ink.getUnion ({ x, y, 1, 1 });
            ratios.push_back (contrast (ground.overlaidWith (text), ground));
        }
    if (! ratios.empty())
    {
        // The lowest ratio under the ink; the two per cent at the far end are edges of frames and
        // pictures that a glyph's anti-aliased rim happens to touch.
        std::sort (ratios.begin(), ratios.end());
        r.worst = ratios[ratios.size() / 50];
    }
    return r;
}

// The width of what stands out of `ground` in each row of `area`: a picture's silhouette. A
// triangle's widens steadily from its point; a box's or a word's does not.
inline std::vector<int> silhouetteWidths (const juce::Image& image, juce::Rectangle<int> area, juce::Colour ground)
{
    std::vector<int> widths;
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        int left = -1, right = -1;
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (differs (image.getPixelAt (x, y), ground, 90))
            {
                left = left < 0 ? x : left;
                right = x;
            }
        if (left >= 0)
            widths.push_back (right - left + 1);
    }
    return widths;
}

// A silhouette with its point at the top (up) or the bottom: its first rows much narrower than its last.
inline bool pointsUp (const std::vector<int>& widths, bool up)
{
    if (widths.size() < 4)
        return false;
    const size_t q = juce::jmax<size_t> (1, widths.size() / 4);
    auto mean = [&] (size_t from, size_t to) {
        double sum = 0.0;
        for (size_t i = from; i < to; ++i)
            sum += widths[i];
        return sum / (double) (to - from);
    };
    const double top = mean (0, q), bottom = mean (widths.size() - q, widths.size());
    return up ? top * 2.0 < bottom : bottom * 2.0 < top;
}

// How many pixels two pictures of one size differ in, by more than `threshold` (the sum over the channels).
inline int differingPixels (const juce::Image& a, const juce::Image& b, int threshold = 90)
{
    int n = 0;
    for (int y = 0; y < juce::jmin (a.getHeight(), b.getHeight()); ++y)
        for (int x = 0; x < juce::jmin (a.getWidth(), b.getWidth()); ++x)
            n += differs (a.getPixelAt (x, y), b.getPixelAt (x, y), threshold) ? 1 : 0;
    return n;
}

// Pixels of `area` in the skin's warm printing colours (amber, yellow, red) on its grey plates:
// captions and signs printed on a background.
inline int warmInk (const juce::Image& image, juce::Rectangle<int> area)
{
    int n = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            n += c.getRed() > 120 && c.getRed() - c.getBlue() > 70 ? 1 : 0;
        }
    return n;
}

// How much the pixels of `area` vary: the standard deviation of their luminance (0..1). A plain
// face or an empty box gives almost none; a drawing on it gives some.
inline double luminanceSpread (const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection (image.getBounds());
    double sum = 0.0, squares = 0.0;
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const double l = luminance (image.getPixelAt (x, y));
            sum += l;
            squares += l * l;
            ++n;
        }
    if (n == 0)
        return 0.0;
    const double mean = sum / n;
    return std::sqrt (std::max (0.0, squares / n - mean * mean));
}

// The words in `area` of `image` as the OCR program (tesseract) reads them, one line of text: the
// area enlarged `enlarge` times (PIL's bicubic), inverted to dark on light and cut to black and white.
inline std::string readWords (const juce::Image& image, juce::Rectangle<int> area, const std::string& stem, int enlarge = 8)
{
    const auto folder = plektra::test::freshDir ("ocr-" + stem);
    const auto file = folder / "words.png";
    {
        juce::FileOutputStream out (juce::File (juce::String (file.string())));
        juce::PNGImageFormat().writeImageToStream (image.getClippedImage (area), out);
    }
    static const char* const script =
        "import subprocess, sys\n"
        "from PIL import Image, ImageOps\n"
        "path, k = sys.argv[1], int(sys.argv[2])\n"
        "im = Image.open(path).convert('L')\n"
        "im = ImageOps.invert(im).resize((im.width * k, im.height * k), Image.BICUBIC)\n"
        "im = ImageOps.expand(im.point(lambda v: 255 if v > 150 else 0), 30, fill=255)\n"
        "im.save(path + '.big.png')\n"
        "out = subprocess.run(['tesseract', path + '.big.png', '-', '--psm', '7'], capture_output=True, text=True, check=True)\n"
        "print(out.stdout.strip())\n";
    std::string text;
    EXPECT_EQ (plektra::test::runProgram ({ "/usr/bin/python3", "-c", script, file.string(), std::to_string (enlarge) }, &text), 0)
        << "tesseract (Debian's tesseract-ocr) and PIL are needed";
    while (! text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

inline void saveArtefact (const juce::Image& image, const char* area, const juce::String& name)
{
    const auto folder = plektra::test::binaryDir() / "artefacts" / area;
    std::filesystem::create_directories (folder);
    const juce::File file (juce::String ((folder / name.toStdString()).string()));
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace drawntext
