/*
 * Gives JUCE's standard controls the program's skin: buttons, boxes, menus, alerts, progress bars,
 * text editors and hints. The constructor sets the colours and loads the pictures once, and the
 * drawing methods test for a missing picture, leaving it out or drawing a plain substitute.
 * Buttons and the program's combo boxes share drawThreeSlice, which picks a picture size by height
 * and a face by mouse state. Fonts come from the font manager by kind, and getTypefaceForFont
 * turns family names into faces read from files, so text drawn by the toolkit follows the
 * interface language too.
 */
#include "common/widgets/CPKLookAndFeel.h"

#include "common/widgets/CPKTextHalo.h"

#include "common/widgets/CPKComboBox.h"
#include "common/widgets/CPKFixedSizeWindow.h"
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKTextButton.h"
#include "common/widgets/CPKToggleButton.h"
#include "common/widgets/CPKWidgetClock.h"
#include "marlow_juce/common/CMBXResource.h"

namespace
{
// The order matters: three background parts, then left, middle and right for each mouse state.
// drawThreeSlice reaches a face part as 3, 4 or 5 plus three times the state, so state 2 uses
// parts 9 to 11.
const char* const partNames[12] = { "LeftBack",   "MidBack",       "RightBack",      "LeftNormal",
                                     "MidNormal",  "RightNormal",   "LeftMouseOver",  "MidMouseOver",
                                     "RightMouseOver", "LeftMouseDown", "MidMouseDown", "RightMouseDown" };
// Width x height of each part in the three size rows; the widths are informative only.
const int partSizes[3][6][2] = { { { 6, 20 }, { 1, 20 }, { 7, 20 }, { 7, 17 }, { 1, 17 }, { 5, 17 } },
                                 { { 6, 28 }, { 1, 28 }, { 6, 28 }, { 6, 25 }, { 1, 25 }, { 5, 25 } },
                                 { { 7, 40 }, { 1, 40 }, { 7, 40 }, { 6, 37 }, { 1, 37 }, { 5, 37 } } };

juce::String partName (int part, int size)
{
    // The nine face parts share the last three size columns. Part 7 in size row 1 gives column 3 +
    // 7 % 3 = 4 and the name "Button_GeneralMidMouseOver_1x25". The sizes are part of the resource
    // name, so a changed number in the table means a picture that is not found.
    const int column = part < 3 ? part : 3 + part % 3;
    return juce::String ("Button_General") + partNames[part] + "_" + juce::String (partSizes[size][column][0]) + "x"
           + juce::String (partSizes[size][column][1]);
}

juce::Font fontOfKind (int kind)
{
    if (auto* fonts = CPKFontManager::instance())
        return fonts->getFont (kind);
    // Built once, at the first call that finds no font manager, so a companion program or a test
    // can still draw text.
    static const CPKFontManager fallback { juce::String() };
    return fallback.getFont (kind);
}

// Measuring and drawing a hint both lay it out here; a font or width changed in one place alone
// would make the box and its text disagree.
juce::TextLayout hintLayout (const juce::String& text)
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::centredLeft);
    s.append (text, fontOfKind (16), juce::Colours::black.withAlpha (0.9f));
    juce::TextLayout layout;
    // Lines are wrapped to similar lengths, at most 1000 pixels wide, so a long hint does not end
    // in a single stray word.
    layout.createLayoutWithBalancedLineLengths (s, 1000.0f);
    return layout;
}

void drawImageStretched (juce::Graphics& g, const juce::Image* image, int x, int y, int w, int h)
{
    // A missing picture draws nothing, so callers may pass a null.
    if (image != nullptr && image->isValid())
        g.drawImage (*image, x, y, w, h, 0, 0, image->getWidth(), image->getHeight());
}
} // namespace

CPKLookAndFeel::CPKLookAndFeel() : CPKLookAndFeel (CMBXResource::instance()) {}

