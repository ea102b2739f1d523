#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The update program's own skin: a background picture with the brand logo, three-slice buttons, a
// sprite sheet for the Install boxes, white texts on the dark picture. Everything not drawn here keeps
// the library's drawing.
namespace plektra::tools::softwareupdate
{
inline constexpr int skinPictureCount = 27;
// The pictures, by the index the drawing uses.
extern const std::array<const char*, skinPictureCount> skinPictureNames;

class UpdateLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // Loads the pictures from the program's resources; a missing one leaves its slot empty and is
    // simply not drawn.
    UpdateLookAndFeel();

    // The default face in the language of the program's texts.
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    const juce::Image& picture (int index) const { return images[(std::size_t) index]; }
    int loadedPictures() const;

    // The background picture stretched over the area and the logo at (10, 20).
    void drawBackground (juce::Graphics&, int width, int height);

    // Large slices for buttons taller than 24 pixels, small ones below.
    static bool usesLargeSlices (int buttonHeight, const std::array<juce::Image, skinPictureCount>& pictures);

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool over, bool down) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool over, bool down) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked, bool enabled, bool over,
                      bool down) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTableHeaderBackground (juce::Graphics&, juce::TableHeaderComponent&) override;
    void drawTableHeaderColumn (juce::Graphics&, juce::TableHeaderComponent&, const juce::String& name, int columnId, int width, int height,
                                bool over, bool down, int flags) override;

private:
    std::array<juce::Image, skinPictureCount> images;
};

// The one font of the list's heading and description: 14 high, in the language's face.
juce::Font updateFont();
} // namespace plektra::tools::softwareupdate
