/*
 * Checks how CMBXResource turns named bytes into pictures, which input it refuses, and whether it
 * decodes on loading or on first use. ImageResources plays the source of the bytes: its finder
 * hands the store views into a map, so the map has to stay while they are in use. A store made
 * from a finder alone reads through a growing buffer of its own. One that is also told that the
 * bytes stay leaves them in place and defers its PNG pictures.
 */
#include "marlow_juce/common/CMBXResource.h"
#include "marlow_juce/common/gui/CMBXDeferredImage.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
std::vector<unsigned char> encodedImage (juce::ImageFileFormat& format, int w, int h, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), colour);
    juce::MemoryOutputStream out;
    EXPECT_TRUE (format.writeImageToStream (image, out));
    const auto* p = static_cast<const unsigned char*> (out.getData());
    return { p, p + out.getDataSize() };
}

class ImageResources
{
public:
    // Keys have the form NAME|TYPE in upper case. The finder looks up in upper case, so an entry
    // with lower-case letters in its key would not be found.
    std::map<std::string, std::vector<unsigned char>> entries;

    CMBXResource::Finder finder()
    {
        // The lambda keeps a pointer to this object, which must therefore outlive it. A request
        // for "small" and "png" looks up SMALL|PNG.
        return [this] (const juce::String& name, const juce::String& type) -> std::span<const unsigned char> {
            auto it = entries.find ((name + "|" + type).toUpperCase().toStdString());
            if (it == entries.end())
                return {};
            // A view, not a copy. Adding other entries to the map leaves it valid; changing this
            // entry's vector may not.
            return { it->second.data(), it->second.size() };
        };
    }
};
} // namespace

TEST (CMBXResource, ImagesDecodeAndBadOnesGiveNull)
{
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    ImageResources res;
    res.entries["SMALL|PNG"] = encodedImage (png, 4, 3, juce::Colours::red);
    res.entries["LARGE|PNG"] = encodedImage (png, 300, 200, juce::Colours::blue);
    res.entries["PHOTO|PNG"] = encodedImage (jpeg, 16, 8, juce::Colours::white);
    // Half of the 8-byte PNG signature, too little to recognise a format by.
    res.entries["TINY|PNG"] = { 0x89, 'P', 'N', 'G' };
    res.entries["JUNK|PNG"] = std::vector<unsigned char> (100, 0x42);
    CMBXResource store (res.finder());

    const auto small = store.loadImage ("small", "png");
    ASSERT_TRUE (small.isValid());
    EXPECT_EQ (small.getWidth(), 4);
    EXPECT_EQ (small.getHeight(), 3);
    EXPECT_EQ (small.getPixelAt (1, 1), juce::Colours::red);

    const auto photo = store.getImage ("Photo", "PNG"); // the decoder goes by content, not by type
    ASSERT_TRUE (photo.isValid());
    EXPECT_EQ (photo.getWidth(), 16);

    EXPECT_FALSE (store.loadImage ("Missing", "png").isValid());
    EXPECT_FALSE (store.loadImage ("Tiny", "png").isValid());
    EXPECT_FALSE (store.loadImage ("Junk", "png").isValid());
}

TEST (CMBXResource, ImagesOutliveTheStoreAndShareItsGrowingBuffer)
{
    juce::PNGImageFormat png;
    ImageResources res;
    res.entries["SMALL|PNG"] = encodedImage (png, 4, 3, juce::Colours::red);
    res.entries["LARGE|PNG"] = encodedImage (png, 300, 200, juce::Colours::blue);
    const int largeSize = static_cast<int> (res.entries["LARGE|PNG"].size());

    juce::Image kept;
    {
        CMBXResource store (res.finder());
        ASSERT_TRUE (store.loadImage ("Large", "png").isValid());
        EXPECT_EQ (store.getBufferCapacity(), largeSize);
        kept = store.loadImage ("Small", "png");
        // The smaller file fits into the space made for the larger one, so the buffer neither
        // grows nor shrinks.
        EXPECT_EQ (store.getBufferCapacity(), largeSize);
    }
    // The store and its buffer are gone by now, so the picture must own its pixels.
    ASSERT_TRUE (kept.isValid());
    EXPECT_EQ (kept.getPixelAt (3, 2), juce::Colours::red);
}

TEST (CMBXResource, PicturesOfAStoreWhoseBytesStayDecodeWhenFirstUsed)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    ImageResources res;
    res.entries["LARGE|PNG"] = encodedImage (png, 300, 200, juce::Colours::blue.withAlpha (0.5f));
    res.entries["PHOTO|PNG"] = encodedImage (jpeg, 16, 8, juce::Colours::white);
    res.entries["JUNK|PNG"] = std::vector<unsigned char> (100, 0x42);
    // The flag promises that the bytes outlive the pictures. It holds here because res is declared
    // before the store and the pictures, and so is destroyed after them.
    CMBXResource store (res.finder(), true);
    EXPECT_TRUE (store.bytesOutliveTheStore());
    EXPECT_FALSE (CMBXResource (res.finder()).bytesOutliveTheStore());

    const auto large = store.loadImage ("Large", "png");
    ASSERT_TRUE (large.isValid());
    EXPECT_EQ (large.getWidth(), 300);
    EXPECT_FALSE (CMBXDeferredImage::isDecoded (large));
    EXPECT_EQ (store.getBufferCapacity(), 0); // the bytes are not copied
    const auto& bytes = res.entries["LARGE|PNG"];
    const auto reference = juce::ImageFileFormat::loadFrom (bytes.data(), bytes.size());
    // This read triggers the decoding; the half transparent colour makes the comparison cover
    // alpha too.
    EXPECT_EQ (large.getPixelAt (150, 100), reference.getPixelAt (150, 100));
    EXPECT_TRUE (CMBXDeferredImage::isDecoded (large));

    const auto photo = store.getImage ("Photo", "PNG");
    ASSERT_TRUE (photo.isValid());
    // No pixel has been read yet: the JPEG is decoded on loading, not deferred.
    EXPECT_TRUE (CMBXDeferredImage::isDecoded (photo));
    EXPECT_FALSE (store.loadImage ("Junk", "png").isValid());
    EXPECT_FALSE (store.loadImage ("Missing", "png").isValid());
}
