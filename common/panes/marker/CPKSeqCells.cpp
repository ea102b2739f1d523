/*
 * Draws the cells of the marker table and passes what the user does in them back to the list.
 * CPKSeqView fills each component when the table refreshes a row, and the components paint from
 * that stored state. Input returns the other way, through the owner reference or a listener
 * pointer, together with the row and column stored last. Cells are reused for other rows, so those
 * numbers must be set again on each refresh or an action would hit the wrong marker.
 */
#include "common/panes/marker/CPKSeqCells.h"

#include "common/panes/marker/CPKSeqView.h"
#include "common/widgets/CPKComboBox.h"
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKTextButton.h"
#include "common/widgets/CPKWidgetClock.h"
#include "marlow_juce/common/CMBXResource.h"

namespace
{
juce::Colour highlightColour()
{
    return CPKWidgetClock::get().dragHoverColour;
}

// Gives an empty string when there are no resources. Inside CPKSeqTypeComponent the member of the
// same name hides this function.
juce::String text (const char* key)
{
    auto* r = CMBXResource::instance();
    return r != nullptr ? r->getString (key) : juce::String();
}

// One of a picture's two frames: the upper for a plain row, the lower for a selected one.
void drawFrame (juce::Graphics& g, const juce::Image* picture, int x, bool selected)
{
    if (picture == nullptr || ! picture->isValid())
        return;
    // The two frames are stacked, so a picture of 16 by 32 gives a 16 by 16 cell, read from y = 0
    // for a plain row and from y = 16 for a selected one.
    const int w = picture->getWidth(), h = picture->getHeight() / 2;
    g.drawImage (*picture, x, 0, w, h, 0, selected ? h : 0, w, h);
}
} // namespace

void drawSeqColumnSeparator (juce::Graphics& g, int width, int height)
{
    // The line sits on the cell's last pixel column, x = 59 for a width of 60, so cell contents
    // have to leave that column free.
    g.setColour (juce::Colour (0x50000000u));
    g.drawLine ((float) width - 1.0f, 0.0f, (float) width - 1.0f, (float) height);
}

void CPKSeqStatusComponent::paint (juce::Graphics& g)
{
    if (current == 1)
        drawFrame (g, picture, 0, selected);
    drawSeqColumnSeparator (g, getWidth(), getHeight());
}

void CPKSeqTypeComponent::setRowSelected (bool s)
{
    // A change of selection repaints by itself, but picture and text are plain fields: whoever
    // sets them must call repaint as well.
    if (s == selected)
        return;
    selected = s;
    repaint();
}

void CPKSeqTypeComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white);
    g.drawText (text, 0, 1, 18, getHeight(), juce::Justification::centredRight, true);
    drawFrame (g, picture, 20, selected);
    drawSeqColumnSeparator (g, getWidth(), getHeight());
}

CPKSeqListItemLabel::CPKSeqListItemLabel (const juce::String& t) : juce::Label ({}, t)
{
    setColour (juce::Label::textColourId, juce::Colours::white);
}

void CPKSeqListItemLabel::setCellEditable (bool e)
{
    cellEditable = e;
    // A single click opens the editor and a double click has no part in it. The last false means
    // that losing the focus keeps the typed text instead of discarding it.
    setEditable (e, false, false);
}

void CPKSeqListItemLabel::paint (juce::Graphics& g)
{
    if (! isEditableOnSingleClick() && ! isEditableOnDoubleClick())
        setColour (juce::Label::textColourId, juce::Colours::white);
    juce::Label::paint (g);
    drawSeqColumnSeparator (g, getWidth(), getHeight());
    // Drawn last so that the frame lies over the text and the separator.
    if (dragOver)
    {
        g.setColour (highlightColour());
        g.drawRect (getLocalBounds(), 2);
    }
}

bool CPKSeqListItemLabel::isInterestedInDragSource (const SourceDetails& d)
{
    return labelListener != nullptr && labelListener->labelIsInterestedInDragSource (this, d.description.toString());
}

void CPKSeqListItemLabel::itemDragEnter (const SourceDetails&)
{
    dragOver = true;
    repaint();
}

void CPKSeqListItemLabel::itemDragExit (const SourceDetails&)
{
    dragOver = false;
    repaint();
}

void CPKSeqListItemLabel::itemDropped (const SourceDetails& d)
{
    if (labelListener != nullptr)
        labelListener->labelItemDropped (this, d.description.toString(), d.sourceComponent.get(), d.localPosition.x, d.localPosition.y);
    // A drop is not followed by itemDragExit, so the highlight has to be cleared here too.
    dragOver = false;
    repaint();
}

