#include "tools/softwareupdate/UpdateLook.h"

#include "common/widgets/CPKFontManager.h"
#include "marlow_juce/common/CMBXResource.h"
#include "tools/softwareupdate/UpdateTexts.h"

namespace plektra::tools::softwareupdate
{
const std::array<const char*, skinPictureCount> skinPictureNames { {
    "Background", "ToggleButton",
    "Button_LBack_6x20", "Button_RBack_7x20", "Button_MBack_1x20",
    "Button_LNormal_7x17", "Button_RNormal_5x17", "Button_MNormal_1x17",
    "Button_LMouseOver_7x17", "Button_RMouseOver_5x17", "Button_MMouseOver_1x17",
    "Button_LMouseDown_7x17", "Button_RMouseDown_5x17", "Button_MMouseDown_1x17",
    "Button_LBack_6x28", "Button_RBack_6x28", "Button_MBack_1x28",
    "Button_LNormal_6x25", "Button_RNormal_5x25", "Button_MNormal_1x25",
    "Button_LMouseOver_6x25", "Button_RMouseOver_5x25", "Button_MMouseOver_1x25",
    "Button_LMouseDown_6x25", "Button_RMouseDown_5x25", "Button_MMouseDown_1x25",
    "AldorLogoMini",
} };

namespace
{
enum Picture
{
    background = 0,
    toggle = 1,
    smallBack = 2, // left, right, middle; faces follow in threes; the large set is 12 further on
    smallNormal = 5,
    smallOver = 8,
    smallDown = 11,
    largeOffset = 12,
    logo = 26,
};

void drawAt (juce::Graphics& g, const juce::Image& image, int x, int y, int w, int h)
{
    if (image.isValid())
        g.drawImage (image, x, y, w, h, 0, 0, image.getWidth(), image.getHeight());
}

// The face that holds the language's letters, from the font files as the main program takes it
// (by family name the toolkit finds no Japanese face and draws a box for every character).
juce::Typeface::Ptr languageFace (bool bold)
{
    return CPKFontManager::faceForLanguage (CPKFontManager::languageIndexFor (text ("Common_Language")), bold);
}
} // namespace

UpdateLookAndFeel::UpdateLookAndFeel() : juce::LookAndFeel_V4 (juce::LookAndFeel_V4::getLightColourScheme())
{
    setColour (juce::AlertWindow::textColourId, juce::Colours::white);
    setColour (juce::AlertWindow::outlineColourId, juce::Colours::black);
    if (auto* resources = CMBXResource::instance())
        for (std::size_t i = 0; i < images.size(); ++i)
            images[i] = resources->loadImage (skinPictureNames[i], "png");
}

juce::Typeface::Ptr UpdateLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Every text the library draws for the program, its message boxes' among them, is in the
    // default face: the language picks which one that is.
    if (auto face = languageFace (font.isBold()))
        return face;
    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}

int UpdateLookAndFeel::loadedPictures() const
{
    int n = 0;
    for (const auto& i : images)
        n += i.isValid() ? 1 : 0;
    return n;
}

void UpdateLookAndFeel::drawBackground (juce::Graphics& g, int width, int height)
{
    drawAt (g, images[background], 0, 0, width, height);
    if (images[logo].isValid())
        drawAt (g, images[logo], 10, 20, images[logo].getWidth(), images[logo].getHeight());
}

bool UpdateLookAndFeel::usesLargeSlices (int buttonHeight, const std::array<juce::Image, skinPictureCount>& pictures)
{
    const int small = pictures[4].getHeight(), large = pictures[16].getHeight();
    return buttonHeight > small && buttonHeight > small + (large - small) / 2;
}

void UpdateLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool over, bool down)
{
    const int W = button.getWidth(), H = button.getHeight();
    const int set = usesLargeSlices (H, images) ? largeOffset : 0;
    const auto& l = images[(std::size_t) (smallBack + set)];
    const auto& r = images[(std::size_t) (smallBack + set + 1)];
    const auto& m = images[(std::size_t) (smallBack + set + 2)];
    drawAt (g, l, 0, 0, l.getWidth(), H);
    drawAt (g, r, W - r.getWidth(), 0, r.getWidth(), H);
    for (int x = l.getWidth(); x <= W - r.getWidth() - 1; ++x)
        drawAt (g, m, x, 0, 1, H);

    // Pressed counts only while the mouse is over the button: dragged off, it looks normal.
    const int face = over ? (down ? smallDown : smallOver) : smallNormal;
    const auto& fl = images[(std::size_t) (face + set)];
    const auto& fr = images[(std::size_t) (face + set + 1)];
    const auto& fm = images[(std::size_t) (face + set + 2)];
    drawAt (g, fl, 2, 2, fl.getWidth(), H - 3);
    drawAt (g, fr, W - fr.getWidth() - 2, 2, fr.getWidth(), H - 3);
    for (int x = 2 + fl.getWidth(); x <= W - fr.getWidth() - 3; ++x)
        drawAt (g, fm, x, 2, 1, H - 3);
}

void UpdateLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool over, bool down)
{
    const int W = button.getWidth(), H = button.getHeight();
    const int t = juce::jmin (20, H - 4);
    const auto& sheet = images[toggle];
    if (sheet.isValid())
    {
        const int cw = sheet.getWidth() / 3, ch = sheet.getHeight() / 2;
        const int column = over ? (down ? 2 : 1) : 0;
        const int row = button.getToggleState() ? 1 : 0;
        g.setOpacity (button.isEnabled() ? 1.0f : 0.5f);
        g.drawImage (sheet, 2, (H - t) / 2 + 1, cw, ch, column * cw, row * ch, cw, ch);
        g.setOpacity (1.0f);
    }
    drawTickBox (g, button, 3.0f, (float) ((H - t) / 2), (float) t, (float) t, button.getToggleState(), button.isEnabled(), over, down);
    if (button.getButtonText().isNotEmpty())
    {
        g.setColour (button.findColour (juce::ToggleButton::textColourId).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
        g.setFont (juce::jmin (15.0f, (float) H * 0.6f));
        g.drawFittedText (button.getButtonText(), t + 5, 4, W - t - 7, H - 8, juce::Justification::centredLeft, 10, 0.7f);
    }
}

void UpdateLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h, bool ticked, bool enabled, bool,
                                     bool)
{
    if (! ticked)
        return;
    juce::Path tick;
    tick.startNewSubPath (1.5f, 3.0f);
    tick.lineTo (3.0f, 5.0f);
    tick.lineTo (6.0f, 0.0f);
    g.setColour ((enabled ? juce::Colours::black : juce::Colour (0xff808080)).withAlpha (0.9f));
    const auto transform = juce::AffineTransform::scale (w / 9.0f, h / 9.0f).translated (x, y);
    g.strokePath (tick, juce::PathStrokeType (2.0f), transform);
}

void UpdateLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& box, const juce::Rectangle<int>& textArea, juce::TextLayout& layout)
{
    const int W = box.getWidth(), H = box.getHeight();
    drawAt (g, images[background], 0, 0, W, H);
    g.setColour (box.findColour (juce::AlertWindow::textColourId));
    g.setOpacity (1.0f);
    layout.draw (g, textArea.toFloat());
    g.setColour (box.findColour (juce::AlertWindow::outlineColourId));
    g.drawRect (0, 0, W, H, 1);
}

void UpdateLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int W, int H, juce::TextEditor& editor)
{
    if (! editor.isEnabled())
        return;
    const auto dot = [&g] (int x, int y, juce::uint32 rgb) {
        g.setColour (juce::Colour (0xff000000 | rgb));
        g.fillRect (x, y, 1, 1);
    };
    const auto row = [&g, W] (int y, juce::uint32 rgb) {
        g.setColour (juce::Colour (0xff000000 | rgb));
        g.fillRect (2, y, W - 4, 1);
    };
    const auto columns = [&g, W, H] (int x, juce::uint32 rgb) {
        g.setColour (juce::Colour (0xff000000 | rgb));
        g.fillRect (x, 3, 1, H - 4);
        g.fillRect (W - 1 - x, 3, 1, H - 4);
    };
    // A bevel: darker above, lighter below, drawn top row to bottom row.
    const juce::uint32 rows[5][3] = { { 0x626262, 0x6f6f6f, 0x727272 }, { 0x939393, 0xc4c4c4, 0xcacaca }, { 0xaeaeae, 0xededed, 0xf6f6f6 },
                                      { 0xb3b3b3, 0xf4f4f4, 0xfdfdfd }, { 0xacacac, 0xd2d2d2, 0xd9d9d9 } };
    const int ys[5] = { 0, 1, 2, H - 2, H - 1 };
    for (int i = 0; i < 3; ++i)
    {
        dot (0, ys[i], rows[i][0]), dot (W - 1, ys[i], rows[i][0]);
        dot (1, ys[i], rows[i][1]), dot (W - 2, ys[i], rows[i][1]);
        row (ys[i], rows[i][2]);
    }
    columns (0, 0xb4b4b4);
    columns (1, 0xf5f5f5);
    for (int i = 3; i < 5; ++i)
    {
        dot (0, ys[i], rows[i][0]), dot (W - 1, ys[i], rows[i][0]);
        dot (1, ys[i], rows[i][1]), dot (W - 2, ys[i], rows[i][1]);
        row (ys[i], rows[i][2]);
    }
}

void UpdateLookAndFeel::drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent& header)
{
    const float W = (float) header.getWidth(), H = (float) header.getHeight();
    g.setColour (juce::Colour (142, 142, 142).withAlpha (0.7f));
    g.fillAll();
    g.setColour (juce::Colours::black);
    for (int i = header.getNumColumns (true); --i >= 0;)
    {
        const auto x = (float) header.getColumnPosition (i).getRight();
        g.drawLine (x, 0.0f, x, H, 0.4f);
    }
    g.setColour (juce::Colours::black.withAlpha (0.2f));
    g.drawLine (0.0f, H, W, H, 0.5f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x7b000000), 0.0f, 0.0f, juce::Colour (0x00000000), 0.0f, 30.0f, false));
    g.fillRect (0.0f, 0.0f, W, H);
}

void UpdateLookAndFeel::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent&, const juce::String& name, int, int width,
                                               int height, bool over, bool down, int flags)
{
    if (down)
        g.fillAll (juce::Colour (0x2f000000));
    else if (over)
        g.fillAll (juce::Colour (0x2fffffff));
    int textEnd = width - 4;
    if ((flags & (juce::TableHeaderComponent::sortedForwards | juce::TableHeaderComponent::sortedBackwards)) != 0)
    {
        const float top = (float) height * ((flags & juce::TableHeaderComponent::sortedForwards) != 0 ? 0.35f : 0.65f);
        const float bottom = (float) height - top + 1.0f;
        const float w = (float) height / 2.0f;
        const float x = (float) (width - 4) - 1.25f * w;
        juce::Path arrow;
        arrow.addTriangle (x, bottom, x + w / 2.0f, top + 1.0f, x + w, bottom);
        g.setColour (juce::Colours::white);
        g.fillPath (arrow);
        textEnd = juce::roundToInt (x);
    }
    g.setColour (juce::Colours::white);
    g.setFont ((float) height * 0.6f);
    g.drawFittedText (name, 4, 2, textEnd - 4, height, juce::Justification::centredLeft, 1, 0.7f);
}

juce::Font updateFont()
{
    if (auto face = languageFace (false))
        return juce::Font (face).withHeight (14.0f);
    return juce::Font (14.0f);
}
} // namespace plektra::tools::softwareupdate
