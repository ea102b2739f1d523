/*
 * Draws skin pictures as JUCE components whose size follows the picture, one class for a single
 * picture and one for a stacked pair. Both paint through raw pointers, which aim either at the
 * giver's picture or at a private copy held in a unique_ptr. Without a copy, the giver must keep
 * the picture alive for as long as the component can paint. A new picture keeps the top-left
 * corner, so one of another size grows or shrinks to the right and down.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// One skin picture at its natural size, with an opacity and an optional scale-and-move transform
// (needles, LEDs, segments that their panes fade or swap).
class CPKGeneralImageComponent : public juce::Component
{
public:
    explicit CPKGeneralImageComponent (juce::Image* picture = nullptr) : image (picture)
    {
        setName ("PKGeneralImageComponent");
        setSize (image != nullptr ? image->getWidth() : 1, image != nullptr ? image->getHeight() : 1);
    }

    // copy: keep a private copy, freed with the component; otherwise the giver keeps the picture.
    void setImage (juce::Image* picture, bool copy)
    {
        // A null leaves the present picture and size as they were; it does not clear the
        // component.
        if (picture == nullptr)
            return;
        owned.reset();
        if (copy)
        {
            owned = std::make_unique<juce::Image> (picture->createCopy());
            image = owned.get();
        }
        else
            image = picture;
        setSize (image->getWidth(), image->getHeight());
    }
    juce::Image* getImage() const noexcept { return image; }
    bool ownsImage() const noexcept { return owned != nullptr; }
    void setImageTransform (float sx, float sy, float ox, float oy)
    {
        scaleX = sx;
        scaleY = sy;
        offsetX = ox;
        offsetY = oy;
    }
    // The scale alone decides: with both factors at 1, paint draws at 0, 0 and does not use the
    // offsets.
    bool hasImageTransform() const noexcept { return scaleX != 1.0f || scaleY != 1.0f; }
    void setOpacity (float o)
    {
        // An unchanged value costs no repaint.
        if (o == opacity)
            return;
        opacity = o;
        repaint();
    }
    float getOpacity() const noexcept { return opacity; }

    void paint (juce::Graphics& g) override
    {
        g.setOpacity (opacity);
        if (image == nullptr)
            return;
        // The scale comes before the move, so the offsets are in component pixels: with scale 0.5
        // and offsets 3 and 4, the picture's point 10, 10 lands at 8, 9.
        if (! hasImageTransform())
            g.drawImageAt (*image, 0, 0);
        else
            g.drawImageTransformed (*image, juce::AffineTransform::scale (scaleX, scaleY).translated (offsetX, offsetY));
    }

private:
    juce::Image* image = nullptr;
    std::unique_ptr<juce::Image> owned;
    float opacity = 1.0f, scaleX = 1.0f, scaleY = 1.0f, offsetX = 0.0f, offsetY = 0.0f;
};

// An amp picture above a cabinet picture, each centred horizontally, as one component.
class CPKCombiImageComponent : public juce::Component
{
public:
    CPKCombiImageComponent (juce::Image* amp, juce::Image* cabinet) : ampImage (amp), cabinetImage (cabinet)
    {
        setName ("CombiImageComponent");
        layOut();
    }

    void setImages (juce::Image* amp, juce::Image* cabinet, bool copy)
    {
        // Both pictures or nothing: one null leaves the present pair and its layout in place.
        if (amp == nullptr || cabinet == nullptr)
            return;
        ownedAmp.reset();
        ownedCabinet.reset();
        if (copy)
        {
            ownedAmp = std::make_unique<juce::Image> (amp->createCopy());
            ownedCabinet = std::make_unique<juce::Image> (cabinet->createCopy());
            amp = ownedAmp.get();
            cabinet = ownedCabinet.get();
        }
        ampImage = amp;
        cabinetImage = cabinet;
        layOut();
    }
    juce::Point<int> getAmpPosition() const noexcept { return { ampX, 0 }; }
    juce::Point<int> getCabinetPosition() const noexcept { return { cabinetX, cabinetY }; }

    void paint (juce::Graphics& g) override
    {
        g.setOpacity (1.0f);
        if (ampImage == nullptr || cabinetImage == nullptr)
            return;
        g.drawImageAt (*ampImage, ampX, 0);
        g.drawImageAt (*cabinetImage, cabinetX, cabinetY);
    }
    void resized() override {}

private:
    void layOut()
    {
        // Without both pictures the component shrinks to one pixel and paint draws nothing.
        if (ampImage == nullptr || cabinetImage == nullptr)
        {
            setSize (1, 1);
            return;
        }
        const int w = juce::jmax (ampImage->getWidth(), cabinetImage->getWidth());
        // An amp of 300 x 120 over a cabinet of 400 x 250 gives w 400, ampX 50, cabinetX 0,
        // cabinetY 120 and a size of 400 x 370.
        ampX = (w - ampImage->getWidth()) / 2;
        cabinetX = (w - cabinetImage->getWidth()) / 2;
        cabinetY = ampImage->getHeight();
        setSize (w, ampImage->getHeight() + cabinetImage->getHeight());
    }

    juce::Image *ampImage = nullptr, *cabinetImage = nullptr;
    std::unique_ptr<juce::Image> ownedAmp, ownedCabinet;
    int ampX = 0, cabinetX = 0, cabinetY = 0;
};