CPKLookAndFeel::CPKLookAndFeel (CMBXResource* resourceStore) : resource (resourceStore)
{
    setColour (juce::ComboBox::buttonColourId, juce::Colour (0xFF2D86DFu));
    setColour (juce::ComboBox::outlineColourId, juce::Colours::grey.withAlpha (0.9f));
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xFF2A2A2Au));
    setColour (juce::ComboBox::textColourId, juce::Colours::white);
    setColour (juce::ComboBox::arrowColourId, juce::Colours::white);
    setColour (juce::FileBrowserComponent::currentPathBoxBackgroundColourId, juce::Colour (0xFF2A2A2Au));
    setColour (juce::FileBrowserComponent::currentPathBoxTextColourId, juce::Colours::white);
    setColour (juce::FileBrowserComponent::currentPathBoxArrowColourId, juce::Colours::white);
    // Reads back the combo box outline set above, so that line has to come first; the slider's
    // text box does the same.
    setColour (juce::ListBox::outlineColourId, findColour (juce::ComboBox::outlineColourId));
    setColour (juce::ScrollBar::backgroundColourId, juce::Colour (0x00000000u));
    setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xFFDDDDDDu));
    setColour (juce::ScrollBar::trackColourId, juce::Colour (0xFFDDDDDDu));
    setColour (juce::Slider::thumbColourId, juce::Colour (0xFF2D86DFu));
    setColour (juce::Slider::trackColourId, juce::Colour (0x7FFFFFFFu));
    setColour (juce::Slider::textBoxOutlineColourId, findColour (juce::ComboBox::outlineColourId));
    setColour (juce::ProgressBar::backgroundColourId, juce::Colours::white);
    setColour (juce::ProgressBar::foregroundColourId, juce::Colours::white);
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xFFFFFFFFu));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xFFFFFFFFu));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xFFC59B0Au));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xFFFFFFFFu));
    setColour (juce::PopupMenu::headerTextColourId, juce::Colour (0xFFFFFFFFu));
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xFFBBBBFFu));
    setColour (juce::TextButton::buttonColourId, juce::Colour (0xFFBBBBBBu));
    setColour (juce::AlertWindow::textColourId, juce::Colour (0xFFFFFFFFu));

    // A picture that is missing or invalid becomes a null pointer, which is the one test the
    // drawing methods need.
    auto load = [this] (const juce::String& name) -> std::unique_ptr<juce::Image> {
        if (resource == nullptr)
            return nullptr;
        auto image = resource->loadImage (name, "png");
        return image.isValid() ? std::make_unique<juce::Image> (image) : nullptr;
    };
    clothBrushImage = load ("ALDORClothBrush");
    toggleStripImage = load ("Button_General");
    alertBackImage = load ("PaneBack_Preferences");
    recommendIcon = load ("Icon_Recommend");
    menuBarImage = load ("WindowsSystemMenuBar");
    // Twelve parts in three sizes make 36 pictures, stored by part first and size second.
    for (int size = 0; size < 3; ++size)
        for (int part = 0; part < 12; ++part)
            buttonPartImages[(size_t) part][(size_t) size] = load (partName (part, size));
}

CPKLookAndFeel::~CPKLookAndFeel() = default;

bool CPKLookAndFeel::hasAllPictures() const noexcept
{
    // Tells whether the skin is complete; the drawing methods do not ask this but test the
    // pictures they use.
    for (auto& part : buttonPartImages)
        for (auto& image : part)
            if (image == nullptr)
                return false;
    return clothBrushImage && toggleStripImage && alertBackImage && recommendIcon && menuBarImage;
}

int CPKLookAndFeel::sliceSizeForHeight (int height, int h0, int h1, int h2) noexcept
{
    // The limits lie halfway between neighbouring picture heights. With heights 17, 25 and 37, a
    // control up to 21 high takes size 0, one up to 31 takes size 1 and a higher one size 2. The
    // heights must rise from h0 to h2.
    if (height <= h0 + (h1 - h0) / 2)
        return 0;
    return height > h1 + (h2 - h1) / 2 ? 2 : 1;
}

int CPKLookAndFeel::faceStateFor (bool isMouseOver, bool isButtonDown) noexcept
{
    // A button held down while the pointer has moved off it shows the normal face, since releasing
    // there does not click it.
    if (isMouseOver && isButtonDown)
        return 2;
    return isMouseOver ? 1 : 0;
}

