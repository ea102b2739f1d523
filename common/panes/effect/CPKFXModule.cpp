#include "common/panes/effect/CPKFXModule.h"

#include <cmath>

CPKFXModule::CPKFXModule (bool withShadow) : CPKTextButton ({}, {})
{
    setTriggeredOnMouseDown (true);
    setWantsKeyboardFocus (false);
    if (withShadow)
    {
        shadow.setShadowProperties (juce::DropShadow (juce::Colours::black, 5, { 4, 4 }));
        setComponentEffect (&shadow);
    }
}

CPKFXModule::~CPKFXModule() { setComponentEffect (nullptr); }

void CPKFXModule::setModuleImage (juce::Image* picture, const juce::String& name, bool resizeToPicture)
{
    if (picture == nullptr || ! picture->isValid())
        return;
    moduleImageName = name;
    // The picture is shared, not copied: the image manager keeps it unchanged until shutdown. Its
    // pressed and mouse-over overlays are made at the first paint that shows one, so the catalogs
    // built at start-up neither decode nor copy the pictures of modules nobody has pointed at.
    pictureCopy = std::make_unique<juce::Image> (picture->convertedToFormat (juce::Image::ARGB));
    lightOverlay.reset();
    darkOverlay.reset();
    drawnWidth = pictureCopy->getWidth();
    drawnHeight = pictureCopy->getHeight();
    if (resizeToPicture)
        sizeToDrawn();
}

void CPKFXModule::makeOverlays() const
{
    if (pictureCopy == nullptr || lightOverlay != nullptr)
        return;
    const juce::Image& source = *pictureCopy;
    auto light = std::make_unique<juce::Image> (source.createCopy());
    auto dark = std::make_unique<juce::Image> (source.createCopy());
    {
        const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData lightPixels (*light, juce::Image::BitmapData::readWrite);
        juce::Image::BitmapData darkPixels (*dark, juce::Image::BitmapData::readWrite);
        for (int y = 0; y < source.getHeight(); ++y)
            for (int x = 0; x < source.getWidth(); ++x)
                if (in.getPixelColour (x, y).getFloatAlpha() > 0.6f)
                {
                    darkPixels.setPixelColour (x, y, juce::Colour (darkOverlayColour));
                    lightPixels.setPixelColour (x, y, juce::Colour (lightOverlayColour));
                }
    }
    lightOverlay = std::move (light);
    darkOverlay = std::move (dark);
}

void CPKFXModule::setModuleSize (int width, int height)
{
    setSize (width + 2 * border, height + 2 * border);
    if (width >= drawnWidth && height >= drawnHeight)
    {
        scaledToFit = false;
        return;
    }
    scaledToFit = true;
    const float rx = width < drawnWidth ? (float) width / (float) drawnWidth : 1.0f;
    const float ry = height < drawnHeight ? (float) height / (float) drawnHeight : 1.0f;
    fitScale = std::min (rx, ry);
    fitOffsetX = ((float) getWidth() - (float) drawnWidth * fitScale) * 0.5f;
    fitOffsetY = ((float) getHeight() - (float) drawnHeight * fitScale) * 0.5f - 5.0f;
}

void CPKFXModule::setDragCursorImage (int index, juce::Image* picture)
{
    if (picture != nullptr && (index == 0 || index == 1))
        dragCursorImages[index] = picture;
}

void CPKFXModule::showDisconnected()
{
    if (! upright || pictureCopy == nullptr)
        return;
    upright = false;
    drawnWidth = (int) ((float) pictureCopy->getWidth() * 1.6f);
    drawnHeight = (int) ((float) pictureCopy->getHeight() * 1.2f);
    sizeToDrawn();
}

void CPKFXModule::showConnected()
{
    if (upright || pictureCopy == nullptr)
        return;
    upright = true;
    drawnWidth = pictureCopy->getWidth();
    drawnHeight = pictureCopy->getHeight();
    sizeToDrawn();
}

void CPKFXModule::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    if (bypassed)
        g.setOpacity (0.5f);
    else
        g.setOpacity (1.0f);
    if (pictureCopy != nullptr)
    {
        const juce::Image* overlay = nullptr;
        if (isButtonDown)
            overlay = getDarkOverlay();
        else if (isMouseOver)
            overlay = getLightOverlay();

        if (upright && ! scaledToFit)
        {
            const int p = drawAtOrigin ? 0 : border;
            g.drawImage (*pictureCopy, p, p, drawnWidth, drawnHeight, 0, 0, drawnWidth, drawnHeight);
            if (draggable && overlay != nullptr)
                g.drawImage (*overlay, p, p, drawnWidth, drawnHeight, 0, 0, drawnWidth, drawnHeight);
        }
        else if (upright)
        {
            const auto t = juce::AffineTransform::scale (fitScale).translated (fitOffsetX, fitOffsetY);
            g.drawImageTransformed (pictureCopy->getClippedImage ({ 0, 0, drawnWidth, drawnHeight }), t);
            if (draggable && overlay != nullptr)
                g.drawImageTransformed (overlay->getClippedImage ({ 0, 0, drawnWidth, drawnHeight }), t);
        }
        else
        {
            // Tilted: the picture turns 43.2 degrees anticlockwise about the button's centre, one
            // pixel right of and below it. The whole picture is drawn: a source rectangle starting at
            // the border would cut its top and left 20 pixels off, which nothing in the look calls for
            // (a disconnected module would lose its edge while the connected one shows it). The wash of
            // the mouse state goes over the picture, as in the upright look: drawn alone it would
            // replace the pedal by a blank shape.
            const juce::Image* wash = nullptr;
            if (isButtonDown)
                wash = getDarkOverlay();
            else if (isMouseOver && draggable)
                wash = getLightOverlay();
            const float w = (float) pictureCopy->getWidth(), h = (float) pictureCopy->getHeight();
            const auto t = juce::AffineTransform::translation (-w / 2.0f, -h / 2.0f)
                               .rotated (5.5292034f)
                               .translated ((float) getWidth() * 0.5f + 1.0f, (float) getHeight() * 0.5f + 1.0f);
            g.drawImageTransformed (*pictureCopy, t);
            if (wash != nullptr)
                g.drawImageTransformed (*wash, t);
        }
    }
    paintOverlay (g);
}

void CPKFXModule::setCursorFromSlot (int slot)
{
    if (auto* picture = dragCursorImages[slot])
        setMouseCursor (juce::MouseCursor (*picture, 0, 0));
}

void CPKFXModule::mouseDown (const juce::MouseEvent& e)
{
    CPKTextButton::mouseDown (e);
    if (draggable)
        setCursorFromSlot (1);
}

void CPKFXModule::mouseDrag (const juce::MouseEvent& e)
{
    if (dragStarted || ! draggable)
        return;
    dragStarted = true;
    dragStartPoint = e.getMouseDownPosition().toFloat();
    setCursorFromSlot (1);
    startDragging (getName(), this, juce::ScaledImage(), true);
}

void CPKFXModule::mouseUp (const juce::MouseEvent& e)
{
    CPKTextButton::mouseUp (e);
    if (draggable)
        setCursorFromSlot (0);
}

void CPKFXModule::mouseExit (const juce::MouseEvent& e)
{
    CPKTextButton::mouseExit (e);
    if (draggable)
    {
        dragStarted = false;
        setCursorFromSlot (0);
    }
}
