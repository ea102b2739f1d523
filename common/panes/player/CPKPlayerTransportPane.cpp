/*
 * Builds the transport strip and keeps its controls in line with the player, the sieve, the GUI
 * manager and the search. Clicks and knob moves act on those managers, and the result is then read
 * back by updateControls, or by showPitch and showTempo for a knob, so the controls are copies of
 * the managers' state. A changed library or search text asks for a posted refresh, which ends in
 * updateControls too. Knob values are written without notification, so a refresh does not pass for
 * user input. The play, previous, next and record buttons work through application commands.
 */
#include "common/panes/player/CPKPlayerTransportPane.h"

#include "common/app/CPKPreferences.h"
#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKCommandManager.h"
#include "common/library/CPKLibData.h"
#include "common/library/CPKLibraryManager.h"
#include "common/panes/player/CPKPitchKnob.h"
#include "common/panes/player/CPKPlayerDisplayPane.h"
#include "common/panes/player/CPKPlayerPaneText.h"
#include "common/panes/player/CPKTempoKnob.h"
#include "common/player/CPKAudioPlayerManager.h"
#include "common/widgets/CPKLabel.h"
#include "common/widgets/CPKTextButton.h"
#include "common/widgets/CPKWidgetClock.h"

#include <cmath>

namespace
{
constexpr juce::uint32 buttonColour = 0xFFBBBBBB, buttonOnColour = 0xFF444444;

// Gives an empty string for a null node or one without XML, so callers can compare the result
// without checks of their own.
juce::String attributeOf (CPKLibData* node, const char* name)
{
    auto* xml = node != nullptr ? node->getXml() : nullptr;
    return xml != nullptr ? xml->getStringAttribute (name) : juce::String();
}
} // namespace

