/*
 * Draws one position of the catalog grid and passes mouse presses on to the owning pane with its
 * row and column; it selects no model itself. The setters store sizes and offsets for picture 0,
 * the module, and picture 1, the logo, and updateLayout() turns them into bounds. The selection
 * fill and the hover fill are painted under the children, the outline and the dimming of a
 * disabled cell over them.
 */
#include "common/panes/catalog/CPKCatalogCell.h"

#include "common/panes/catalog/CPKCatalogBasePane.h"
#include "common/panes/effect/CPKFXModule.h"
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKGeneralImageComponent.h"
#include "common/widgets/CPKLabel.h"

CPKCatalogCell::CPKCatalogCell (juce::Component* owner) : ownerPane (owner)
{
    setName ("PKCatalogCell");
    createChildren();
}

CPKCatalogCell::~CPKCatalogCell()
{
    moduleButton.reset();
    logoImage.reset();
    nameLabel.reset();
}

void CPKCatalogCell::createChildren()
{
    // The label first, so that it lies under the pictures.
    nameLabel = std::make_unique<CPKLabel> ("LabelModelName", "test");
    addAndMakeVisible (*nameLabel);
    nameLabel->setJustificationType (juce::Justification::centred);
    nameLabel->setEditable (false, false, false);
    nameLabel->setColour (juce::Label::textColourId, juce::Colours::white);
    if (auto* fonts = CPKFontManager::instance())
        nameLabel->setFont (fonts->getFont (26));

    moduleButton = std::make_unique<CPKFXModule> (true);
    addAndMakeVisible (*moduleButton);
    moduleButton->setDraggable (false);

    logoImage = std::make_unique<CPKGeneralImageComponent>();
    addAndMakeVisible (*logoImage);

    // Hovering or clicking a picture or the name counts as the cell's own event. The cell is not
    // its own listener: it would hear its own events twice.
    for (auto* child : getChildren())
        child->addMouseListener (this, true);

    // The focus stays with the pane, which handles the arrow keys.
    setWantsKeyboardFocus (false);
    // Last, because the new size calls resized() and that uses all three children.
    setSize (136, 110);
}

void CPKCatalogCell::setGridPosition (int r, int c) noexcept
{
    row = r;
    column = c;
}

// Sets the module picture's visibility at once; the logo and the name follow at the next
// updateLayout().
void CPKCatalogCell::setCellEnabled (bool enabled)
{
    setEnabled (enabled);
    moduleButton->setVisible (enabled);
}

// A null image leaves the present picture in place. For picture 0 the size from setPictureSize()
// is applied here, so that call has to come first.
void CPKCatalogCell::setPicture (int picture, juce::Image* image)
{
    if (image == nullptr)
        return;
    if (picture == 0)
    {
        // The same image is not set again, but the size below is applied either way, as it may
        // have changed.
        if (image != shownPicture0)
        {
            moduleButton->setModuleImage (image, {}, false);
            shownPicture0 = image;
        }
        moduleButton->setModuleSize (pictureWidth[0], pictureHeight[0]);
    }
    else if (picture == 1)
    {
        logoImage->setImage (image, false);
    }
}

void CPKCatalogCell::setPictureFitted (int picture, bool fitted)
{
    if (picture < 0 || picture > 1)
        return;
    pictureFitted[(size_t) picture] = fitted;
    if (picture == 0)
    {
        moduleButton->setScaledToFit (fitted);
        // Forced on for a picture that fits its box, the button would have no scale for it: it
        // draws the picture unscaled instead, centred as a fitting picture is.
        const int b = CPKFXModule::border;
        // The box is the button without its border on both sides, and the picture must fit in both
        // directions: in a box of 100 by 60, one drawn at 80 by 50 fits and one at 120 by 50 does
        // not.
        const int boxW = moduleButton->getWidth() - 2 * b, boxH = moduleButton->getHeight() - 2 * b;
        if (fitted && moduleButton->getDrawnWidth() <= boxW && moduleButton->getDrawnHeight() <= boxH)
            moduleButton->setModuleSize (boxW, boxH);
    }
    else if (fitted)
        logoImage->setImageTransform (0.8f, 0.8f, 14.0f, 0.0f);
    else
        logoImage->setImageTransform (1.0f, 1.0f, 0.0f, 0.0f);
}

// Stores the size only; setPicture() applies the one for picture 0.
void CPKCatalogCell::setPictureSize (int picture, int width, int height)
{
    if (picture < 0 || picture > 1)
        return;
    pictureWidth[(size_t) picture] = width;
    pictureHeight[(size_t) picture] = height;
}