void CPKLookAndFeel::drawThreeSlice (juce::Graphics& g, int w, int h, int state) const
{
    auto heightOf = [this] (int size) {
        // The middle part of the normal face stands for its size row; the table's height steps in
        // where that picture is missing.
        auto& mid = buttonPartImages[4][(size_t) size];
        return mid != nullptr ? mid->getHeight() : partSizes[size][4][1];
    };
    const int size = sliceSizeForHeight (h, heightOf (0), heightOf (1), heightOf (2));
    auto part = [this, size] (int p) { return buttonPartImages[(size_t) p][(size_t) size].get(); };
    auto* leftBack = part (0);
    auto* midBack = part (1);
    auto* rightBack = part (2);
    auto* left = part (3 + 3 * state);
    auto* mid = part (4 + 3 * state);
    auto* right = part (5 + 3 * state);
    // One missing part is enough to give up the skin for this control, as a face with a hole in it
    // would look broken.
    if (leftBack == nullptr || midBack == nullptr || rightBack == nullptr || left == nullptr || mid == nullptr || right == nullptr)
    {
        // Without the skin: a plain charcoal face, so the control still shows.
        g.setColour (juce::Colour (0xFF2A2A2Cu).brighter (0.15f * (float) state));
        g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 3.0f);
        return;
    }
    // The end parts keep their own width and are stretched in height only, so their corners do not
    // widen with the control.
    drawImageStretched (g, leftBack, 0, 0, leftBack->getWidth(), h);
    drawImageStretched (g, rightBack, w - rightBack->getWidth(), 0, rightBack->getWidth(), h);
    // The middle picture is squeezed into one-pixel columns and repeated between the ends. A
    // control narrower than its two ends gets no middle at all.
    for (int x = leftBack->getWidth(); x < w - rightBack->getWidth(); ++x)
        drawImageStretched (g, midBack, x, 0, 1, h);
    // The face sits inside the background: 2 pixels from the left, right and top, and, with height
    // h - 3 from y 2, one pixel from the bottom.
    drawImageStretched (g, left, 2, 2, left->getWidth(), h - 3);
    drawImageStretched (g, right, w - right->getWidth() - 2, 2, right->getWidth(), h - 3);
    for (int x = left->getWidth() + 2; x < w - right->getWidth() - 2; ++x)
        drawImageStretched (g, mid, x, 2, 1, h - 3);
}

void CPKLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool isMouseOver,
                                           bool isButtonDown)
{
    drawThreeSlice (g, button.getWidth(), button.getHeight(), faceStateFor (isMouseOver, isButtonDown));
}

void CPKLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    auto font = getTextButtonFont (button, button.getHeight());
    int dx = 0, dy = 0;
    if (auto* own = dynamic_cast<CPKTextButton*> (&button))
    {
        // The offsets move the text area as a whole and do not change its size.
        dx = own->textOffsetX;
        dy = own->textOffsetY;
        // A face the owner chose (the font manager's, say, for Japanese captions) is the one to draw
        // with; the default face would show such captions as empty boxes.
        if (own->getFont().getTypefaceName() != juce::Font::getDefaultSansSerifFontName())
            font = own->getFont();
    }
    g.setFont (font);
    const auto colour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId)
                            .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);
    // The insets shrink with the button. One of 80 x 20 with a font 15 high gets yIndent 4,
    // cornerSize 10 and side indents of min(9, 2 + 10 / 2) = 7, which leaves 66 x 12 for the text.
    // A side joined to a neighbour gives up less: 2 + 10 / 4 = 4.
    const int yIndent = juce::jmin (4, juce::roundToInt ((float) button.getHeight() * 0.3f));
    const int cornerSize = juce::jmin (button.getHeight(), button.getWidth()) / 2;
    const int fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    const int leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const juce::Rectangle<int> area (dx + leftIndent, yIndent + dy, button.getWidth() - leftIndent - rightIndent, button.getHeight() - yIndent * 2);
    // The halo goes under the text and takes the same font, area, line count and squeeze, or its
    // outline would not match the letters.
    if (buttonTextHalo)
        drawTextHalo (g, font, button.getButtonText(), area, juce::Justification::centred, 2, 0.7f);
    g.setColour (colour);
    g.drawFittedText (button.getButtonText(), area.getX(), area.getY(), area.getWidth(), area.getHeight(), juce::Justification::centred, 2, 0.7f);
}

void CPKLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // A slider's value lies over its track, whose filled part can be as light as the value.
    if (dynamic_cast<juce::Slider*> (label.getParentComponent()) != nullptr && ! label.isBeingEdited()
        && label.findColour (juce::Label::backgroundColourId).getAlpha() < 0x80)
    {
        // Font, area and line count are worked out as the toolkit's drawLabel does it, so that the
        // halo lies exactly behind the text drawn afterwards. A label being edited, or one with a
        // ground at least half opaque, gets no halo.
        const auto font = getLabelFont (label);
        const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
        drawTextHalo (g, font, label.getText(), area, label.getJustificationType(),
                      juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())), label.getMinimumHorizontalScale());
    }
    // Draws the ground and the text over the halo, and is the whole of the drawing for other
    // labels.
    juce::LookAndFeel_V2::drawLabel (g, label);
}

void CPKLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isMouseOver, bool isButtonDown)
{
    const int w = button.getWidth(), h = button.getHeight();
    // The box follows the button's height but stops at 20: a button 18 high gets 14, one 24 or
    // higher gets 20.
    const int tick = juce::jmin (h - 4, 20);
    if (button.hasKeyboardFocus (true))
    {
        g.setColour (CPKWidgetClock::get().focusColour.withAlpha (0.4f));
        g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 5.0f);
        g.setOpacity (1.0f);
    }
    if (toggleStripImage != nullptr)
    {
        // The strip holds three columns for normal, hover and pressed, and two rows for off and
        // on. A ticked button under the pointer takes column 1, row 1.
        const int cw = toggleStripImage->getWidth() / 3, ch = toggleStripImage->getHeight() / 2;
        const int column = faceStateFor (isMouseOver, isButtonDown);
        const int row = button.getToggleState() ? 1 : 0;
        g.setOpacity (button.isEnabled() ? 1.0f : 0.5f);
        // Drawn at its natural size, not stretched to the tick size; that size only places it
        // vertically.
        g.drawImage (*toggleStripImage, 2, (h - tick) / 2 + 1, cw, ch, column * cw, row * ch, cw, ch);
    }
    // The tick is drawn on top of the strip's cell, and it is all that shows the state when the
    // strip is missing.
    drawTickBox (g, button, 3.0f, (float) ((h - tick) / 2), (float) tick, (float) tick, button.getToggleState(), button.isEnabled(),
                 isMouseOver, isButtonDown);
    g.setColour (button.findColour (juce::ToggleButton::textColourId).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    // A plain toolkit button gets a font that follows its height, 15 at most; the program's own
    // button brings its font with it.
    juce::Font font (juce::jmin ((float) h * 0.6f, 15.0f));
    if (auto* own = dynamic_cast<CPKToggleButton*> (&button))
        font = own->getFont();
    g.setFont (font);
    g.drawFittedText (button.getButtonText(), tick + 5, 4, w - tick - 7, h - 8, juce::Justification::centredLeft, 10, 0.7f);
}

void CPKLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h, bool ticked,
                                  bool isEnabled, bool, bool)
{
    if (! ticked)
        return;
    juce::Path tick;
    // The mark is given in a 9 x 9 grid and scaled to the box. A box of 18 x 18 doubles it, so it
    // runs from 3 to 12 across and from 0 to 10 down. The stroke is scaled along with it.
    tick.startNewSubPath (1.5f, 3.0f);
    tick.lineTo (3.0f, 5.0f);
    tick.lineTo (6.0f, 0.0f);
    g.setColour ((isEnabled ? juce::Colours::black : juce::Colours::grey).withAlpha (0.9f));
    g.strokePath (tick, juce::PathStrokeType (2.0f), juce::AffineTransform::scale (w / 9.0f, h / 9.0f).translated (x, y));
}

void CPKLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                   juce::TextLayout& layout)
{
    // The picture is stretched over the whole window, whatever its proportions.
    drawImageStretched (g, alertBackImage.get(), 0, 0, alert.getWidth(), alert.getHeight());
    juce::Image icon;
    if (resource != nullptr)
    {
        // A question shares the information icon. An alert of another type has no icon, and its
        // text then starts at the text area's own corner.
        if (alert.getAlertType() == juce::MessageBoxIconType::QuestionIcon || alert.getAlertType() == juce::MessageBoxIconType::InfoIcon)
            icon = resource->loadImage ("Icon_Info", "png");
        else if (alert.getAlertType() == juce::MessageBoxIconType::WarningIcon)
            icon = resource->loadImage ("Icon_Warning", "png");
    }
    int dx = 0, dy = 0;
    if (icon.isValid())
    {
        g.drawImageAt (icon, 10, 10);
        // With an icon 48 high, a text 20 high moves down by 48 / 2 + 10 - 20 / 2 = 24, and one 80
        // high by 0.
        dx = icon.getWidth() + 10;
        // A text shorter than the icon is centred beside it; a taller one starts at the top, so that
        // its heading stays inside the window.
        dy = juce::jmax (0, icon.getHeight() / 2 + 10 - (int) layout.getHeight() / 2);
    }
    // The room the text has: right of the icon, above the buttons, inside the frame. The toolkit
    // sized the window for a narrower icon and wraps only between words, so a long line (a file's
    // path) can be wider than that room: such a text is drawn smaller, whole.
    int bottom = alert.getHeight() - 6;
    // The highest visible button sets the lower limit, with a gap of 6; an alert without buttons
    // keeps the limit near the window's edge.
    for (auto* c : alert.getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (c); b != nullptr && b->isVisible())
            bottom = juce::jmin (bottom, b->getY() - 6);
    // The right margin is 10 from the window's edge, not the text area's own width, which was
    // worked out without this icon's shift.
    const juce::Rectangle<float> room ((float) (textArea.getX() + dx), (float) (textArea.getY() + dy),
                                       (float) (alert.getWidth() - 10 - textArea.getX() - dx), (float) (bottom - textArea.getY() - dy));
    float widest = 0.0f;
    // A line that could not be wrapped can end beyond the layout's stated width, so the furthest
    // line end counts as well.
    for (int i = 0; i < layout.getNumLines(); ++i)
        widest = juce::jmax (widest, layout.getLine (i).getLineBoundsX().getEnd());
    const float width = juce::jmax (widest, layout.getWidth()), height = layout.getHeight();
    // The tighter direction decides, and a text is not enlarged. One of 600 x 100 in a room of 400
    // x 150 gives min(1, 0.67, 1.5) = 0.67. The tests for 0 keep an empty text from dividing by
    // zero.
    const float scale = juce::jmin (1.0f, width > 0.0f ? room.getWidth() / width : 1.0f, height > 0.0f ? room.getHeight() / height : 1.0f);
    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    g.setOpacity (1.0f);
    {
        // Ends the scaling with this block, so that the window's outline below is drawn at full
        // size.
        juce::Graphics::ScopedSaveState state (g);
        // Scaling about the room's top-left corner keeps the text's starting point where it was.
        if (scale > 0.0f && scale < 1.0f)
            g.addTransform (juce::AffineTransform::scale (scale, scale, room.getX(), room.getY()));
        // The layout gets its unscaled size, as the transform does the shrinking: in the example
        // it is drawn into 600 x 150, which covers 400 x 100 on screen. A rectangle of the room's
        // own size would shift centred lines.
        layout.draw (g, room.withSize (juce::jmax (width, room.getWidth()), juce::jmax (height, room.getHeight())));
    }
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRect (0, 0, alert.getWidth(), alert.getHeight());
}

