#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The item icon of the information pages: one picture stretched over the component's bounds.
class CPKImageComponent : public juce::Component
{
public:
    CPKImageComponent() = default;

    // Shows the picture and owns it; null shows nothing. The picture shown before is freed.
    void setImage (juce::Image* picture)
    {
        image.reset (picture);
        repaint();
    }
    const juce::Image* getImage() const noexcept { return image.get(); }

    void paint (juce::Graphics& g) override
    {
        if (image != nullptr)
            g.drawImage (*image, 0, 0, getWidth(), getHeight(), 0, 0, image->getWidth(), image->getHeight(), false);
    }

private:
    std::unique_ptr<juce::Image> image;
};