// The order matters: all controls first, then their pictures and commands, then setSize, which
// runs resized and with it the first updateControls over all of them. The listeners join at the
// end, when a callback finds a complete pane. Each manager may be null, and the pane then goes
// without what it provides.
CPKPlayerTransportPane::CPKPlayerTransportPane()
    : juce::Component ("PKPlayerTransportPane"),
      preferences (CPKPreferences::instance()),
      guiManager (CPKGuiManager::instance()),
      effects (CPKEffectManager::instance()),
      libraryManager (CPKLibraryManager::instance()),
      player (CPKAudioPlayerManager::instance()),
      search (CPKSearchManager::instance())
{
    searchField = std::make_unique<CPKOSTextEditor> ("pEditorSearch", juce::String());
    searchField->setFont (CPKPlayerPaneText::literalFont ("Arial", 15.0f, false));
    searchField->setJustificationType (juce::Justification::centredLeft);
    searchField->setEditable (false, false, false);
    searchField->setColour (juce::Label::textColourId, juce::Colours::white);
    searchField->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    searchField->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    addAndMakeVisible (*searchField);

    displayPane = std::make_unique<CPKPlayerDisplayPane>();
    addAndMakeVisible (*displayPane);

    searchLabel = std::make_unique<CPKLabel> ("LabelSearch", "Search");
    searchLabel->setFont (CPKPlayerPaneText::literalFont ("Arial", 14.0f, false));
    searchLabel->setJustificationType (juce::Justification::centredLeft);
    searchLabel->setEditable (false, false, false);
    searchLabel->setColour (juce::Label::textColourId, juce::Colour (0xFF333333));
    searchLabel->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    searchLabel->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    addAndMakeVisible (*searchLabel);

    // A focus order of 0 leaves the button without an explicit place in the order. The pane
    // listens to each button made here, though buttonClicked acts on only four of them.
    auto makeButton = [this] (const char* name, int focusOrder, const char* caption) {
        auto b = std::make_unique<CPKTextButton> (name, juce::String());
        if (focusOrder > 0)
            b->setExplicitFocusOrder (focusOrder);
        b->setButtonText (caption);
        // 15 is JUCE's four edge flags together, 1 + 2 + 4 + 8, so the button counts as joined on
        // all sides.
        b->setConnectedEdges (15);
        b->addListener (this);
        b->setColour (juce::TextButton::buttonColourId, juce::Colour (buttonColour));
        b->setColour (juce::TextButton::buttonOnColourId, juce::Colour (buttonOnColour));
        addAndMakeVisible (*b);
        return b;
    };
    buttonPlay = makeButton ("ButtonPlay", 2, "");
    buttonPrev = makeButton ("ButtonPrev", 1, "");
    buttonNext = makeButton ("ButtonNext", 3, "");
    buttonRec = makeButton ("ButtonRec", 4, "");

    // A knob's listeners join through the knob, which tells them of every change itself.
    auto setUpKnob = [this] (CPKKnob& knob, int focusOrder) {
        knob.setExplicitFocusOrder (focusOrder);
        knob.setSliderStyle (juce::Slider::Rotary);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 16);
        knob.setColour (juce::Slider::thumbColourId, juce::Colour (buttonColour));
        knob.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x80FFFFFF));
        knob.addListener (this);
        addAndMakeVisible (knob);
    };
    tempoKnob = std::make_unique<CPKTempoKnob> ("KnobTIme");
    // In percent of the normal speed, without steps; the pitch knob below counts in cents, in
    // steps of 1.
    tempoKnob->setRange (40.0, 160.0, 0.0);
    setUpKnob (*tempoKnob, 9);
    pitchKnob = std::make_unique<CPKPitchKnob> ("KnobPitch");
    pitchKnob->setRange (-770.0, 770.0, 1.0);
    setUpKnob (*pitchKnob, 7);

    buttonPitch = makeButton ("ButtonPitch", 6, "Pitch");
    buttonTempo = makeButton ("ButtonTempo", 8, "Tempo");
    buttonSieve = makeButton ("ButtonSieve", 5, "");
    buttonSieve->setRadioGroupId (1);
    buttonSieve->setColour (juce::TextButton::textColourOffId, juce::Colour (0xFF333333));
    buttonSieveEdit = makeButton ("ButtonSieveEdit", 0, "Edit");

    loadPicturesCommandsAndHints();
    setSize (812, height);
    // Copied only after setSize, as getHeight() is still 0 before it.
    if (guiManager != nullptr)
        guiManager->transportPaneHeight = getHeight();

    if (guiManager != nullptr)
        guiManager->addListener (this);
    if (effects != nullptr)
        effects->addListener (this);
    if (libraryManager != nullptr)
        libraryManager->addListener (this);
    if (player != nullptr)
        player->addListener (this);
    if (search != nullptr)
        search->addListener (this);
}

CPKPlayerTransportPane::~CPKPlayerTransportPane()
{
    if (search != nullptr)
        search->removeListener (this);
    if (player != nullptr)
        player->removeListener (this);
    if (libraryManager != nullptr)
        libraryManager->removeListener (this);
    if (effects != nullptr)
        effects->removeListener (this);
    if (guiManager != nullptr)
        guiManager->removeListener (this);
    // The field is destroyed only after this body has run, so it must not keep a pointer to a pane
    // that is going away.
    searchField->listener = nullptr;
}

