/*
 * Drives a CPKPlayerTransportPane that is never put on the desktop, and checks both what it shows
 * and what it sets in the player, effect manager, GUI manager and search. A fresh pane is built
 * for each test on top of the base fixture's objects. Changes made in the player or search reach
 * the pane through the message loop, so those tests pump before looking; knob moves with
 * synchronous notification and direct handler calls are checked at once. Where a number or text
 * has to be calculated, Python works it out separately.
 */
#include "PlayerPaneFixture.h"

#include "common/engine/CPKEffectManager.h"
#include "common/panes/player/CPKPitchKnob.h"
#include "common/panes/player/CPKPlayerTransportPane.h"
#include "common/panes/player/CPKTempoKnob.h"
#include "common/widgets/CPKTextButton.h"

#include <cmath>

namespace
{
struct TransportPane : PlayerPaneFixture
{
    std::unique_ptr<CPKPlayerTransportPane> pane;

    void SetUp() override
    {
        // The base comes first: constructing the pane already writes its height into guiManager,
        // so the manager has to exist by then.
        PlayerPaneFixture::SetUp();
        pane = std::make_unique<CPKPlayerTransportPane>();
    }
    void TearDown() override
    {
        // The pane goes before the base takes down the objects it works with.
        pane.reset();
        PlayerPaneFixture::TearDown();
    }
    // The pointer is dereferenced unchecked, so the name has to be one the pane has.
    CPKTextButton& button (const char* name) { return *pane->getButton (name); }
    void setPreference (const char* section, const char* key, bool on)
    {
        CPKPreferences::instance()->setIntValue (section, "Settings", key, on ? 1 : 0);
    }
    // Expected hints are looked up by key, which keeps the tests independent of the wording.
    juce::String text (const char* key) { return CMBXResource::instance()->getString (key); }
};
} // namespace

TEST_F (TransportPane, BuildsItsChildrenAndPublishesItsHeight)
{
    EXPECT_EQ (pane->getName(), "PKPlayerTransportPane");
    EXPECT_EQ (pane->getBounds(), juce::Rectangle<int> (0, 0, 812, 69));
    EXPECT_EQ (guiManager->transportPaneHeight, 69);
    EXPECT_EQ (button ("ButtonPlay").getBounds(), juce::Rectangle<int> (50, 18, 37, 34));
    EXPECT_EQ (button ("ButtonSieve").getBounds(), juce::Rectangle<int> (563, 8, 43, 32));
    EXPECT_EQ (pane->getTempoKnob().getBounds(), juce::Rectangle<int> (654, 29, 33, 33));
    EXPECT_EQ (pane->getSearchField().getBounds(), juce::Rectangle<int> (698, 31, 106, 19));
    EXPECT_EQ (pane->getTempoKnob().getName(), "KnobTIme");
    EXPECT_EQ (button ("ButtonPrev").getImageRow(), 0);
    EXPECT_EQ (button ("ButtonNext").getImageRow(), 1);
    // A button invokes its command by this number, so it has to agree with the number the command
    // is registered under.
    EXPECT_EQ (button ("ButtonPlay").getCommandID(), 200);
    EXPECT_EQ (button ("ButtonRec").getCommandID(), 201);
    EXPECT_EQ (button ("ButtonNext").getCommandID(), 204);
    EXPECT_EQ (button ("ButtonPrev").getCommandID(), 205);
    // The knob counts in percent while the player takes a factor: 100 on the knob is a factor of
    // 1.
    EXPECT_EQ (pane->getTempoKnob().getValue(), 100.0);
    // The focus colour at alpha 0.5 (0x80), the search field's highlight at 0.8 (0xCC).
    EXPECT_EQ (pane->getPitchKnob().focusColour.getAlpha(), 0x80);
    // 0.8 x 255 is 204, which is 0xCC; 0.5 x 255 is 127.5, which goes up to 128, or 0x80.
    EXPECT_EQ (pane->getSearchField().findColour (juce::TextEditor::highlightColourId).getAlpha(), 0xCC);
}

