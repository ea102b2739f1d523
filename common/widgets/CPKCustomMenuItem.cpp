/*
 * Draws one popup-menu entry in one of two layouts chosen by kind: 0 is a square tile with the
 * picture above its caption, 1 to 4 are rows with the text to the right of the picture. The
 * constructor fixes size and font from the kind, and paint reads them along with the highlight
 * flag. Any other kind keeps a zero size and paints nothing. The picture is a borrowed pointer,
 * may be null, and must outlive the item.
 */
#include "common/widgets/CPKCustomMenuItem.h"

#include "common/widgets/CPKFontManager.h"

CPKCustomMenuItem::CPKCustomMenuItem (juce::Image* picture, const juce::String& itemText, int itemKind)
    : juce::PopupMenu::CustomComponent (true), image (picture), text (itemText), kind (itemKind)
{
    static constexpr int sizes[5][2] = { { 120, 120 }, { 180, 36 }, { 200, 36 }, { 80, 36 }, { 130, 36 } };
    if (kind < 0 || kind > 4)
        return;
    idealWidth = sizes[kind][0];
    idealHeight = sizes[kind][1];
    font = kind == 0 ? juce::Font ("Arial", 12.5f, juce::Font::bold) : getLookAndFeel().getPopupMenuFont();
}

void CPKCustomMenuItem::paint (juce::Graphics& g)
{
    if (kind < 0 || kind > 4)
        return;
    g.setFont (font);
    const int w = image != nullptr ? image->getWidth() : 0, h = image != nullptr ? image->getHeight() : 0;
    if (kind != 0)
    {
        if (highlighted)
            g.fillAll (juce::Colour (0xFFC59B0Au));
        g.setColour (highlighted ? juce::Colour (0xE5FFFFFFu) : juce::Colours::white);
        g.drawFittedText (text, w + 12, 0, getWidth(), getHeight(), juce::Justification::topLeft, 1, 0.7f);
        // The picture holds two frames stacked vertically. Half its height is drawn, from row 0
        // normally and from row 26 when highlighted, which fits a picture 52 pixels high.
        if (image != nullptr)
            g.drawImage (*image, 4, 5, w, h / 2, 0, highlighted ? 26 : 0, w, h / 2);
        return;
    }
    const int iw = 120, ih = 120;
    const int f = (int) font.getHeight();
    g.fillAll (juce::Colour (0xFFF5F5F5u));
    if (highlighted)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colours::white, iw / 2.0f, 0.0f, juce::Colour (0x80000000u), iw / 2.0f, (float) ih, false));
        g.fillRoundedRectangle (20.0f, 10.0f, iw - 40.0f, ih - 35.0f, 3.0f);
        // The dark pill behind the caption is a fifth wider than the text: a text 50 wide gets a
        // pill of 60, which starts at x = 30 in a tile 120 wide.
        const int t = (int) (font.getStringWidthFloat (text) * 1.2f);
        g.setColour (juce::Colour (0x80000000u));
        g.fillRoundedRectangle ((float) ((getWidth() - t) / 2), (float) (ih - 2 * f + 3), (float) t, 17.0f, 10.0f);
        g.setColour (juce::Colours::white.withAlpha (0.9f));
    }
    else
        g.setColour (juce::Colour (0xE5000000u));
    // The box is as tall as the item but starts at ih / 2 - f, so centring puts the caption near
    // the bottom: with f = 12 its middle is at y = 108.
    g.drawFittedText (text, 0, ih / 2 - f, getWidth(), getHeight(), juce::Justification::centred, 1, 0.7f);
    if (image == nullptr)
        return;
    if (w <= 70 && h <= 70)
    {
        g.drawImageAt (*image, iw / 2 - w / 2, ih / 2 - h / 2 - f / 2);
        return;
    }
    // The smaller factor wins, so both sides fit into 70 and the proportions stay: 140 by 100
    // gives 0.5 and becomes 70 by 50. The offset is cut to whole pixels.
    const float s = juce::jmin (w > 70 ? 70.0f / (float) w : 1.0f, h > 70 ? 70.0f / (float) h : 1.0f);
    const float gh = font.getHeight();
    g.drawImageTransformed (*image, juce::AffineTransform::scale (s).translated ((float) (int) (iw * 0.5f - w * 0.5f * s),
                                                                                 (float) (int) (ih * 0.5f - h * 0.5f * s - gh * 0.5f - 2.0f)));
}