void CPKPlayerTransportPane::loadPicturesCommandsAndHints()
{
    using namespace CPKPlayerPaneText;
    if (auto* commands = CPKCommandManager::instance())
    {
        auto& acm = commands->getApplicationCommandManager();
        // The command manager now handles the clicks of these four buttons, which is why
        // buttonClicked leaves them out. The false keeps JUCE from making tooltips out of the
        // commands; the hints are set further down.
        buttonPlay->setCommandToTrigger (&acm, playCommand, false);
        buttonPrev->setCommandToTrigger (&acm, previousCommand, false);
        buttonNext->setCommandToTrigger (&acm, nextCommand, false);
        buttonRec->setCommandToTrigger (&acm, recordCommand, false);
    }

    auto* knobStrip = image (27, "Knob_MainPane");
    tempoKnob->setKnobImage (knobStrip, 101);
    pitchKnob->setKnobImage (knobStrip, 101);
    buttonPrev->setButtonImage (image (29, "Button_PrevNext"), 2);
    buttonNext->setButtonImage (image (29, "Button_PrevNext"), 2);
    buttonPitch->setButtonImage (image (29, "Button_PitchTempo"), 2);
    buttonTempo->setButtonImage (image (29, "Button_PitchTempo"), 2);
    buttonPlay->setButtonImage (image (29, "Button_PlayStop"), 4);
    buttonRec->setButtonImage (image (29, "Button_Rec"), 2);
    buttonSieve->setButtonImage (image (29, "Button_Sieve"), 2);
    buttonSieveEdit->setButtonImage (image (29, "Button_SieveEdit"), 2);
    background = image (0, "PaneBack_Transport");

    // Previous and next share one picture and differ only by row, so these two rows are fixed. The
    // other three are starting values: updateControls sets them from the player, and without a
    // player they stay as they are here.
    setRow (*buttonPrev, 0);
    setRow (*buttonNext, 1);
    setRow (*buttonRec, 0);
    setRow (*buttonPitch, 0);
    setRow (*buttonTempo, 0);
    // A slider starts at 0, which lies below this knob's range of 40 to 160, so the neutral 100
    // percent has to be set. No notification, or it would count as a move by the user.
    tempoKnob->setValue (100.0, juce::dontSendNotification);

    const auto captionFont = font (1);
    for (auto* b : { buttonPitch.get(), buttonTempo.get(), buttonSieveEdit.get() })
        b->setFont (captionFont);
    searchLabel->setFont (font (3));

    buttonPrev->setHintText (text ("Hint_Transport_PrevButton"));
    buttonNext->setHintText (text ("Hint_Transport_NextButton"));
    buttonPlay->setHintText (text ("Hint_Transport_PlayButton"));
    buttonRec->setHintText (text ("Hint_Transport_RecButton"));
    pitchKnob->setHintText (text ("Hint_Player_PitchChangeKnob"));
    tempoKnob->setHintText (text ("Hint_Player_TempoChangeKnob"));
    for (auto* t : std::initializer_list<CPKTooltipCustomizer*> { buttonPrev.get(), buttonNext.get(), buttonPlay.get(),
                                                                   buttonRec.get(), pitchKnob.get(), tempoKnob.get() })
        t->setTooltipOffset (5, 5);

    buttonPitch->setButtonText ("Pitch");
    buttonTempo->setButtonText ("Tempo");
    const int captionY = guiManager != nullptr ? guiManager->adjustTextOffset (-1) : -1;
    for (auto* b : { buttonPitch.get(), buttonTempo.get(), buttonSieveEdit.get() })
        b->setTextOffset (0, captionY);

    const auto focus = CPKWidgetClock::get().dragHoverColour;
    tempoKnob->focusColour = focus.withAlpha (0.5f);
    pitchKnob->focusColour = focus.withAlpha (0.5f);
    for (auto* b : { buttonPlay.get(), buttonPrev.get(), buttonNext.get(), buttonRec.get(), buttonPitch.get(), buttonTempo.get(),
                     buttonSieve.get(), buttonSieveEdit.get() })
    {
        b->setFocusOutlineColour (focus.withAlpha (0.5f));
        refuseFocus (*b);
    }
    searchField->setColour (juce::TextEditor::highlightColourId, focus.withAlpha (0.8f));
    searchField->setColour (juce::TextEditor::focusedOutlineColourId, focus);

    // A double click returns each knob to no change: 0 cents is a pitch ratio of 1, and 100
    // percent a tempo of 1.
    pitchKnob->setDoubleClickReturnValue (true, 0.0);
    tempoKnob->setDoubleClickReturnValue (true, 100.0);
    // The distance in pixels for the whole range: 1540 cents over 1200 pixels is about 1.3 cents
    // per pixel, where JUCE's default of 250 would give about 6.
    pitchKnob->setMouseDragSensitivity (1200);
    // The value text of a continuous slider has 7 decimals; the tooltip keeps one, cut not rounded.
    tempoKnob->trailingCharsToDrop = 6;

    searchField->offsetEditor = true;
    searchField->listener = this;

    for (auto* b : { buttonPlay.get(), buttonPrev.get(), buttonNext.get(), buttonRec.get() })
        b->setDisabledAlpha (0.85f);

    buttonPitch->addShortcut (juce::KeyPress (112));
    buttonTempo->addShortcut (juce::KeyPress (116));
}

