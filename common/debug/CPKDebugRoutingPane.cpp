/*
 * Links a page of sliders to fields of a component it does not own, held by a pointer that turns
 * null when that component is deleted. The constructor builds the children, looks the routing view
 * up once and copies its values into the controls without notifying. From then on
 * sliderValueChanged() carries each move the other way. Speeds and times are just stored in the
 * view, while a margin change also runs relayoutRoutingPane().
 */
#include "common/debug/CPKDebugRoutingPane.h"

#include "common/debug/CPKDebugStyle.h"
#include "common/gui/CPKGuiManager.h"
#include "common/panes/effect/CPKFXRoutingPane.h"

#include <cmath>

using namespace CPKDebugStyle;

namespace
{
// The empty text stands in the box while no id is selected, so a box can look set when it is not:
// alignBox shows "bottom" and popupBox "PopupMenu" although nothing here selects an item in them.
// Ids start at 1 because a ComboBox keeps 0 for "nothing selected".
std::unique_ptr<juce::ComboBox> makeChoice (const char* name, const char* emptyText,
                                            std::initializer_list<std::pair<const char*, int>> entries, const char* tooltip,
                                            juce::ComboBox::Listener* listener)
{
    auto box = std::make_unique<juce::ComboBox> (name);
    box->setEditableText (false);
    box->setJustificationType (juce::Justification::centred);
    box->setTextWhenNothingSelected (emptyText);
    box->setTextWhenNoChoicesAvailable (emptyText);
    for (auto& [text, id] : entries)
        box->addItem (text, id);
    box->setTooltip (tooltip);
    box->addListener (listener);
    return box;
}

// The range starts at 0; the speeds use 0 to 1 in steps of 0.01 and the times 0 to 2000 in whole
// milliseconds. The listener is added last, after the range is in place.
std::unique_ptr<juce::Slider> makeSlider (const char* name, double maximum, double interval, const char* tooltip,
                                          juce::Slider::Listener* listener)
{
    auto slider = std::make_unique<juce::Slider> (name);
    slider->setRange (0.0, maximum, interval);
    slider->setSliderStyle (juce::Slider::LinearHorizontal);
    slider->setTextBoxStyle (juce::Slider::TextBoxRight, false, 40, 16);
    slider->setColour (juce::Slider::thumbColourId, juce::Colours::white);
    slider->setTooltip (tooltip);
    slider->addListener (listener);
    return slider;
}

const char* const startSpeedTip =
    "a value to indicate the relative start speed of the animation. If this is 0, the component will start by "
    "accelerating from rest; higher values mean that it will have an initial speed greater than zero. If the value "
    "if greater than 1, it will decelerate towards the middle of its journey. To move the component at a constant "
    "rate for its entire animation, set both the start and end speeds to 1.0";
const char* const endSpeedTip =
    "a relative speed at which the component should be moving when the animation finishes. If this is 0, the "
    "component will decelerate to a standstill at its final position; higher values mean the component will still "
    "be moving when it stops. To move the component at a constant rate for its entire animation, set both the start "
    "and end speeds to 1.0";
} // namespace