// Every play state against every record state, with and without a song: row, blink and hint.
TEST_F (TransportPane, PlayAndRecordButtonsFollowThePlayerStates)
{
    const char* play = "Hint_Transport_PlayButton";
    struct Row
    {
        // A blink row of -1 means the button does not blink.
        int playState, recordState, playRow, playBlink, recordRow, recordBlink;
        const char* hint;
    };
    // The record columns depend on the record state alone: 0 gives row 0, 1 gives row 1 blinking
    // with row 0, and 2 gives row 1 steady. The play picture needs both states: play state 2 shows
    // row 2, but row 3 once the record state is 2 as well. Play state 3 looks the same as 0.
    const Row withSong[] = {
        { 0, 0, 0, -1, 0, -1, play }, { 0, 1, 0, -1, 1, 0, play }, { 0, 2, 0, -1, 1, -1, play },
        { 1, 0, 0, 1, 0, -1, play },  { 1, 1, 0, 1, 1, 0, play },  { 1, 2, 0, 1, 1, -1, play },
        { 2, 0, 2, -1, 0, -1, "Hint_Transport_PauseButton" }, { 2, 1, 2, -1, 1, 0, "Hint_Transport_PauseButton" },
        { 2, 2, 3, -1, 1, -1, "Hint_Transport_StopButton" },  { 3, 0, 0, -1, 0, -1, play },
        { 3, 1, 0, -1, 1, 0, play }, { 3, 2, 0, -1, 1, -1, play },
    };
    // withoutSong only words the trace; the caller has to bring the player into that situation
    // first.
    auto check = [&] (const Row& r, bool withoutSong) {
        SCOPED_TRACE (juce::String ("play ") + juce::String (r.playState) + " record " + juce::String (r.recordState)
                      + (withoutSong ? " without song" : ""));
        player->setPlayState (r.playState, true);
        player->setRecordState (r.recordState, true);
        // Both states are set before the loop runs, so the buttons are judged on the combination
        // and not on a step between.
        pump (10);
        EXPECT_EQ (button ("ButtonPlay").getImageRow(), r.playRow);
        EXPECT_EQ (button ("ButtonPlay").getBlinkRow(), r.playBlink);
        EXPECT_EQ (button ("ButtonPlay").getHintText(), text (r.hint));
        EXPECT_EQ (button ("ButtonRec").getImageRow(), r.recordRow);
        EXPECT_EQ (button ("ButtonRec").getBlinkRow(), r.recordBlink);
        EXPECT_EQ (button ("ButtonRec").getHintText(), text ("Hint_Transport_RecButton"));
    };
    for (const auto& r : withSong)
        check (r, false);
    // A recording prepared without a song: stopped and recording shows the stop picture.
    ASSERT_TRUE (player->prepareRecording (true));
    // The loop below sets the states directly, starting with record state 0, so this flag has to
    // outlast those changes for the stop picture to appear.
    ASSERT_TRUE (player->isRecordingWithoutSong());
    // Taken by value because one row is altered; the table itself stays as it was.
    for (auto r : withSong)
    {
        // Only the picture changes here: the hint expected with row 3 is still the play hint.
        if (r.playState == 0 && r.recordState == 2)
            r.playRow = 3;
        check (r, true);
    }
    // The last row leaves play state 3 and record state 2, so both go back to 0 before the
    // teardown.
    player->setPlayState (0, true);
    player->setRecordState (0, true);
}

