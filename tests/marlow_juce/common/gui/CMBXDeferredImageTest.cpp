/*
 * Checks that a picture made from PNG bytes stays undecoded until its pixels are first needed, is
 * decoded once, and then looks the same as one from JUCE's general loader. The tests encode their
 * own sample picture, apply one operation to a deferred picture and to an eager copy, and count
 * the pixels that differ. The flag given to fromPng says whether the bytes stay valid for the
 * picture's life; with false they are copied. Damaged input is covered too, both where the header
 * can be read and where it cannot.
 */
#include "marlow_juce/common/gui/CMBXDeferredImage.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// A picture with every kind of pixel the skin has: opaque, half and fully transparent, coloured.
juce::Image samplePicture (int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    // Alpha is 0 in every fifth column and (x * 37 + y * 13) % 256 elsewhere: 0 at (5, 3), 50 at
    // (1, 1). The pixel-read case relies on (1, 1) not being fully transparent.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 7), (juce::uint8) (y * 11), (juce::uint8) ((x + y) * 3),
                                                  (juce::uint8) (x % 5 == 0 ? 0 : (x * 37 + y * 13) % 256)));
    return image;
}

std::vector<unsigned char> png (const juce::Image& image)
{
    juce::PNGImageFormat format;
    juce::MemoryOutputStream out;
    EXPECT_TRUE (format.writeImageToStream (image, out));
    const auto* p = static_cast<const unsigned char*> (out.getData());
    // Copies the bytes out, since the stream's memory ends with this function.
    return { p, p + out.getDataSize() };
}

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    // Pictures of unequal size give -1, so a check against 0 fails for them as well.
    if (a.getBounds() != b.getBounds())
        return -1;
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return differing;
}

// What a use of a picture leaves to look at: the picture itself or what was made from it.
juce::Image drawnOnto (const juce::Image& picture, int w, int h)
{
    juce::Image canvas (juce::Image::ARGB, w, h, true);
    juce::Graphics g (canvas);
    g.fillAll (juce::Colour (0xff336699));
    // Drawn at its own size and then scaled into a rectangle, over an opaque ground, so that
    // blending and resampling both read the pixels.
    g.drawImageAt (picture, 3, 2);
    g.drawImage (picture, juce::Rectangle<float> (10.0f, 5.0f, 31.0f, 17.0f));
    return canvas;
}
} // namespace

TEST (CMBXDeferredImage, EachUseDecodesOnceAndSeesTheSamePixelsAsTheGeneralLoader)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const auto bytes = png (samplePicture (40, 24));
    const auto reference = juce::ImageFileFormat::loadFrom (bytes.data(), bytes.size());
    ASSERT_TRUE (reference.isValid());

    struct Use
    {
        const char* name;
        // Takes the picture by reference and returns what is to be compared. Some uses return the
        // picture itself, which shares its pixels with the argument.
        std::function<juce::Image (juce::Image&)> apply;
    };
    const Use uses[] = {
        { "a pixel read", [] (juce::Image& p) {
             EXPECT_NE (p.getPixelAt (1, 1).getARGB(), 0u);
             return p;
         } },
        { "drawn into another picture", [] (juce::Image& p) { return drawnOnto (p, 60, 40); } },
        { "copied", [] (juce::Image& p) { return p.createCopy(); } },
        { "clipped", [] (juce::Image& p) { return p.getClippedImage ({ 5, 3, 20, 11 }).createCopy(); } },
        { "rescaled", [] (juce::Image& p) { return p.rescaled (17, 9); } },
        { "converted to RGB", [] (juce::Image& p) { return p.convertedToFormat (juce::Image::RGB); } },
        { "drawn onto", [] (juce::Image& p) {
             // Half transparent red has to blend with the pixels beneath, so they must be decoded
             // before the first write.
             juce::Graphics g (p);
             g.setColour (juce::Colours::red.withAlpha (0.5f));
             g.fillRect (2, 2, 9, 7);
             return p;
         } },
    };
    for (const auto& use : uses)
    {
        SCOPED_TRACE (use.name);
        auto counter = std::make_shared<std::atomic<int>> (0);
        auto deferred = CMBXDeferredImage::fromPng ({ bytes.data(), bytes.size() }, true, counter);
        ASSERT_TRUE (deferred.isValid());
        EXPECT_EQ (deferred.getBounds(), reference.getBounds());
        EXPECT_TRUE (deferred.isARGB());
        // Asked after the bounds and the format, so this also shows that neither of them needed
        // the pixels.
        EXPECT_FALSE (CMBXDeferredImage::isDecoded (deferred));
        EXPECT_EQ (counter->load(), 0);

        // A copy for each use, because "drawn onto" writes into its picture and would spoil the
        // reference for later uses.
        auto eager = reference.createCopy();
        const auto got = use.apply (deferred);
        const auto expected = use.apply (eager);
        EXPECT_TRUE (CMBXDeferredImage::isDecoded (deferred));
        EXPECT_EQ (differingPixels (got, expected), 0);
        EXPECT_EQ (differingPixels (deferred, eager), 0);
        // The second use must find the pixels already there, which keeps the count at 1.
        use.apply (deferred);
        EXPECT_EQ (counter->load(), 1);
    }
}

TEST (CMBXDeferredImage, BytesThatGoAwayAreCopiedAndBadBytesGiveNullOrNothingDrawn)
{
    juce::ScopedJuceInitialiser_GUI gui;
    auto bytes = png (samplePicture (30, 20));
    const auto reference = juce::ImageFileFormat::loadFrom (bytes.data(), bytes.size());

    auto kept = CMBXDeferredImage::fromPng ({ bytes.data(), bytes.size() }, false);
    // Wipes the caller's buffer before the first pixel is read; a picture that still pointed into
    // it could not match the reference.
    std::fill (bytes.begin(), bytes.end(), (unsigned char) 0);
    bytes = png (samplePicture (30, 20));
    EXPECT_EQ (differingPixels (kept, reference), 0);

    // The header reads, the pixel data is cut off: a picture of the size that draws nothing.
    std::vector<unsigned char> cut (bytes.begin(), bytes.begin() + 60);
    // The flag promises that the bytes stay, and cut is declared first, so it outlives the
    // picture. Its 60 bytes cover the 8-byte signature and the 25-byte header chunk that holds the
    // width and height.
    auto damaged = CMBXDeferredImage::fromPng ({ cut.data(), cut.size() }, true);
    ASSERT_TRUE (damaged.isValid());
    EXPECT_EQ (damaged.getWidth(), 30);
    EXPECT_EQ (damaged.getPixelAt (10, 10).getAlpha(), 0);

    // Neither input has a readable header, so the picture is null at once instead of failing on
    // first use.
    const std::vector<unsigned char> junk (100, 0x42), signatureOnly (bytes.begin(), bytes.begin() + 8);
    for (const auto* bad : { &junk, &signatureOnly })
        EXPECT_FALSE (CMBXDeferredImage::fromPng ({ bad->data(), bad->size() }, true).isValid());
    EXPECT_FALSE (CMBXDeferredImage::fromPng ({}, true).isValid());
    EXPECT_FALSE (CMBXDeferredImage::decodePng (junk.data(), junk.size()).isValid());

    // A picture that was never deferred counts as decoded.
    EXPECT_TRUE (CMBXDeferredImage::isDecoded (reference));
}