CPKDebugRoutingPane::CPKDebugRoutingPane() : juce::Component ("DebugRoutingPane")
{
    // The children are made in member order, the same order getChild() counts in.
    adopt (*this, rackStyleBox, makeChoice ("ComboBoxUIStyle", "2 racks: lower/lower", { { "1 rack: Effect", 1 }, { "2 racks: Amp/Effect", 2 } },
                                            "select the user-interface style.", this));
    adopt (*this, startSpeedLabel, makeLabel ("LabelStartSpeed", "start speed", 14.0f));
    adopt (*this, endSpeedLabel, makeLabel ("LabelEndSpeed", "end speed\n", 14.0f));
    adopt (*this, movingLabel, makeLabel ("LabelMsToSpendMoving", "ms to spend moving", 14.0f));
    adopt (*this, startSpeedSlider, makeSlider ("SliderStartSpeed", 1.0, 0.01, startSpeedTip, this));
    adopt (*this, unitTestBox, makeChoice ("ComboBoxUnitTest", "not implemented...", { { "not implemented...", 1 } },
                                           "select the unit-test program.", this));
    adopt (*this, endSpeedSlider, makeSlider ("SliderStartSpeed", 1.0, 0.01, endSpeedTip, this));
    endSpeedSlider->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::white);
    adopt (*this, movingSlider, makeSlider ("SliderMsToSpendMoving", 2000.0, 1.0,
                                            "how long, in milliseconds, it should take to arrive at its destination", this));
    adopt (*this, alignBox, makeChoice ("ComboBoxAlign", "bottom", { { "center", 1 }, { "top", 2 }, { "bottom", 3 } },
                                        "select the alignment of modules.", this));
    adopt (*this, alignLabel, makeLabel ("LabelMsToSpendMoving", "align module's Y", 14.0f));
    adopt (*this, fadeOutLabel, makeLabel ("LabelMsToSpendFadeOut", "ms to spend fade-out", 14.0f));
    adopt (*this, fadeOutSlider, makeSlider ("SliderMsToSpendFadeOut", 2000.0, 1.0,
                                             "how long, in milliseconds, it should take to fade out when starting drag.", this));
    adopt (*this, widthLabel, makeLabel ("LabelRoutingAreaWidth", "routing space width", 14.0f));
    // One slider with two thumbs holds both margins: the lower thumb is the left margin, and the
    // distance from the upper thumb to the right end is the right margin. As the range starts at
    // 1, the left margin set here is at least 1, while the right one can be 0.
    auto& width = adopt (*this, widthSlider, std::make_unique<juce::Slider> ("SliderRoutingPaneWidth"));
    width.setRange (1.0, routingScale, 1.0);
    width.setSliderStyle (juce::Slider::TwoValueHorizontal);
    width.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    width.setColour (juce::Slider::thumbColourId, juce::Colours::white);
    width.setTooltip ("set the routing space width.");
    width.addListener (this);
    adopt (*this, rackCaption, makeLabel ("LabelPlaybaskBuffer", "RACK", 18.0f, true));
    adopt (*this, testCaption, makeLabel ("LabelPlaybaskBuffer", "TEST", 18.0f, true));
    adopt (*this, routingCaption, makeLabel ("LabelPlaybaskBuffer", "ROUTING SETTINGS", 18.0f, true));
    adopt (*this, popupCaption, makeLabel ("LabelPlaybaskBuffer", "POPUP MENU or CATALOG", 18.0f, true));
    adopt (*this, popupBox, makeChoice ("ComboBoxUIStyle", "PopupMenu", { { "PopupMenu", 1 }, { "Catalog", 2 } },
                                        "select the user-interface style.", this));
    // Calls resized(), which uses the children unchecked, so this must stay below the last
    // adopt().
    setSize (450, 450);
    // Item ids, not positions: "1 rack: Effect" here, "center" and "top" in alignBox. They stay in
    // the lists but cannot be picked.
    rackStyleBox->setItemEnabled (1, false);
    alignBox->setItemEnabled (1, false);
    alignBox->setItemEnabled (2, false);

    // The routing view of the main window, when there is one; it may go before this page does.
    if (auto* gui = CPKGuiManager::instance())
        routingPane = gui->findListener<CPKFXRoutingPane>();
    // Disables the sliders alone; the choice boxes stay usable without a routing view.
    for (auto* s : { startSpeedSlider.get(), endSpeedSlider.get(), movingSlider.get(), fadeOutSlider.get(), widthSlider.get() })
        s->setEnabled (routingPane != nullptr);
    // Must follow the lookup above, as it returns at once while routingPane is null.
    refreshFromRoutingPane();
}

