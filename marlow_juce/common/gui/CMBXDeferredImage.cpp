#include "marlow_juce/common/gui/CMBXDeferredImage.h"

#include <png.h>

#include <mutex>

namespace
{
class DeferredPngPixels final : public juce::ImagePixelData
{
public:
    DeferredPngPixels (std::span<const unsigned char> source, bool permanent, int w, int h,
                       std::shared_ptr<std::atomic<int>> counter)
        : ImagePixelData (juce::Image::ARGB, w, h), decodedCount (std::move (counter))
    {
        if (permanent)
            bytes = source;
        else
        {
            copy.append (source.data(), source.size());
            bytes = { static_cast<const unsigned char*> (copy.getData()), copy.getSize() };
        }
    }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        pixels();
        sendDataChangeMessage();
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (*this));
    }

    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode mode) override
    {
        pixels().getPixelData()->initialiseBitmapData (bitmap, x, y, juce::Image::BitmapData::readOnly);
        if (mode != juce::Image::BitmapData::readOnly)
            sendDataChangeMessage();
    }

    Ptr clone() override { return pixels().createCopy().getPixelData(); }

    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::NativeImageType>(); }

    bool decoded() const noexcept { return done.load (std::memory_order_acquire); }

private:
    const juce::Image& pixels()
    {
        std::call_once (once, [this] {
            auto image = CMBXDeferredImage::decodePng (bytes.data(), bytes.size());
            if (! image.isValid() || image.getWidth() != width || image.getHeight() != height)
                image = juce::Image (juce::Image::ARGB, width, height, true);
            decodedPixels = image;
            bytes = {};
            copy.reset();
            if (decodedCount != nullptr)
                ++*decodedCount;
            done.store (true, std::memory_order_release);
        });
        return decodedPixels;
    }

    std::span<const unsigned char> bytes;
    juce::MemoryBlock copy;
    std::shared_ptr<std::atomic<int>> decodedCount;
    std::once_flag once;
    std::atomic<bool> done { false };
    juce::Image decodedPixels;
};
} // namespace

namespace CMBXDeferredImage
{
bool isPng (const void* data, size_t size) noexcept
{
    return data != nullptr && size >= 8 && png_sig_cmp (static_cast<png_const_bytep> (data), 0, 8) == 0;
}

juce::Image decodePng (const void* data, size_t size)
{
    if (! isPng (data, size))
        return {};
    png_image header {};
    header.version = PNG_IMAGE_VERSION;
    if (! png_image_begin_read_from_memory (&header, data, size))
        return {};
    // JUCE's ARGB pixels lie in memory as B, G, R, A on little-endian machines, premultiplied.
    header.format = PNG_FORMAT_BGRA;
    juce::Image image (juce::Image::ARGB, (int) header.width, (int) header.height, false);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    if (! png_image_finish_read (&header, nullptr, pixels.data, pixels.lineStride, nullptr))
    {
        png_image_free (&header);
        return {};
    }
    for (int y = 0; y < pixels.height; ++y)
    {
        auto* p = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (y));
        for (int x = 0; x < pixels.width; ++x)
            p[x].premultiply();
    }
    return image;
}

juce::Image fromPng (std::span<const unsigned char> bytes, bool bytesOutliveThePicture,
                     std::shared_ptr<std::atomic<int>> decodedCount)
{
    if (! isPng (bytes.data(), bytes.size()))
        return {};
    png_image header {};
    header.version = PNG_IMAGE_VERSION;
    if (! png_image_begin_read_from_memory (&header, bytes.data(), bytes.size()))
        return {};
    const int w = (int) header.width, h = (int) header.height;
    png_image_free (&header);
    if (w <= 0 || h <= 0)
        return {};
    return juce::Image (juce::ImagePixelData::Ptr (new DeferredPngPixels (bytes, bytesOutliveThePicture, w, h, std::move (decodedCount))));
}

bool isDecoded (const juce::Image& image)
{
    auto* deferred = dynamic_cast<const DeferredPngPixels*> (image.getPixelData());
    return deferred == nullptr || deferred->decoded();
}
} // namespace CMBXDeferredImage