void CPKLookAndFeel::drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int width, int height, double progress,
                                      const juce::String&)
{
    // With the brush picture the bar is a two-line frame, a tiled fill and the percentage; without
    // it, a plain glass bar in the bar's own colours and no text.
    if (clothBrushImage != nullptr)
    {
        g.fillAll (juce::Colours::black);
        g.setColour (juce::Colour (0xFFFFFF3Fu));
        g.drawRect (0, 0, width, height);
        g.setColour (juce::Colour (0xFFA0A000u));
        g.drawRect (1, 1, width - 2, height - 2);
        // The two frame lines take 2 pixels on each side. A bar 104 wide at 0.5 fills (int) (0.5 *
        // 100) = 50 pixels from x 2, and at 1.0 it fills 100 and meets the frame. A progress below
        // 0 fills nothing.
        int fill = (int) (progress * (width - 4));
        fill = juce::jmax (0, juce::jmin (fill, width - 2));
        g.setTiledImageFill (*clothBrushImage, 13, 19, 1.0f);
        g.fillRect (2, 2, fill, height - 4);
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font ((float) height * 0.7f));
        g.drawText (juce::String (juce::roundToInt (progress * 100.0)) + "%", 0, (int) (0.125 * height) - 1, width, height,
                    juce::Justification::centred, false);
        return;
    }
    const auto background = bar.findColour (juce::ProgressBar::backgroundColourId);
    g.fillAll (background);
    g.setColour (background.contrasting (0.2f));
    g.drawRect (0, 0, width, height);
    // The glass bar has a one-pixel frame, so its full length is width - 2; the width must be at
    // least 2 for the limits to be in order.
    const float fill = (float) juce::jlimit (0.0, (double) width - 2.0, progress * (width - 2));
    juce::LookAndFeel_V2::drawGlassLozenge (g, 1.0f, 1.0f, fill, (float) (height - 2), bar.findColour (juce::ProgressBar::foregroundColourId),
                                            0.5f, 0.0f, true, true, true, true);
}

void CPKLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (! editor.isEnabled())
        return;
    // A read-only editor keeps the plain outline even with the focus, since nothing can be typed
    // into it.
    if (editor.hasKeyboardFocus (true) && ! editor.isReadOnly())
    {
        g.setColour (editor.findColour (juce::TextEditor::focusedOutlineColourId).withMultipliedAlpha (0.9f));
        g.drawRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 3.0f, 4.0f);
        g.setOpacity (0.6f);
        const auto shadow = editor.findColour (juce::TextEditor::shadowColourId);
        // The bevel is made 2 pixels higher than the editor, which puts its lowest rows below the
        // visible edge and leaves a fainter shadow at the bottom.
        juce::LookAndFeel_V2::drawBevel (g, 0, 0, width, height + 2, 5, shadow, shadow, true);
        return;
    }
    g.setOpacity (1.0f);
    // One row of the frame, the same from both sides: the colour of the outermost pixel, of the
    // one next to it and of the stretch between.
    struct Row
    {
        juce::uint32 ends, next, middle;
    };
    auto line = [&g, width] (int y, Row r, bool middle) {
        g.setColour (juce::Colour (r.ends));
        g.fillRect (0, y, 1, 1);
        g.fillRect (width - 1, y, 1, 1);
        g.setColour (juce::Colour (r.next));
        g.fillRect (1, y, 1, 1);
        g.fillRect (width - 2, y, 1, 1);
        if (middle)
        {
            g.setColour (juce::Colour (r.middle));
            g.fillRect (2, y, width - 4, 1);
        }
    };
    line (0, { 0xFF626262u, 0xFF6F6F6Fu, 0xFF727272u }, true);
    line (1, { 0xFF939393u, 0xFFC4C4C4u, 0xFFCACACAu }, true);
    line (2, { 0xFFAEAEAEu, 0xFFEDEDEDu, 0xFFF6F6F6u }, true);
    // The side columns run from y 3 to height - 2, so they reach into the first of the two bottom
    // rows. Those rows are drawn after them and have to stay after them to keep the corners'
    // colours.
    g.setColour (juce::Colour (0xFFB4B4B4u));
    g.fillRect (0, 3, 1, height - 4);
    g.fillRect (width - 1, 3, 1, height - 4);
    g.setColour (juce::Colour (0xFFF5F5F5u));
    g.fillRect (1, 3, 1, height - 4);
    g.fillRect (width - 2, 3, 1, height - 4);
    line (height - 2, { 0xFFB3B3B3u, 0xFFF4F4F4u, 0xFFFDFDFDu }, true);
    line (height - 1, { 0xFFACACACu, 0xFFD2D2D2u, 0xFFD9D9D9u }, true);
}

void CPKLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int w, int h)
{
    g.fillAll (juce::Colours::black);
    g.setColour (juce::Colour (0x5FFFFFFFu));
    // A line of thickness 1 is centred on its coordinates, so at the menu's edge about half of it
    // falls inside, which makes the frame finer than a full pixel.
    g.drawLine (0.0f, 0.0f, (float) w, 0.0f, 1.0f);
    g.drawLine (0.0f, 1.0f, 0.0f, (float) h, 1.0f);
    g.drawLine ((float) w, 0.0f, (float) w, (float) h, 1.0f);
    g.drawLine (1.0f, (float) h, (float) w - 0.1f, (float) h - 0.1f, 1.0f);
}

juce::Font CPKLookAndFeel::getPopupMenuFont() { return fontOfKind (19); }

void CPKLookAndFeel::drawMenuBarBackground (juce::Graphics& g, int w, int h, bool, juce::MenuBarComponent&)
{
    // Takes a piece of the picture as large as the bar and stretches it by 3 pixels beyond either
    // end, so the picture's outer edges are cut off.
    if (menuBarImage != nullptr)
        g.drawImage (*menuBarImage, -3, 0, w + 6, h, 0, 0, w, h);
}

// No font has kind -1, so this is the default face; the height is set here and does not depend on
// the manager's default.
juce::Font CPKLookAndFeel::getMenuBarFont (juce::MenuBarComponent&, int, const juce::String&) { return fontOfKind (-1).withHeight (14.0f); }

void CPKLookAndFeel::drawMenuBarItem (juce::Graphics& g, int w, int h, int itemIndex, const juce::String& text, bool isMouseOverItem,
                                      bool isMenuOpen, bool, juce::MenuBarComponent& bar)
{
    if (bar.isEnabled())
    {
        // An item stays lit while its menu is open, also when the pointer has gone down into the
        // menu.
        if (isMenuOpen || isMouseOverItem)
            g.fillAll (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.setColour (juce::Colours::white);
    }
    else
    {
        g.setColour (juce::Colours::white.withAlpha (0.75f));
    }
    g.setFont (getMenuBarFont (bar, itemIndex, text));
    g.drawFittedText (text, 0, 0, w, h, juce::Justification::centred, 1, 0.7f);
}

void CPKLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int, int, int, int, juce::ComboBox& box)
{
    // The true counts child components too: the box's text label covers much of it, and the hover
    // would otherwise go out over the text.
    const bool over = box.isMouseOver (true);
    if (dynamic_cast<CPKComboBox*> (&box) == nullptr)
    {
        // The toolkit's own boxes (the file chooser's folder box, the audio settings): their text is
        // drawn in the colour the toolkit gives, which on the skin's grey buttons read at 2:1, so
        // they get a flat ground of their own colour instead.
        g.fillAll (box.findColour (juce::ComboBox::backgroundColourId).brighter (over ? 0.15f : 0.0f));
        g.setColour (box.findColour (juce::ComboBox::outlineColourId));
        g.drawRect (0, 0, width, height);
    }
    else
        drawThreeSlice (g, width, height, over && isButtonDown ? 2 : (over ? 1 : 0));
    juce::Path arrow;
    const float mid = (float) (height / 2);
    // The arrow points down and keeps its size of 10 x 7 in a box of any size. In a box 30 high
    // mid is 15, so it runs from 11.5 to 18.5, its right corner 10 pixels from the edge.
    arrow.addTriangle ((float) width - 20.0f, mid - 3.5f, (float) width - 10.0f, mid - 3.5f, (float) width - 15.0f, mid + 3.5f);
    g.setColour (juce::Colours::white);
    g.fillPath (arrow);
}