// Deletes the children in declaration order, where the language by itself would go in reverse.
// lookScope and routingPane are declared before them and so are destroyed after them.
CPKDebugRoutingPane::~CPKDebugRoutingPane()
{
    rackStyleBox.reset();
    startSpeedLabel.reset();
    endSpeedLabel.reset();
    movingLabel.reset();
    startSpeedSlider.reset();
    unitTestBox.reset();
    endSpeedSlider.reset();
    movingSlider.reset();
    alignBox.reset();
    alignLabel.reset();
    fadeOutLabel.reset();
    fadeOutSlider.reset();
    widthLabel.reset();
    widthSlider.reset();
    rackCaption.reset();
    testCaption.reset();
    routingCaption.reset();
    popupCaption.reset();
    popupBox.reset();
}

juce::Component* CPKDebugRoutingPane::getChild (int index) const noexcept
{
    // Keep this list in member order. A new child needs an entry here and a higher bound in the
    // return below, which repeats the array's length of 19.
    juce::Component* all[] = { rackStyleBox.get(), startSpeedLabel.get(), endSpeedLabel.get(), movingLabel.get(),
                               startSpeedSlider.get(), unitTestBox.get(), endSpeedSlider.get(), movingSlider.get(),
                               alignBox.get(), alignLabel.get(), fadeOutLabel.get(), fadeOutSlider.get(),
                               widthLabel.get(), widthSlider.get(), rackCaption.get(), testCaption.get(),
                               routingCaption.get(), popupCaption.get(), popupBox.get() };
    return index >= 0 && index < 19 ? all[index] : nullptr;
}

void CPKDebugRoutingPane::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colour (0x1a000000));
    // The width follows the page, but the panels' y positions are fixed and must match resized():
    // the panel at 30 lies behind popupBox at 40, the one at 101 behind rackStyleBox at 110, the
    // one at 176 behind unitTestBox at 185. The panel from 251 to 411 holds the routing sliders
    // and alignBox.
    const float w = (float) proportionOfWidth (0.95f);
    g.fillRoundedRectangle (10.0f, 30.0f, w, 40.0f, 10.0f);
    g.fillRoundedRectangle (10.0f, 101.0f, w, 40.0f, 10.0f);
    g.fillRoundedRectangle (10.0f, 251.0f, w, 160.0f, 10.0f);
    g.fillRoundedRectangle (10.0f, 176.0f, w, 40.0f, 10.0f);
}

void CPKDebugRoutingPane::resized()
{
    // Places are fixed for the 450 by 450 page set in the constructor; only the four caption
    // widths scale, as with 450 * 0.3911, about 176, for routingCaption.
    rackStyleBox->setBounds (20, 110, 150, 20);
    startSpeedLabel->setBounds (310, 265, 80, 14);
    endSpeedLabel->setBounds (310, 340, 75, 14);
    movingLabel->setBounds (160, 340, 128, 14);
    startSpeedSlider->setBounds (310, 295, 115, 22);
    unitTestBox->setBounds (20, 185, 150, 20);
    endSpeedSlider->setBounds (310, 370, 115, 22);
    movingSlider->setBounds (160, 370, 129, 22);
    alignBox->setBounds (20, 295, 120, 20);
    alignLabel->setBounds (15, 265, 123, 15);
    fadeOutLabel->setBounds (160, 265, 128, 15);
    fadeOutSlider->setBounds (160, 295, 129, 22);
    widthLabel->setBounds (15, 340, 138, 15);
    widthSlider->setBounds (15, 370, 125, 22);
    rackCaption->setBounds (5, 75, proportionOfWidth (0.2222f), 25);
    testCaption->setBounds (5, 145, proportionOfWidth (0.2222f), 25);
    routingCaption->setBounds (5, 220, proportionOfWidth (0.3911f), 25);
    popupCaption->setBounds (5, 5, proportionOfWidth (0.5778f), 25);
    popupBox->setBounds (20, 40, 150, 20);
}

