/*
 * Fetches the handle's picture through JUCE's image cache, keyed by a hash of its name, and paints
 * it in the middle of the button.
 */
#include "common/panes/player/CPKPlayerDisplayTimePosPoint.h"

#include "marlow_juce/common/CMBXResource.h"

CPKPlayerDisplayTimePosPoint::CPKPlayerDisplayTimePosPoint()
    : juce::Button ("PlayerDisplayTimePosPoint"),
      normalImage (cachedPicture()),
      overImage (cachedPicture()),
      downImage (cachedPicture())
{
    setSize (8, 8);
}

juce::Image CPKPlayerDisplayTimePosPoint::cachedPicture()
{
    const auto hash = (juce::int64) juce::String (pictureName).hashCode64();
    auto image = juce::ImageCache::getFromHashCode (hash);
    if (image.isValid())
        return image;
    if (auto* resources = CMBXResource::instance())
        image = resources->loadImage (pictureName, "png");
    // Only a valid image is cached, so after a failed load the next call tries again; a point left
    // without a picture paints nothing.
    if (image.isValid())
        juce::ImageCache::addImageToCache (image, hash);
    return image;
}

void CPKPlayerDisplayTimePosPoint::paintButton (juce::Graphics& g, bool mouseOver, bool pressed)
{
    const auto& picture = pressed ? downImage : (mouseOver ? overImage : normalImage);
    if (! picture.isValid())
        return;
    // drawImage takes its opacity from the current colour, hence the full alpha.
    g.setColour (juce::Colour (0xFF000000));
    g.drawImage (picture, getWidth() / 2 - 2, 0, 4, 8, 0, 0, picture.getWidth(), picture.getHeight());
}