// The row is more than a picture: toggleChange reads it back as the button's on or off state, and
// the caption colours are chosen by it.
void CPKPlayerTransportPane::setRow (CPKTextButton& b, int row)
{
    b.pictureRow = row;
    b.repaint();
}

void CPKPlayerTransportPane::paint (juce::Graphics& g)
{
    if (background != nullptr)
        g.drawImageAt (*background, 0, 0);
}

// Apart from the vertical place of the four transport buttons, the layout is fixed and does not
// stretch with the pane. Those buttons are 37 wide at steps of 36, so neighbours overlap by one
// pixel.
void CPKPlayerTransportPane::resized()
{
    const int buttonY = getHeight() / 2 - 16;
    searchField->setBounds (698, 31, 106, 19);
    displayPane->setBounds (173, 6, 378, 54);
    // Starts beyond the pane's initial width of 812, so the label comes into view only in a wider
    // pane.
    searchLabel->setBounds (836, 25, 69, 16);
    buttonPrev->setBounds (14, buttonY, 37, 34);
    buttonPlay->setBounds (50, buttonY, 37, 34);
    buttonNext->setBounds (86, buttonY, 37, 34);
    buttonRec->setBounds (122, buttonY, 37, 34);
    buttonSieve->setBounds (563, 8, 43, 32);
    buttonSieveEdit->setBounds (563, 45, 43, 17);
    buttonPitch->setBounds (615, 8, 36, 17);
    buttonTempo->setBounds (654, 8, 36, 17);
    pitchKnob->setBounds (615, 29, 33, 33);
    tempoKnob->setBounds (654, 29, 33, 33);
    // The constructor's setSize arrives here, which gives the controls their first real state.
    updateControls();
}

// Reads everything anew from the managers, so it can be called at any time on the message thread
// and repeated without harm. A part whose manager is null is skipped and keeps its last state.
void CPKPlayerTransportPane::updateControls()
{
    ++refreshCount;
    updatePlayAndRecordButtons();
    if (player != nullptr)
    {
        setRow (*buttonPitch, player->isPitchChangeEnabled() ? 1 : 0);
        showPitch();
        setRow (*buttonTempo, player->isTempoChangeEnabled() ? 1 : 0);
        showTempo();
    }
    // Has to follow the setRow calls above, since the colour is taken from the row just set.
    buttonPitch->setTextColour (CPKPlayerPaneText::captionColourForRow (buttonPitch->pictureRow));
    buttonTempo->setTextColour (CPKPlayerPaneText::captionColourForRow (buttonTempo->pictureRow));
    if (guiManager != nullptr)
    {
        // The mode is cast without a check, so the GUI manager must return a number that is a
        // valid JUCE slider style.
        const auto style = (juce::Slider::SliderStyle) guiManager->getKnobMode (true);
        tempoKnob->setSliderStyle (style);
        pitchKnob->setSliderStyle (style);
        setRow (*buttonSieveEdit, guiManager->isSieveEditPanelShown() ? 1 : 0);
        buttonSieveEdit->setTextColour (CPKPlayerPaneText::captionColourForRow (buttonSieveEdit->pictureRow));
    }
    if (effects != nullptr)
        setRow (*buttonSieve, effects->isSieveBypassed() ? 0 : 1);
    // The field shows the search's text, except while the user types into it: the search follows
    // the field then, a step behind (the field tells of each change on a later turn of the message
    // loop), and a refresh that came in between (a library chosen just before, a search that told
    // of its text) would write the older text over the keys typed since.
    if (search != nullptr && searchField->getInPlaceEditor() == nullptr)
        searchField->setText (search->getSearchText(), false);
}