void CPKDebugRoutingPane::sliderValueChanged (juce::Slider* slider)
{
    // Fetched anew on each move, since the routing view may be gone by now; the slider then
    // changes only itself.
    auto* pane = routingPane.getComponent();
    if (pane == nullptr)
        return;
    // Sliders are told apart by pointer, not by component name. The casts to int below lose
    // nothing, because those sliders move in steps of 1.
    if (slider == startSpeedSlider.get())
        pane->startSpeed = (float) slider->getValue();
    else if (slider == endSpeedSlider.get())
        pane->endSpeed = (float) slider->getValue();
    else if (slider == movingSlider.get())
        pane->msToSpendMoving = (int) slider->getValue();
    else if (slider == fadeOutSlider.get())
        pane->msToSpendFadeOut = (int) slider->getValue();
    else if (slider == widthSlider.get())
    {
        // The left margin is stored and laid out first, so this first pass still works with the
        // old right margin.
        pane->routingLeftMargin = (int) slider->getMinValue();
        relayoutRoutingPane();
        // Asks the weak pointer again after the layout calls, because `pane` is a plain pointer
        // and would dangle if the view had been deleted during them.
        if (routingPane == nullptr)
            return;
        // Counts from the right end: with the upper thumb at 800 of 816 the right margin is 16.
        // refreshFromRoutingPane() does the reverse, 816 - 16 = 800.
        pane->routingRightMargin = (int) (slider->getMaximum() - slider->getMaxValue());
        relayoutRoutingPane();
    }
}

// Makes the routing view take up new margins, called once after each margin is written. With no
// view it does nothing.
void CPKDebugRoutingPane::relayoutRoutingPane()
{
    auto* pane = routingPane.getComponent();
    if (pane == nullptr)
        return;
    // Only marks the view for painting, so the drawing itself comes later and shows the state
    // after the calls below.
    pane->repaint();
    pane->updateModuleButtons (false);
    pane->updateModuleNameLabels (false);
    pane->updateModelNameLabels (false);
    pane->placeSelectionFrame (false);
    // Computed after the update calls and ahead of the place calls, so the buttons and labels are
    // placed with the layout for the new margins; the connector arrows are built last.
    pane->computeModuleLayout();
    pane->placeModuleButtons (false);
    pane->placeModuleNameLabels (false);
    pane->placeModelNameLabels (false);
    pane->animateSelectionFrame (false);
    pane->buildConnectorArrows();
}

void CPKDebugRoutingPane::refreshFromRoutingPane()
{
    auto* pane = routingPane.getComponent();
    if (pane == nullptr)
        return;
    // The upper thumb goes first. Nudging is off, so the lower thumb cannot pass it: on a new
    // slider, setting a left margin of 20 first would be held back by an upper thumb not yet
    // moved. Values outside the range are clamped on screen only, so a left margin of 0 shows as 1
    // while the view keeps its 0.
    widthSlider->setMaxValue (routingScale - pane->routingRightMargin, juce::dontSendNotification, false);
    widthSlider->setMinValue (pane->routingLeftMargin, juce::dontSendNotification, false);
    fadeOutSlider->setValue (pane->msToSpendFadeOut, juce::dontSendNotification);
    movingSlider->setValue (pane->msToSpendMoving, juce::dontSendNotification);
    startSpeedSlider->setValue (pane->startSpeed, juce::dontSendNotification);
    endSpeedSlider->setValue (pane->endSpeed, juce::dontSendNotification);
    // Selected by id, so 2 is "2 racks: Amp/Effect". Both boxes get fixed choices, not values from
    // the view, and without a view they stay on their empty text.
    rackStyleBox->setSelectedId (2, juce::dontSendNotification);
    unitTestBox->setSelectedId (1, juce::dontSendNotification);
}

CPKFXRoutingPane* CPKDebugRoutingPane::getRoutingPane() const noexcept
{
    // Null when no view was found or once it has been deleted, so callers must check.
    return routingPane.getComponent();
}
