#pragma once

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <memory>
#include <span>

// Skin pictures whose pixels are decoded the first time they are read or drawn. The program asks
// for hundreds of pictures while it builds panes that are not shown yet; decoding them all up front
// costs a quarter of the start and most of the memory of an idle program.
namespace CMBXDeferredImage
{
// [any] Whether the bytes start with the PNG signature.
bool isPng (const void* data, size_t size) noexcept;

// [any] PNG straight into the picture's premultiplied pixels through libpng's simplified reader;
// the same pixels as the general image loader gives, at about half its cost. A null image when it
// does not decode.
juce::Image decodePng (const void* data, size_t size);

// [any] A picture of the PNG's size whose pixels are decoded at their first use (drawn, read,
// drawn onto, copied). Null when the bytes are no PNG or its header does not read. The bytes are
// used in place when `bytesOutliveThePicture` (the program's embedded resources), else copied.
// A body that fails to decode later leaves the picture transparent. `decodedCount`, when given,
// counts the pictures decoded.
juce::Image fromPng (std::span<const unsigned char> bytes, bool bytesOutliveThePicture,
                     std::shared_ptr<std::atomic<int>> decodedCount = {});

// [any] False for a deferred picture whose pixels have not been decoded yet; true otherwise.
bool isDecoded (const juce::Image& image);
} // namespace CMBXDeferredImage