// Turns the player's two state numbers into picture rows, blinking and a hint. Play state 2 shows
// row 2, or row 3 when the record state is 2 as well; state 0 shows row 3 only during a recording
// without a song. States 1 and 3 use row 0, and state 1 also blinks. The record button shows row 0
// for state 0 and row 1 for 1 and 2, and only state 1 makes it blink.
void CPKPlayerTransportPane::updatePlayAndRecordButtons()
{
    if (player == nullptr)
        return;
    const int record = player->getRecordState(), play = player->getPlayState();
    const bool withoutSong = player->isRecordingWithoutSong();
    int row = -1, blink = -1;
    const char* hint = "Hint_Transport_PlayButton";
    switch (play)
    {
        case 0: row = record == 2 && withoutSong ? 3 : 0; break;
        case 1: row = 0, blink = 1; break;
        case 2:
            row = record == 2 ? 3 : 2;
            hint = record == 2 ? "Hint_Transport_StopButton" : "Hint_Transport_PauseButton";
            break;
        case 3: row = 0; break;
        default: break;
    }
    // A play state outside 0 to 3 leaves row at -1, and the button then keeps its picture,
    // blinking and hint. The record button below treats unknown states the same way.
    if (row >= 0)
    {
        setRow (*buttonPlay, row);
        buttonPlay->startBlinking (blink, 500);
        buttonPlay->setHintText (CPKPlayerPaneText::text (hint));
    }
    if (record >= 0 && record <= 2)
    {
        setRow (*buttonRec, record == 0 ? 0 : 1);
        buttonRec->startBlinking (record == 1 ? 0 : -1, 500);
    }
}

// Adds the semitones only when the rounded cents are a multiple of 100: 200 gets "(+2 semitone)",
// -300 gets "(-3 semitone)" and 250 gets nothing. A minus sign comes from the number itself, a
// plus has to be added.
juce::String CPKPlayerTransportPane::pitchText (double cents) const
{
    const bool plus = cents > 0.0;
    auto text = juce::String (plus ? "+" : "") + pitchKnob->getTextFromValue (cents) + " cent";
    // The cents come out of a logarithm, so 200 may arrive as 199.9999; rounding first still finds
    // the whole semitone.
    const long n = std::lround (cents); // halves away from zero
    if (n % 100 == 0)
        text << " (" << (plus ? "+" : "") << juce::String ((int) (n / 100)) << " semitone)";
    return text;
}

juce::String CPKPlayerTransportPane::tempoText (double percent) const { return tempoKnob->getTextFromValue (percent) + " %"; }

// Turns the player's frequency ratio into cents: 1.5 gives about 702, and 1 gives 0. The tooltip
// is made from the player's value, not from the knob, which is limited to 770 either way. Needs a
// player, and a ratio above 0 for the logarithm.
void CPKPlayerTransportPane::showPitch()
{
    const double cents = 1200.0 * std::log2 (player->getPitch());
    pitchKnob->setValue (cents, juce::dontSendNotification);
    pitchKnob->setTooltip (pitchText (cents));
}

void CPKPlayerTransportPane::showTempo()
{
    const double percent = 100.0 * player->getTempo();
    // With a notification, sliderValueChanged would run applyTempoKnob, which writes to the player
    // and calls this method again.
    tempoKnob->setValue (percent, juce::dontSendNotification);
    tempoKnob->setTooltip (tempoText (percent));
}

// Takes the new state from the button's row, 0 meaning off, and hands it to the setter passed in.
// With a player, updateControls then sets the row from what the player reports, so the player has
// the last word; without one, the flipped row stands. From C++17 on, noexcept is part of the
// pointer's type, so a setter that loses it no longer fits.
void CPKPlayerTransportPane::toggleChange (CPKTextButton& button, void (CPKAudioPlayerManager::*setEnabled) (bool) noexcept)
{
    const bool on = button.pictureRow == 0;
    setRow (button, on ? 1 : 0);
    if (player != nullptr)
        (player->*setEnabled) (on);
    updateControls();
}