void CPKCatalogCell::setPictureOffset (int picture, int x, int y)
{
    if (picture < 0 || picture > 1)
        return;
    pictureX[(size_t) picture] = x;
    pictureY[(size_t) picture] = y;
}

void CPKCatalogCell::setLogoShown (bool shown)
{
    // Remembered apart from the visibility, since updateLayout() hides the logo of a disabled cell
    // and needs the wish again later.
    logoShown = shown;
    logoImage->setVisible (shown);
}

void CPKCatalogCell::setModelName (const juce::String& name)
{
    // Stored in capitals, so getModelName() returns "FENNEL" for "Fennel".
    nameLabel->setText (name.toUpperCase(), false);
}

juce::String CPKCatalogCell::getModelName() const { return nameLabel->getText(); }

void CPKCatalogCell::setNameColour (juce::Colour colour) { nameLabel->setColour (juce::Label::textColourId, colour); }

void CPKCatalogCell::mouseEnter (const juce::MouseEvent&)
{
    // The children's events arrive here as well; the flag avoids a repaint for each repeated
    // enter.
    if (hover)
        return;
    hover = true;
    repaint();
}

void CPKCatalogCell::mouseExit (const juce::MouseEvent&)
{
    if (! hover)
        return;
    hover = false;
    repaint();
}

void CPKCatalogCell::mouseDown (const juce::MouseEvent&)
{
    // An owner that is not a catalog pane is allowed, and the cell then ignores clicks.
    auto* pane = dynamic_cast<CPKCatalogBasePane*> (ownerPane);
    if (pane == nullptr || ! isEnabled())
        return;
    repaint();
    pane->cellClicked (this, row, column);
}

void CPKCatalogCell::mouseDoubleClick (const juce::MouseEvent&)
{
    auto* pane = dynamic_cast<CPKCatalogBasePane*> (ownerPane);
    if (pane == nullptr || ! isEnabled())
        return;
    // JUCE has already delivered this press to mouseDown(), so the pane has the cell selected by
    // now. The call closes the catalog.
    pane->cellDoubleClicked (this, row, column);
}

void CPKCatalogCell::paint (juce::Graphics& g)
{
    if (! isEnabled())
        return;
    if (selected)
    {
        g.fillAll (juce::Colour (selectedFill));
        g.setColour (juce::Colours::black);
        // The band runs from x = -6 to 150, past both sides of a cell 136 wide, and is clipped to
        // the cell.
        g.fillRect (-6, bandY, 156, 7);
    }
    if (hover)
        g.fillAll (juce::Colour (hoverFill));
}

void CPKCatalogCell::paintOverChildren (juce::Graphics& g)
{
    if (! isEnabled())
        g.fillAll (juce::Colour (dimmedFill));
    else if (selected)
    {
        g.setColour (juce::Colour (outlineColour));
        g.drawRect (getLocalBounds(), 4);
    }
}

void CPKCatalogCell::resized()
{
    // At height 110 the name takes y = 92 to 108, which leaves 2 pixels below it.
    nameLabel->setBounds (0, getHeight() - 18, getWidth(), 16);
    updateLayout();
}

void CPKCatalogCell::updateLayout()
{
    const bool e = isEnabled();
    logoImage->setVisible (e && logoShown);
    moduleButton->setVisible (e);
    nameLabel->setVisible (e);
    // A disabled cell keeps its children's old bounds, as none of them is visible.
    if (! e)
        return;

    const int W = getWidth(), H = getHeight();
    const int w = moduleButton->getWidth(), h = moduleButton->getHeight();
    const int fx = pictureX[0], fy = pictureY[0];
    int x = fx, y = fy;
    // Three placements. A fitted picture that the button scales has the whole button centred:
    // width 100 in a cell of 136 gives x = 18 plus the offset. A fitted one drawn unscaled is
    // centred by its drawn size: drawn 90 wide it should start at 23, so the button starts one
    // border further left, and it also sits 5 pixels higher. Without fitting, the offset is the
    // button's top left corner itself.
    if (pictureFitted[0] && moduleButton->isScaledToFit())
    {
        x = (W - w) / 2 + fx;
        y = (H - h) / 2 + fy;
    }
    else if (pictureFitted[0])
    {
        const int b = CPKFXModule::border;
        x = (W - moduleButton->getDrawnWidth()) / 2 - b + fx;
        y = (H - moduleButton->getDrawnHeight()) / 2 - b + fy - 5;
    }
    moduleButton->setBounds (x, y, w, h);

    // The logo keeps its size and is centred, and its offset shifts it from there.
    const int lw = logoImage->getWidth(), lh = logoImage->getHeight();
    logoImage->setBounds (pictureX[1] + (W - lw) / 2, pictureY[1] + (H - lh) / 2, lw, lh);
}