juce::Font CPKLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // The program's own boxes carry their font, which can be one for Japanese text; the toolkit's
    // boxes get one by height.
    if (auto* own = dynamic_cast<CPKComboBox*> (&box))
        return own->font;
    // Small enough that letters reaching below the line stay inside the box.
    return juce::Font (juce::jmin (0.62f * (float) box.getHeight(), 15.0f));
}

void CPKLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Leaves about the box's height free at the right for the arrow. A box of 120 x 24 gives the
    // label 99 x 22 at 7, 3 in the program's own kind and 96 x 22 at 4, 1 in the toolkit's.
    if (dynamic_cast<CPKComboBox*> (&box) != nullptr)
        label.setBounds (7, 3, box.getWidth() - box.getHeight() + 3, box.getHeight() - 2);
    else
        label.setBounds (4, 1, box.getWidth() - box.getHeight(), box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

void CPKLookAndFeel::measureHint (const juce::String& text, int& width, int& height)
{
    const auto layout = hintLayout (text);
    // Rounded up before the margins of 10 and 6 are added, so that a fraction of a pixel does not
    // cut the last letter or line.
    width = (int) std::ceil (layout.getWidth()) + 10;
    height = (int) std::ceil (layout.getHeight()) + 6;
}

void CPKLookAndFeel::drawHintBox (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (juce::Colour (0xFFFFFFC6u));
    const auto layout = hintLayout (text);
    const float lw = layout.getWidth(), lh = layout.getHeight();
    // Centred in the size given, which leaves 5 pixels at the sides and 3 above and below when
    // that size comes from measureHint.
    layout.draw (g, { ((float) width - lw) / 2.0f, ((float) height - lh) / 2.0f, lw, lh });
}

juce::Rectangle<int> CPKLookAndFeel::getTooltipBounds (const juce::String& text, juce::Point<int> screenPos, juce::Rectangle<int> parentArea)
{
    int w = 0, h = 0;
    measureHint (text, w, h);
    // The hint opens towards the middle of the area. In one 1000 wide, a hint 150 wide goes to 800
    // - 162 = 638 for a pointer at x 800, and to 224 for one at 200. The height works the same
    // way, and constrainedWithin pulls in what still sticks out.
    return juce::Rectangle<int> (screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
                                 screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6, w, h)
        .constrainedWithin (parentArea);
}

void CPKLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    drawHintBox (g, text, width, height);
}

juce::Typeface::Ptr CPKLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    auto family = font.getTypefaceName();
    // The toolkit's default family is a placeholder and not the name of a face, so it is replaced
    // before the lookup.
    if (family == juce::Font::getDefaultSansSerifFontName())
        family = CPKFontManager::latinFamily();
    // In a Japanese interface this overrides whatever family the font asks for, so that a control
    // with a Latin font still shows Japanese letters. It must follow the replacement above, which
    // would otherwise have no say over it but for the placeholder.
    if (auto* fonts = CPKFontManager::instance(); fonts != nullptr && fonts->getLanguageIndex() == CPKFontManager::japanese)
        family = CPKFontManager::japaneseFamily();
    if (auto face = CPKFontManager::typefaceForFamily (family, font.isBold(), font.isItalic()))
        return face;
    // Reached for a family the program has no file for, or a face that could not be read; the
    // toolkit then searches the system's faces.
    return juce::LookAndFeel_V2::getTypefaceForFont (font);
}

std::unique_ptr<juce::LowLevelGraphicsContext> CPKLookAndFeel::createGraphicsContext (const juce::Image& imageToRenderOn, juce::Point<int> origin,
                                                                                      const juce::RectangleList<int>& initialClip)
{
    // Called before the drawing context exists, and so before a component can draw into it.
    CPKFixedSizeHints::aboutToPaint();
    return juce::LookAndFeel_V2::createGraphicsContext (imageToRenderOn, origin, initialClip);
}