void CPKPlayerTransportPane::togglePitchChange() { toggleChange (*buttonPitch, &CPKAudioPlayerManager::setPitchChangeEnabled); }

void CPKPlayerTransportPane::toggleTempoChange() { toggleChange (*buttonTempo, &CPKAudioPlayerManager::setTempoChangeEnabled); }

// Switching the sieve on may also open its edit panel, if the user's AutoShowEditPane setting says
// so; the setting is off by default. Switching it off leaves the panel as it is.
void CPKPlayerTransportPane::toggleSieve()
{
    if (effects == nullptr)
        return;
    if (effects->isSieveBypassed())
    {
        effects->enableSieve (false);
        if (preferences != nullptr && guiManager != nullptr
            && preferences->getBoolValue ("SieveHelper", "Settings", "AutoShowEditPane", false))
        {
            guiManager->setSieveEditPanelShown (true);
            setRow (*buttonSieveEdit, 1);
            buttonSieveEdit->setTextColour (CPKPlayerPaneText::captionColourForRow (1));
        }
    }
    else
        effects->bypassSieve (false);
    updateControls();
}

void CPKPlayerTransportPane::toggleSieveEditPanel()
{
    if (guiManager == nullptr)
        return;
    // Read before the toggle below, because the button is set to the opposite of this state. The
    // closing updateControls then takes the row from the manager again.
    const bool shown = guiManager->isSieveEditPanelShown();
    setRow (*buttonSieveEdit, shown ? 0 : 1);
    buttonSieveEdit->setTextColour (CPKPlayerPaneText::captionColourForRow (shown ? 0 : 1));
    guiManager->toggleSieveEditPanelShown();
    updateControls();
}

// Shared end of both knob handlers. If the setting under autoKey is on, moving the knob also
// switches the change on, and the button shows row 1; otherwise the button shows the state the
// caller passed in. The caller must have checked player.
void CPKPlayerTransportPane::followKnobChange (const char* autoKey, CPKTextButton& button, bool changeEnabled,
                                               void (CPKAudioPlayerManager::*setEnabled) (bool) noexcept)
{
    // Read anew on every move; the pane never writes it.
    if (preferences != nullptr && preferences->getBoolValue ("Player", "Settings", autoKey, false))
    {
        (player->*setEnabled) (true);
        changeEnabled = true;
    }
    setRow (button, changeEnabled ? 1 : 0);
    button.setTextColour (CPKPlayerPaneText::captionColourForRow (button.pictureRow));
}

void CPKPlayerTransportPane::applyTempoKnob()
{
    if (player == nullptr)
        return;
    // 125 percent becomes a factor of 1.25. The value is set before followKnobChange may switch
    // the change on, so the change starts with the new tempo and not the old one.
    player->setTempo (tempoKnob->getValue() * 0.01);
    followKnobChange ("AutoTempoOn", *buttonTempo, player->isTempoChangeEnabled(), &CPKAudioPlayerManager::setTempoChangeEnabled);
    // Reads the tempo back, so that knob and tooltip show what the player holds.
    showTempo();
}

void CPKPlayerTransportPane::applyPitchKnob()
{
    if (player == nullptr)
        return;
    // The reverse of the formula in showPitch: 1200 cents make an octave, so 700 cents give a
    // ratio of about 1.498. The knob's range of 770 either way covers about 0.641 to 1.560.
    player->setPitch (std::pow (2.0, pitchKnob->getValue() / 1200.0));
    followKnobChange ("AutoPitchOn", *buttonPitch, player->isPitchChangeEnabled(), &CPKAudioPlayerManager::setPitchChangeEnabled);
    showPitch();
}

