#include "marlow_juce/common/CMBXResource.h"

#include <juce_graphics/juce_graphics.h>

juce::Image CMBXResource::loadImage (const juce::String& name, const juce::String& type)
{
    const int size = readIntoBuffer (name, type);
    // Nothing shorter than five bytes can be an image; the decoders are not asked.
    if (size < 5)
        return {};
    return juce::ImageFileFormat::loadFrom (buffer.get(), static_cast<size_t> (size));
}

juce::Image CMBXResource::getImage (const juce::String& name, const juce::String& type)
{
    return loadImage (name, type);
}
