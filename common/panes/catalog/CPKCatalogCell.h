#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class CPKFXModule;
class CPKGeneralImageComponent;
class CPKLabel;

// One position of a catalog grid: the model's picture, an optional logo and the model's name, with
// its hover, selected and dimmed looks. Clicks go to the catalog pane that owns it, which decides.
class CPKCatalogCell : public juce::Component
{
public:
    explicit CPKCatalogCell (juce::Component* ownerPane);
    ~CPKCatalogCell() override;

    void setGridPosition (int row, int column) noexcept;
    int getRow() const noexcept { return row; }
    int getColumn() const noexcept { return column; }
    void setSelected (bool isSelected) noexcept { selected = isSelected; }
    bool isSelected() const noexcept { return selected; }
    bool isHovered() const noexcept { return hover; }
    virtual void setCellEnabled (bool enabled);

    // picture 0: the item or module picture; picture 1: the logo. A null picture is ignored.
    void setPicture (int picture, juce::Image* image);
    void setPictureFitted (int picture, bool fitted);
    // Picture 0's box takes effect at its next setPicture.
    void setPictureSize (int picture, int width, int height);
    void setPictureOffset (int picture, int x, int y);
    void setLogoShown (bool shown);
    void setBandY (int y) noexcept { bandY = y; }
    int getBandY() const noexcept { return bandY; }
    void setModelName (const juce::String& name);
    juce::String getModelName() const;
    void setNameColour (juce::Colour colour);

    CPKFXModule* getModuleButton() const noexcept { return moduleButton.get(); }
    CPKGeneralImageComponent* getLogoComponent() const noexcept { return logoImage.get(); }
    CPKLabel* getNameLabel() const noexcept { return nameLabel.get(); }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    static constexpr juce::uint32 selectedFill = 0x4BF97B00;
    static constexpr juce::uint32 hoverFill = 0x2BFFFFFF;
    static constexpr juce::uint32 dimmedFill = 0x7F000000;
    static constexpr juce::uint32 outlineColour = 0xFFD7891B;

private:
    void createChildren();
    void updateLayout();

    juce::Component* ownerPane;
    std::unique_ptr<CPKLabel> nameLabel;
    std::unique_ptr<CPKFXModule> moduleButton;
    std::unique_ptr<CPKGeneralImageComponent> logoImage;
    std::array<int, 2> pictureX {}, pictureY {};
    std::array<int, 2> pictureWidth { 90, 90 }, pictureHeight { 75, 75 };
    std::array<bool, 2> pictureFitted {};
    // Picture 0 as last handed to the module button, so a refresh with the same picture does not
    // make the button's copies and overlays again.
    const juce::Image* shownPicture0 = nullptr;
    bool logoShown = false;
    bool hover = false;
    bool selected = false;
    int row = 0, column = 0;
    int bandY = 0;
};