void CPKPlayerTransportPane::buttonClicked (juce::Button* b)
{
    // The transport buttons act through their commands.
    if (b == buttonPitch.get())
        togglePitchChange();
    else if (b == buttonTempo.get())
        toggleTempoChange();
    else if (b == buttonSieve.get())
        toggleSieve();
    else if (b == buttonSieveEdit.get())
        toggleSieveEditPanel();
}

// The pane writes its knobs without notification, so a call here stands for a move from outside
// the refresh code.
void CPKPlayerTransportPane::sliderValueChanged (juce::Slider* s)
{
    if (s == tempoKnob.get())
        applyTempoKnob();
    else if (s == pitchKnob.get())
        applyPitchKnob();
}

void CPKPlayerTransportPane::handleMessage (const juce::Message& m)
{
    if (CPKPostedMessage::idOf (m) == refreshMessageId)
        updateControls();
}

void CPKPlayerTransportPane::selectedLibraryChanged (CPKLibraryManager*)
{
    // Makes JUCE ask again which commands are available, so that the buttons tied to commands
    // follow the new selection.
    if (auto* commands = CPKCommandManager::instance())
        commands->getApplicationCommandManager().commandStatusChanged();
    postRefresh();
}

void CPKPlayerTransportPane::searchTextChanged (CPKSearchManager*, const juce::String& text)
{
    // Compares with the committed text, so a search the user is still typing can differ and post a
    // refresh. That does no harm, as updateControls leaves the field alone while its editor is
    // open.
    if (searchField->getText() != text)
        postRefresh();
}

// Keeps a copy of the text, which getSearchText returns when there is no search manager. Without
// updateEditor the field keeps what it shows, and only the search changes.
void CPKPlayerTransportPane::setSearchText (const juce::String& text, bool updateEditor)
{
    lastSearchText = text;
    if (search != nullptr)
        search->setSearchText (text);
    if (updateEditor)
        searchField->setText (text, false);
}

juce::String CPKPlayerTransportPane::getSearchText() const { return search != nullptr ? search->getSearchText() : lastSearchText; }

juce::String CPKPlayerTransportPane::getCommittedSearchText() const { return searchField->getText(); }

void CPKPlayerTransportPane::osTextEditorTextChanged (juce::TextEditor& editor)
{
    if (libraryManager == nullptr || search == nullptr)
        return;
    // Typing searches live in local libraries and folders only; an online search waits for Return.
    if (auto* library = libraryManager->getSelectedLibrary (false))
    {
        if (attributeOf (library, "Place").equalsIgnoreCase ("Local"))
            search->setSearchText (editor.getText());
        // A selected library settles the matter: one that is not local ends here without a search,
        // and the folder test below is reached only when no library is selected.
        return;
    }
    auto* node = libraryManager->getSelectedNode();
    auto* xml = node != nullptr ? node->getXml() : nullptr;
    if (xml != nullptr && xml->getTagName() == "Folder")
        search->setSearchText (editor.getText());
}

void CPKPlayerTransportPane::osTextEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (libraryManager == nullptr || search == nullptr)
        return;
    auto* node = libraryManager->getSelectedNode();
    if (node == nullptr)
        return;
    // Clicking elsewhere also commits the field. For an online node that must not start a search,
    // so only a commit by other means, such as Return, goes through; other nodes search either
    // way.
    if (attributeOf (node, "Place") == "Online" && searchField->isCommittingFromOutsideClick())
        return;
    // The text comes from the editor that sent the event, not from the field's committed text.
    search->setSearchText (editor.getText());
}

// Matches the exact component name given in the constructor, such as "ButtonPlay", and returns
// null for other names, the knobs' included. The pane keeps ownership of the button.
CPKTextButton* CPKPlayerTransportPane::getButton (const juce::String& componentName) const
{
    for (auto* b : { buttonPlay.get(), buttonPrev.get(), buttonNext.get(), buttonRec.get(), buttonPitch.get(), buttonTempo.get(),
                     buttonSieve.get(), buttonSieveEdit.get() })
        if (b->getName() == componentName)
            return b;
    return nullptr;
}
