#pragma once

#include "common/widgets/CPKTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The picture button of one effect module in the routing view and the catalogs: the model's picture
// at its size or fitted to a box, lightened under the mouse and darkened while pressed (overlays
// made once per picture), half opaque while bypassed, tilted while disconnected, and a drag source
// with its own cursors.
class CPKFXModule : public juce::DragAndDropContainer, public CPKTextButton
{
public:
    static constexpr int border = 20;
    static constexpr juce::uint32 lightOverlayColour = 0x2CFFFFFF;
    static constexpr juce::uint32 darkOverlayColour = 0x35000000;

    explicit CPKFXModule (bool withShadow);
    ~CPKFXModule() override;

    virtual void setNoteImage (juce::Image*) {}
    virtual void setBypassed (bool isBypassed) { bypassed = isBypassed; }
    virtual void paintOverlay (juce::Graphics&) {}
    virtual void updateDisplay() {}

    // A null picture is ignored (the name too).
    void setModuleImage (juce::Image* picture, const juce::String& name, bool resizeToPicture);
    // Never enlarges the picture: a box smaller than it scales it down, centred 5 pixels above the middle.
    void setModuleSize (int width, int height);
    void setDragCursorImage (int index, juce::Image* picture);
    void setDraggable (bool canDrag) noexcept { draggable = canDrag; }
    void setScaledToFit (bool fit) noexcept
    {
        scaledToFit = fit;
        drawAtOrigin = ! fit;
    }
    void showDisconnected();
    void showConnected();

    juce::Point<float> getDragStartPoint() const noexcept { return dragStartPoint; }
    const juce::String& getModuleImageName() const noexcept { return moduleImageName; }
    bool isBypassed() const noexcept { return bypassed; }
    bool isUpright() const noexcept { return upright; }
    bool isDraggable() const noexcept { return draggable; }
    bool isScaledToFit() const noexcept { return scaledToFit; }
    bool hasDragStarted() const noexcept { return dragStarted; }
    float getFitScale() const noexcept { return fitScale; }
    juce::Point<float> getFitOffset() const noexcept { return { fitOffsetX, fitOffsetY }; }
    int getDrawnWidth() const noexcept { return drawnWidth; }
    int getDrawnHeight() const noexcept { return drawnHeight; }
    const juce::Image* getPictureCopy() const noexcept { return pictureCopy.get(); }
    // The picture where its opaque pixels are lightened (mouse over) or darkened (pressed), made at
    // the first call; null without a picture.
    const juce::Image* getLightOverlay() const
    {
        makeOverlays();
        return lightOverlay.get();
    }
    const juce::Image* getDarkOverlay() const
    {
        makeOverlays();
        return darkOverlay.get();
    }

    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void resized() override { updateDisplay(); }

private:
    void setCursorFromSlot (int slot);
    void sizeToDrawn() { setSize (drawnWidth + 2 * border, drawnHeight + 2 * border); }

    void makeOverlays() const;

    std::unique_ptr<juce::Image> pictureCopy;
    mutable std::unique_ptr<juce::Image> lightOverlay, darkOverlay;
    juce::Image* dragCursorImages[2] = { nullptr, nullptr };
    juce::String moduleImageName;
    int drawnWidth = 0, drawnHeight = 0;
    bool drawAtOrigin = false;
    juce::DropShadowEffect shadow;
    bool draggable = true;
    bool dragStarted = false;
    juce::Point<float> dragStartPoint;
    bool bypassed = false;
    bool upright = true;
    bool scaledToFit = false;
    float fitScale = 0.0f, fitOffsetX = 0.0f, fitOffsetY = 0.0f;
};
