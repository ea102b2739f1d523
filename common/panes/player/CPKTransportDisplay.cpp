/*
 * Two paths keep the widgets current. guiTick pulls position and length from the player and
 * rewrites the time texts, while clicks, marker list changes and song unloading go through
 * requestDeferredUpdate to updateChildVisibility, which decides what is shown. The constructor
 * builds the children, sets up their pictures and size, and only then registers as a listener,
 * because the handlers use the children without null checks. The GUI manager and the player may
 * each be null, and the code tests for that before using them.
 */
#include "common/panes/player/CPKTransportDisplay.h"

#include "common/panes/marker/CPKPlayerDisplayMarkerLinePane.h"

#include "common/panes/player/CPKPlayerDisplayTimeLinePane.h"
#include "common/panes/player/CPKPlayerPaneText.h"
#include "common/player/CPKAudioPlayerManager.h"
#include "common/widgets/CPKLabel.h"
#include "common/widgets/CPKTextButton.h"
#include "marlow_juce/common/CMBXTimeTexts.h"

namespace
{
void setTextIfChanged (juce::Label& label, const juce::String& text)
{
    if (label.getText() != text)
        label.setText (text, juce::dontSendNotification);
}
} // namespace

CPKTransportDisplay::CPKTransportDisplay()
    : juce::Component ("PKTransportDisplay"),
      guiManager (CPKGuiManager::instance()),
      player (CPKAudioPlayerManager::instance())
{
    auto makeLabel = [this] (const char* name) {
        auto label = std::make_unique<CPKLabel> (name, "00:00");
        addAndMakeVisible (*label);
        label->setJustificationType (juce::Justification::centred);
        label->setEditable (false, false, false);
        label->setColour (juce::Label::textColourId, juce::Colour (0xFF222222));
        label->setColour (juce::TextEditor::textColourId, juce::Colour (0xFF000000));
        label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
        label->setBorderSize ({});
        return label;
    };
    labelRemainingTime = makeLabel ("LabelRemainingTime");
    labelTotalTime = makeLabel ("TotalTime");
    labelCurrentTime = makeLabel ("CurrentTime");

    markerLinePane = std::make_unique<CPKPlayerDisplayMarkerLinePane>();
    addAndMakeVisible (*markerLinePane);

    auto makeButton = [this] (const char* name) {
        auto b = std::make_unique<CPKTextButton> (name, juce::String());
        addAndMakeVisible (*b);
        b->setButtonText ({});
        b->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
        b->addListener (this);
        b->setColour (juce::TextButton::buttonColourId, juce::Colour (0xFFBBBBBB));
        return b;
    };
    buttonEventList = makeButton ("ButtonEventList");
    buttonInsertBlankMarker = makeButton ("ButtonInsertBlankMarker");
    buttonInsertBlankMarker->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xFF444444));

    timeLinePane = std::make_unique<CPKPlayerDisplayTimeLinePane>();
    addAndMakeVisible (*timeLinePane);

    setupImagesAndHints();
    // Going from no size to 378 x 54 runs resized, which places the children and then shows or
    // hides them, so they must all exist by now.
    setSize (378, 54);
    if (guiManager != nullptr)
        guiManager->addListener (this);
    if (player != nullptr)
        player->addListener (this);
}

CPKTransportDisplay::~CPKTransportDisplay()
{
    // Unregistered while the children still exist, since guiTick uses the labels without a null
    // check.
    if (guiManager != nullptr)
        guiManager->removeListener (this);
    if (player != nullptr)
        player->removeListener (this);
    labelTotalTime->removeMouseListener (this);
    labelRemainingTime->removeMouseListener (this);
}

void CPKTransportDisplay::setupImagesAndHints()
{
    using namespace CPKPlayerPaneText;
    buttonInsertBlankMarker->setButtonImage (image (29, "Button_InsertBlankMarker"), 1);
    buttonEventList->setButtonImage (image (29, "Button_EventList"), 2);
    buttonEventList->setFont (font (1));
    buttonInsertBlankMarker->setFont (font (1));
    for (auto* l : { labelRemainingTime.get(), labelTotalTime.get(), labelCurrentTime.get() })
        l->setFont (font (44));
    const bool listShown = guiManager != nullptr && guiManager->isMarkerListShown();
    const std::pair<CPKTextButton*, const char*> hints[] = {
        { buttonInsertBlankMarker.get(), "Hint_PlayerDisplay_CreateBlankMarkerButton" },
        { buttonEventList.get(), listShown ? "Hint_PlayerDisplay_CloseMakrerListButton" : "Hint_PlayerDisplay_OpenMarkerListButton" },
    };
    for (const auto& [button, key] : hints)
    {
        button->setHintText (text (key));
        button->setTooltip ({});
        button->setTooltipOffset (10, 10);
    }
    // Clicks on a label go to the label itself; as its mouse listener this component receives them
    // in mouseDown as well.
    labelTotalTime->addMouseListener (this, false);
    labelRemainingTime->addMouseListener (this, false);
    refuseFocus (*buttonEventList);
    refuseFocus (*buttonInsertBlankMarker);
    // Acts on the press, not the release, so buttonClicked reads the sequence time at the moment
    // the mouse goes down.
    buttonInsertBlankMarker->setTriggeredOnMouseDown (true);
}

