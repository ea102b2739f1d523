#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class CMBXResource;

// The program's skin for the standard controls it does not paint itself: push buttons and combo
// boxes from three-slice pictures, toggle buttons from a picture strip, a cloth progress bar, dark
// menus with amber highlights, flat scroll bars, blank tabs and dark table headers. Fonts by name
// resolve to the program's own faces (see CPKFontManager). Built on LookAndFeel_V2.
class CPKLookAndFeel : public juce::LookAndFeel_V2
{
public:
    CPKLookAndFeel();
    // A look over another resource store (tests).
    explicit CPKLookAndFeel (CMBXResource* resourceStore);
    ~CPKLookAndFeel() override;

    // The three-slice size row for a button height, from the heights of the three face pictures.
    static int sliceSizeForHeight (int height, int h0 = 17, int h1 = 25, int h2 = 37) noexcept;
    // The face picture state: 2 pressed (over and down), 1 mouse over, 0 normal.
    static int faceStateFor (bool isMouseOver, bool isButtonDown) noexcept;
    // The hint box: its size for a text, and its drawing (used by the hint window).
    static void measureHint (const juce::String& text, int& width, int& height);
    static void drawHintBox (juce::Graphics& g, const juce::String& text, int width, int height);

    // Made as a window of the program is about to paint: the windows whose size hints are held have
    // them written first (see CPKFixedSizeHints::aboutToPaint).
    std::unique_ptr<juce::LowLevelGraphicsContext> createGraphicsContext (const juce::Image& imageToRenderOn, juce::Point<int> origin,
                                                                          const juce::RectangleList<int>& initialClip) override;

    // Buttons, toggles, alerts, progress bars, text editors, menus, combo boxes, tooltips.
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool isMouseOver, bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOver, bool isButtonDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isMouseOver, bool isButtonDown) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked, bool isEnabled,
                      bool isMouseOver, bool isButtonDown) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;
    int getAlertBoxWindowFlags() override { return 0x101; }
    void drawProgressBar (juce::Graphics&, juce::ProgressBar&, int width, int height, double progress, const juce::String&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getPopupMenuFont() override;
    void drawMenuBarBackground (juce::Graphics&, int width, int height, bool isMouseOverBar, juce::MenuBarComponent&) override;
    juce::Font getMenuBarFont (juce::MenuBarComponent&, int itemIndex, const juce::String& itemText) override;
    void drawMenuBarItem (juce::Graphics&, int width, int height, int itemIndex, const juce::String& itemText, bool isMouseOverItem,
                          bool isMenuOpen, bool isMouseOverBar, juce::MenuBarComponent&) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH,
                       juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& text, juce::Point<int> screenPos, juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    // Sliders, scroll bars, tree views, windows, tabs and table headers.
    void drawScrollbarButton (juce::Graphics&, juce::ScrollBar&, int width, int height, int direction, bool isVertical,
                              bool isMouseOver, bool isButtonDown) override;
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isVertical, int thumbStart,
                        int thumbSize, bool isMouseOver, bool isMouseDown) override;
    juce::ImageEffectFilter* getScrollbarEffect() override { return nullptr; }
    void drawTreeviewPlusMinusBox (juce::Graphics&, const juce::Rectangle<float>& area, juce::Colour, bool isOpen, bool isMouseOver) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::ImageEffectFilter* getSliderEffect (juce::Slider&) override { return nullptr; }
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int, int, int, int, const juce::Image*, bool) override {}
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool, bool) override {}
    void drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int, int) override {}
    void drawTableHeaderBackground (juce::Graphics&, juce::TableHeaderComponent&) override;
    void drawTableHeaderColumn (juce::Graphics&, juce::TableHeaderComponent&, const juce::String& name, int columnId, int width,
                                int height, bool isMouseOver, bool isMouseDown, int flags) override;

    // The pointer thumb of the linear sliders (direction: quarter turns from pointing up).
    static void drawPointer (juce::Graphics&, float x, float y, float diameter, const juce::Colour&, float outline, int direction);
    // A glassy body with corners of a fixed 5.5 radius where neither side is flat, shaded at its
    // rounded ends and outlined twice (darker when `isOn`); the tab-button look draws its tabs with it.
    static void drawGlassLozenge (juce::Graphics&, float x, float y, float width, float height, const juce::Colour&,
                                  float outlineThickness, float cornerSize, bool flatOnLeft, bool flatOnRight, bool flatOnTop,
                                  bool flatOnBottom, bool isOn);

    // Whether every picture of the skin was found (the operations fall back to plain drawing).
    bool hasAllPictures() const noexcept;

    // Button texts get a dark rim (for looks whose faces are light in places, as the glossy tabs).
    bool buttonTextHalo = false;

protected:
    // Draws frame and face of a three-slice button of size w x h in face state `state`.
    void drawThreeSlice (juce::Graphics&, int w, int h, int state) const;

    CMBXResource* resource = nullptr;
    std::unique_ptr<juce::Image> clothBrushImage, toggleStripImage, alertBackImage, recommendIcon, menuBarImage;
    // [part][size]: LeftBack, MidBack, RightBack, then Left/Mid/Right for Normal, MouseOver, MouseDown.
    std::array<std::array<std::unique_ptr<juce::Image>, 3>, 12> buttonPartImages;
};