// With the Auto preferences on, moving a knob switches its change on; off, it leaves the switch.
TEST_F (TransportPane, KnobsSetThePlayerAndAutoSwitchTheChange)
{
    // repr prints enough digits to give the same double back. The lines are the tempo factor for
    // 120 percent (about 1.2), the pitch ratio for 300 cents (about 1.1892), and that ratio turned
    // back into cents.
    const auto expected = python ("import math\n"
                                  "print(repr(120*0.01))\n"
                                  "print(repr(2**(300/1200)))\n"
                                  "print(repr(1200*math.log2(2**(300/1200))))\n");
    ASSERT_EQ (expected.size(), 3u);
    setPreference ("Player", "AutoTempoOn", true);
    setPreference ("Player", "AutoPitchOn", false);
    player->setTempoChangeEnabled (false);
    player->setPitchChangeEnabled (false);
    // A synchronous notification calls the listeners before setValue returns, so no pump is needed
    // before the checks.
    pane->getTempoKnob().setValue (120.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (player->getTempo(), expected[0].getDoubleValue());
    EXPECT_TRUE (player->isTempoChangeEnabled());
    EXPECT_EQ (button ("ButtonTempo").getImageRow(), 1);
    EXPECT_TRUE (pane->getTempoKnob().getTooltip().endsWith ("120.0 %"));
    pane->getPitchKnob().setValue (300.0, juce::sendNotificationSync);
    EXPECT_NEAR (player->getPitch(), expected[1].getDoubleValue(), 1e-12);
    // The pitch itself has changed, but with AutoPitchOn off its switch stays where it was.
    EXPECT_FALSE (player->isPitchChangeEnabled());
    EXPECT_EQ (button ("ButtonPitch").getImageRow(), 0);
    // The tolerance covers the way from cents to a ratio and back through the logarithm.
    EXPECT_NEAR (pane->getPitchKnob().getValue(), expected[2].getDoubleValue(), 1e-9);

    setPreference ("Player", "AutoPitchOn", true);
    pane->getPitchKnob().setValue (-200.0, juce::sendNotificationSync);
    EXPECT_TRUE (player->isPitchChangeEnabled());
    EXPECT_EQ (button ("ButtonPitch").getImageRow(), 1);
    setPreference ("Player", "AutoTempoOn", false);
    // The move to 120 switched the tempo change on, so it is put off again; otherwise the check
    // after the next move could not tell whether the preference was obeyed.
    player->setTempoChangeEnabled (false);
    pane->getTempoKnob().setValue (87.56, juce::sendNotificationSync);
    EXPECT_FALSE (player->isTempoChangeEnabled());
    EXPECT_TRUE (pane->getTempoKnob().getTooltip().endsWith ("87.5 %")) << pane->getTempoKnob().getTooltip();

    // The Pitch and Tempo buttons toggle the changes, also through their keys.
    pane->getButton ("ButtonTempo")->triggerClick();
    // triggerClick only posts the click, so nothing happens until the loop runs. Tempo goes from
    // off to on here and pitch from on to off, which covers both directions.
    pump (20);
    EXPECT_TRUE (player->isTempoChangeEnabled());
    pane->getButton ("ButtonPitch")->triggerClick();
    pump (20);
    EXPECT_FALSE (player->isPitchChangeEnabled());
}

// The pitch texts against Python's rounding of the cents and the semitone rule.
TEST_F (TransportPane, PitchAndTempoTexts)
{
    // 99.6 tests that rounding comes before the semitone rule: it becomes 100 and reads "+100 cent
    // (+1 semitone)". 150 and -350 are not whole semitones and get no bracket, and 0 has no sign.
    const double cents[] = { 100, -200, 0, 150, 500, -500, 99.6, -350 };
    std::string code = "import math\n";
    // Adding 0.5 to the size, flooring and putting the sign back rounds halves away from zero,
    // whereas Python's own round takes them to the even number.
    for (double c : cents)
        code += "c=" + juce::String (c).toStdString()
                + "\nn=int(math.copysign(math.floor(abs(c)+0.5),c))\n"
                  "s=('+' if c>0 else '')+str(int(math.copysign(math.floor(abs(c)+0.5),c)))+' cent'\n"
                  "s+=(' ('+('+' if c>0 else '')+str(int(n/100))+' semitone)') if n%100==0 else ''\nprint(s)\n";
    const auto expected = python (code);
    // Each value prints exactly one line, so expected[i] belongs to cents[i].
    ASSERT_EQ (expected.size(), std::size (cents));
    for (size_t i = 0; i < std::size (cents); ++i)
        EXPECT_EQ (pane->pitchText (cents[i]), expected[i]) << cents[i];
    EXPECT_EQ (pane->tempoText (100.0), "100.0 %");
    EXPECT_EQ (pane->tempoText (87.5), "87.5 %");
    // The text is cut after one decimal; rounding would give 87.6.
    EXPECT_EQ (pane->tempoText (87.56), "87.5 %");
}

TEST_F (TransportPane, SieveSwitchAndEditPanel)
{
    auto* engine = CPKEffectManager::instance();
    setPreference ("SieveHelper", "AutoShowEditPane", true);
    engine->bypassSieve (false);
    pump (10);
    // The button has to stand at row 0 here, so that the first click is the one that switches the
    // sieve on.
    EXPECT_EQ (button ("ButtonSieve").getImageRow(), 0);
    // Calling the handler directly runs it before the next line, with no message loop in between.
    pane->buttonClicked (pane->getButton ("ButtonSieve"));
    EXPECT_FALSE (engine->isSieveBypassed());
    EXPECT_TRUE (guiManager->isSieveEditPanelShown());
    EXPECT_EQ (button ("ButtonSieve").getImageRow(), 1);
    // The edit button's picture follows the panel, even when the panel was opened by the other
    // button.
    EXPECT_EQ (button ("ButtonSieveEdit").getImageRow(), 1);
    // Bypassing leaves the panel as it is.
    pane->buttonClicked (pane->getButton ("ButtonSieve"));
    EXPECT_TRUE (engine->isSieveBypassed());
    EXPECT_TRUE (guiManager->isSieveEditPanelShown());
    pane->buttonClicked (pane->getButton ("ButtonSieveEdit"));
    EXPECT_FALSE (guiManager->isSieveEditPanelShown());
    EXPECT_EQ (button ("ButtonSieveEdit").getImageRow(), 0);
    // Without the preference switching on does not show the panel.
    setPreference ("SieveHelper", "AutoShowEditPane", false);
    // The sieve is bypassed and the panel hidden at this point, so a panel seen afterwards could
    // only come from this click.
    pane->buttonClicked (pane->getButton ("ButtonSieve"));
    EXPECT_FALSE (engine->isSieveBypassed());
    EXPECT_FALSE (guiManager->isSieveEditPanelShown());
}

// Typing searches live in local libraries and folders; an online library waits for Return, and a
// click outside does not start it.
TEST_F (TransportPane, SearchRulesFollowTheSelectedPlace)
{
    auto& field = pane->getSearchField();
    field.showInPlaceEditor();
    auto* editor = field.getInPlaceEditor();
    // A label has an editor only while it is being edited, and the loop dereferences this one
    // throughout.
    ASSERT_NE (editor, nullptr);

    struct Place
    {
        const char* place;
        // live means that typing alone reaches the search, onReturn that the text is there after
        // Return.
        bool folder, live, onReturn;
    };
    // Both spellings of the local place must behave alike. The last entry creates a folder, so its
    // place string only labels the trace.
    const Place places[] = { { "Local", false, true, true }, { "local", false, true, true }, { "Online", false, false, true },
                             { "Local", true, true, true } };
    int n = 0;
    for (const auto& p : places)
    {
        SCOPED_TRACE (juce::String (p.place) + (p.folder ? " folder" : ""));
        CPKLibData* node = nullptr;
        if (p.folder)
            node = library->createFolder ("Folder " + juce::String (n), juce::Uuid::null());
        else
            node = library->getLibrary (library->addLibrary ("Lib " + juce::String (n), p.place, juce::Uuid::null(), juce::Uuid::null()), false);
        ASSERT_NE (node, nullptr);
        library->setSelectedLibrary (node, true);
        ASSERT_EQ (library->getSelectedNode(), node);
        // Emptied so that an online library, which ignores typing, can be recognised by the search
        // still being empty.
        search->setSearchText ("");
        // The number makes each text different ("song 0", "song 1"), so one left from the place
        // before cannot pass. It goes up only after the node's name has used it.
        const auto typed = "song " + juce::String (n++);
        // With false the editor sends no change message; the listener call below is the one
        // telling.
        editor->setText (typed, false);
        pane->osTextEditorTextChanged (*editor);
        EXPECT_EQ (search->getSearchText(), p.live ? typed : juce::String());
        pane->osTextEditorReturnKeyPressed (*editor);
        EXPECT_EQ (search->getSearchText(), p.onReturn ? typed : juce::String());
    }
    // Another part of the program changing the text refreshes the field once; the same text again
    // posts nothing.
    field.hideInPlaceEditor (true);
    // Runs the refreshes still waiting from the loop above, so that the count taken next is a
    // steady base.
    pump (20);
    const int before = pane->getRefreshCount();
    search->setSearchText ("from elsewhere");
    pump (20);
    EXPECT_EQ (pane->getRefreshCount(), before + 1);
    EXPECT_EQ (field.getText(), "from elsewhere");
    search->setSearchText ("from elsewhere");
    pump (20);
    EXPECT_EQ (pane->getRefreshCount(), before + 1);
    // The main window's temporary editor commits into the field.
    pane->setSearchText ("typed", true);
    EXPECT_EQ (pane->getCommittedSearchText(), "typed");
    EXPECT_EQ (search->getSearchText(), "typed");
}

// Keys typed after the field told the search of its text, and before the refresh that telling
// posted comes (a busy machine takes the typed keys first), stay in the field: the refresh does not
// write the search's older text over them; the next telling brings the search up to the field.
TEST_F (TransportPane, ARefreshKeepsTheKeysTypedSinceTheSearchWasTold)
{
    auto* node = library->getLibrary (library->addLibrary ("Typed", "Local", juce::Uuid::null(), juce::Uuid::null()), false);
    ASSERT_NE (node, nullptr);
    // A local library makes typing search at once, which the telling below depends on.
    library->setSelectedLibrary (node, true);
    auto& field = pane->getSearchField();
    field.showInPlaceEditor();
    auto* editor = field.getInPlaceEditor();
    ASSERT_NE (editor, nullptr);
    editor->setText ("qu", false);
    pane->osTextEditorTextChanged (*editor);
    // The search now holds "qu", and the refresh posted by that change has not run yet.
    ASSERT_EQ (search->getSearchText(), "qu");
    // Stands for the later keys: the editor changes but the search is not told.
    editor->setText ("quokkatu", false);
    // The waiting refresh runs here, while the search still has "qu" and the editor "quokkatu".
    pump (20);
    EXPECT_EQ (editor->getText(), juce::String ("quokkatu"));
    pane->osTextEditorTextChanged (*editor);
    EXPECT_EQ (search->getSearchText(), "quokkatu");
    // With false the editor's contents are kept and pass into the label as it closes.
    field.hideInPlaceEditor (false);
    EXPECT_EQ (field.getText(), "quokkatu");
}