void CPKTransportDisplay::resized()
{
    const int w = getWidth();
    const int top = 24 + (guiManager != nullptr ? guiManager->adjustTextOffset (-2) : -2);
    // Both right-hand times share one rectangle, which works because updateChildVisibility shows
    // at most one of them.
    labelRemainingTime->setBounds (w - 38, top, 40, 12);
    labelTotalTime->setBounds (w - 38, top, 40, 12);
    labelCurrentTime->setBounds (0, top, 40, 12);
    // Centred on the width: at 378 this runs from x 30 to 349, between the fixed buttons that end
    // at 18 and start at 353. The time line above it covers 37 to 342.
    markerLinePane->setBounds (w / 2 - 159, 33, 319, 19);
    buttonEventList->setBounds (353, 38, 20, 11);
    buttonInsertBlankMarker->setBounds (7, 38, 11, 11);
    timeLinePane->setBounds (w / 2 - 152, 25, 305, 8);
    updateChildVisibility();
}

void CPKTransportDisplay::updateChildVisibility()
{
    const bool hasSong = player != nullptr && ! player->getCurrentSongId().isNull();
    for (auto* c : std::initializer_list<juce::Component*> { labelCurrentTime.get(), timeLinePane.get(), markerLinePane.get(),
                                                              buttonEventList.get(), buttonInsertBlankMarker.get() })
        CPKPlayerPaneText::setShown (*c, hasSong);
    if (! hasSong)
    {
        CPKPlayerPaneText::setShown (*labelTotalTime, false);
        CPKPlayerPaneText::setShown (*labelRemainingTime, false);
        return;
    }
    CPKPlayerPaneText::setShown (*labelTotalTime, showRemainingTime == 0);
    CPKPlayerPaneText::setShown (*labelRemainingTime, showRemainingTime == 1);
    // The row must be set before the loop below, which takes each caption colour from pictureRow:
    // 1 while the marker list is shown, otherwise 0.
    buttonEventList->pictureRow = guiManager != nullptr && guiManager->isMarkerListShown() ? 1 : 0;
    buttonEventList->repaint();
    for (auto* b : { buttonEventList.get(), buttonInsertBlankMarker.get() })
        b->setTextColour (CPKPlayerPaneText::captionColourForRow (b->pictureRow));
}

void CPKTransportDisplay::guiTick (CPKGuiManager*)
{
    const double position = player != nullptr ? player->getPosition() : 0.0;
    const double length = player != nullptr ? player->getSongLength() : 0.0;
    // Both right-hand texts are made on each tick, whichever is visible, so a switch shows a
    // current time. With length 200 and position 50 the remaining text is a minus sign before the
    // formatted 150; without a player both values are 0.
    const auto current = formatTimeText (position, 0);
    const auto total = formatTimeText (length, 0);
    const auto remaining = "-" + formatTimeText (length - position, 0);
    // Off the message thread, components may be touched only under this lock; the texts are
    // formatted before it so that it is held briefly.
    const juce::MessageManagerLock lock;
    setTextIfChanged (*labelCurrentTime, current);
    setTextIfChanged (*labelTotalTime, total);
    setTextIfChanged (*labelRemainingTime, remaining);
}

void CPKTransportDisplay::mouseDown (const juce::MouseEvent& e)
{
    // originalComponent tells the labels from a click on the pane itself, which changes nothing.
    // The hidden label gets no clicks, so clicking the visible one always switches to the other.
    if (e.originalComponent == labelTotalTime.get())
        showRemainingTime = 1;
    else if (e.originalComponent == labelRemainingTime.get())
        showRemainingTime = 0;
    else
        return;
    requestDeferredUpdate (0);
}

void CPKTransportDisplay::buttonClicked (juce::Button* b)
{
    if (b == buttonEventList.get())
    {
        if (guiManager != nullptr)
            guiManager->toggleMarkerListShown();
        requestDeferredUpdate (0);
    }
    else if (b == buttonInsertBlankMarker.get())
    {
        // The marker takes the sequence time, not the position that guiTick shows.
        if (player != nullptr)
            player->addMarker (player->getSequenceTime(), juce::Uuid::null(), juce::Uuid::null(), 0, 0, false, true);
        requestDeferredUpdate (0);
    }
}