CPKSeqCommandComponent::CPKSeqCommandComponent (CPKSeqView& o, const juce::String& name) : juce::Component (name), owner (o)
{
    lookAndFeel = std::make_unique<CPKLookAndFeelCommand>();
    comboBox = std::make_unique<CPKComboBox>();
    addAndMakeVisible (*comboBox);
    // Item IDs start at 1 because a combo box uses 0 for no selection; the view converts by adding
    // or taking off 1.
    comboBox->addItem (text ("MarkerList_Commands_None"), 1);
    comboBox->addItem (text ("MarkerList_Commands_SieveOn"), 2);
    comboBox->addItem (text ("MarkerList_Commands_SieveOff"), 3);
    comboBox->setLookAndFeel (lookAndFeel.get());
    comboBox->setColour (juce::ComboBox::buttonColourId, juce::Colour (0xFFD3D3D3));
    comboBox->setColour (juce::ComboBox::textColourId, juce::Colours::black);
    comboBox->addListener (this);
    comboBox->setWantsKeyboardFocus (false);
}

CPKSeqCommandComponent::~CPKSeqCommandComponent()
{
    // The box holds a plain pointer to the look-and-feel, so it is detached before either goes.
    comboBox->setLookAndFeel (nullptr);
    comboBox.reset();
    lookAndFeel.reset();
}

void CPKSeqCommandComponent::resized()
{
    // At a width of 90 the box covers x = 1 to 87, which keeps the separator at 89 visible.
    comboBox->setBounds (1, 1, getWidth() - 3, getHeight() - 2);
}

void CPKSeqCommandComponent::setRowAndColumn (int r, int c)
{
    row = r;
    column = c;
    // Without dontSendNotification a mere refresh would reach comboBoxChanged and write the
    // command back to the marker.
    comboBox->setSelectedId (owner.getMarkerCommandItemId (r, c), juce::dontSendNotification);
}

void CPKSeqCommandComponent::setRowSelected (bool)
{
    comboBox->setColour (juce::ComboBox::textColourId, juce::Colours::white);
    repaint();
}

void CPKSeqCommandComponent::setCellEnabled (bool enabled)
{
    setEnabled (enabled);
    comboBox->setEnabled (enabled);
}

void CPKSeqCommandComponent::comboBoxChanged (juce::ComboBox*)
{
    owner.setMarkerCommand (row, column, comboBox->getSelectedId());
}

void CPKSeqLoopComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white);
    const float m = (float) (getWidth() / 2), n = (float) (getHeight() / 2), h = (float) getHeight();
    switch (state)
    {
        // A start points up and an end points down; the full line of state 2 joins them across the
        // rows between.
        case 0:
            g.drawArrow ({ m, h, m, 0.0f }, 2.0f, 10.0f, 10.0f);
            g.drawLine (m, n, m, h, 2.0f);
            break;
        case 1:
            g.drawArrow ({ m, 0.0f, m, h }, 2.0f, 10.0f, 10.0f);
            g.drawLine (m, 0.0f, m, n, 2.0f);
            break;
        case 2: g.drawLine (m, 0.0f, m, h, 2.0f); break;
        default: break;
    }
    drawSeqColumnSeparator (g, getWidth(), getHeight());
}

CPKSeqPreviewComponent::CPKSeqPreviewComponent (const juce::String& name) : juce::Component (name)
{
    lookAndFeel = std::make_unique<juce::LookAndFeel_V4>();
    previewButton = std::make_unique<CPKTextButton> ("Seq", juce::String());
    addAndMakeVisible (*previewButton);
    if (auto* fonts = CPKFontManager::instance())
        previewButton->setFont (fonts->getFont (2));
    previewButton->setButtonText (text ("MarkerList_PreviewButtonText"));
    previewButton->setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF9A9A9A));
    previewButton->setColour (juce::TextButton::textColourOffId, juce::Colours::black);
    previewButton->setWantsKeyboardFocus (false);
    previewButton->setMouseClickGrabsKeyboardFocus (false);
    previewButton->setHintText (text ("Hint_MarkerList_PreviewButton"));
    previewButton->setLookAndFeel (lookAndFeel.get());
    previewButton->setTooltipOffset (5, 5);
    previewButton->addListener (this);
}

CPKSeqPreviewComponent::~CPKSeqPreviewComponent()
{
    // The look-and-feel is freed before the button here, so the button must let go of it first.
    previewButton->setLookAndFeel (nullptr);
    lookAndFeel.reset();
    previewButton.reset();
}

void CPKSeqPreviewComponent::resized()
{
    previewButton->setBounds (3, 1, getWidth() - 6, getHeight() - 2);
}

void CPKSeqPreviewComponent::buttonClicked (juce::Button*)
{
    if (previewListener != nullptr)
        previewListener->previewButtonClicked (this, row, column);
}
