#include "marlow_juce/common/CMBXResource.h"

#include "marlow_juce/common/gui/CMBXDeferredImage.h"

#include <juce_graphics/juce_graphics.h>

juce::Image CMBXResource::loadImage (const juce::String& name, const juce::String& type)
{
    const auto bytes = findBytes (name, type);
    // Nothing shorter than five bytes can be an image; the decoders are not asked.
    if (bytes.size() < 5)
        return {};
    // The embedded pictures decode when first drawn: the panes load many that are not shown yet.
    if (bytesOutliveTheStore() && CMBXDeferredImage::isPng (bytes.data(), bytes.size()))
        return CMBXDeferredImage::fromPng (bytes, true);
    const int size = readIntoBuffer (name, type);
    return juce::ImageFileFormat::loadFrom (buffer.get(), static_cast<size_t> (size));
}

juce::Image CMBXResource::getImage (const juce::String& name, const juce::String& type)
{
    return loadImage (name, type);
}
