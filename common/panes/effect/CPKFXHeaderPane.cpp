/*
 * Builds the header row from one table of buttons and turns manager state into what those buttons
 * show. The constructor creates the selector and the buttons, applies images and hints, and then
 * sizes the pane, which runs the first layout and the first refresh. Later notices raise an atomic
 * flag; guiTick turns it into a deferred update request, and updateButtonStates collects the
 * inputs that applyButtonStates applies. A layout or a click can also refresh directly on the
 * message thread. The about box is owned here too and is closed through a posted message.
 */
#include "common/panes/effect/CPKFXHeaderPane.h"

#include "common/app/CPKKeyEventHandler.h"
#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKAboutPane.h"
#include "common/panes/shell/CPKMainPane.h"
#include "common/gui/CPKWindowHelpers.h"
#include "common/import/CPKSnapshotManager.h"
#include "common/library/CPKFXData.h"
#include "common/library/CPKLibraryManager.h"
#include "common/panes/effect/CPKFXGuitarProgramSelector.h"
#include "common/player/CPKAuditionManager.h"
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKImageManager.h"
#include "common/widgets/CPKModalBasePane.h"
#include "common/widgets/CPKTextButton.h"
#include "common/widgets/CPKWidgetClock.h"
#include "marlow_juce/common/CMBXResource.h"

namespace
{
constexpr int buttonImageGroup = 29;

// Selects the colours the constructor gives a button. The clear row gets a transparent background
// and the others a grey one; step and clear set no text colour because those rows carry no
// caption, pedal starts with dark text and normal with white.
enum class Colours
{
    clear,
    step,
    pedal,
    normal
};

// One row per button, in creation (and z-) order.
struct ButtonRow
{
    const char* name;
    const char* text;    // the caption where the string table has none
    const char* textKey; // the caption's key in the string tables
    juce::Rectangle<int> bounds;
    const char* image;
    // Number of image rows in the strip. In a two-row strip row 0 is the plain look and row 1 the
    // lit one, so a button passed to setLit needs two.
    int rows;
    bool captionFont;
    // Horizontal shift of the caption, applied only where captionFont is set. Snapshot uses -16,
    // as the history button covers its right 18 pixels.
    int textDx;
    Colours colours;
    // Null only for the pedal row, whose hint key setupImagesAndHints picks from the window's
    // state.
    const char* hint;
    int hintDx, hintDy;
};

// Row order is a contract: the accessors in the class and the index constants below address
// buttons by position, so a moved row must be moved there as well. The two menu buttons come last
// so that they lie above their neighbours: Audition spans x 575 to 663 and the riff button 645 to
// 663, so the later one gets the clicks on that shared strip.
const ButtonRow buttonRows[CPKFXHeaderPane::numButtons] = {
    { "ButtonPlektra", "", "", { 666, 20, 149, 25 }, nullptr, 0, false, 0, Colours::clear, "Hint_ShowAbout", 5, 5 },
    { "ButtonProgramUp", "", "", { 346, 14, 20, 20 }, "Button_ProgramUp", 1, false, 0, Colours::step,
      "Hint_FXUtility_SelectPrevProgramButton", 6, 6 },
    { "ButtonProgramDown", "", "", { 346, 34, 20, 20 }, "Button_ProgramDown", 1, false, 0, Colours::step,
      "Hint_FXUtility_SelectNextProgramButton", 6, 6 },
    { "ButtonCompare", "Compare", "Common_Action_Compare", { 510, 14, 66, 19 }, "Button_Compare", 2, true, 0, Colours::normal,
      "Hint_FXUtility_CompareButton", 0, 5 },
    { "ButtonSave", "Save", "Common_Action_Save", { 380, 32, 66, 19 }, "Button_Save", 1, true, -4, Colours::normal, "Hint_FXUtility_SaveButton", 0, 5 },
    { "ButtonSaveAs", "Save As", "Common_Action_SaveAs", { 445, 32, 66, 19 }, "Button_SaveAs", 2, true, -6, Colours::normal,
      "Hint_FXUtility_SaveAsButton", 0, 5 },
    { "ButtonInfo", "Info", "ItemInfoTab_InfoButton", { 380, 14, 66, 19 }, "Button_Info", 2, true, -4, Colours::normal, "Hint_FXUtility_InfoButton", 0, 5 },
    { "ButtonSnapshot", "Snapshot", "Common_Action_Snapshot", { 575, 14, 88, 19 }, "Button_Snapshot", 2, true, -16, Colours::normal,
      "Hint_FXUtility_SnapshotButton", 0, 5 },
    { "ButtonUpload", "Upload", "Common_Action_Upload", { 510, 32, 66, 19 }, "Button_Upload", 2, true, -4, Colours::normal,
      "Hint_FXUtility_UploadButton", 0, 5 },
    { "ButtonAudition", "Audition", "Common_Action_Audition", { 575, 32, 88, 19 }, "Button_Audition", 2, true, -15, Colours::normal,
      "Hint_FXUtility_AuditionButton", 0, 5 },
    // Its name is the marker window's of old; it switches the pedal-settings window.
    { "ButtonMarker", "Pedal", "Common_Action_Pedal", { 445, 14, 66, 19 }, "Button_Pedal", 2, true, -4, Colours::pedal, nullptr, 0, 5 },
    { "ButtonAuditionRIffs", "", "", { 645, 32, 18, 19 }, "Button_AuditionMenu", 1, false, 0, Colours::normal,
      "Hint_FXUtility_AuditionRiffsButton", 0, 5 },
    { "ButtonSnapshotHistory", "", "", { 645, 14, 18, 19 }, "Button_SnapshotMenu", 1, false, 0, Colours::normal,
      "Hint_FXUtility_SnapshotHistoryButton", 0, 5 },
};

constexpr int plektraIndex = 0, programUpIndex = 1, programDownIndex = 2, pedalIndex = 10;

juce::String localised (const juce::String& key)
{
    auto* r = CMBXResource::instance();
    // Without a resource instance the result is empty, which makes the constructor fall back to
    // the caption in the table.
    return r != nullptr ? r->getString (key) : juce::String();
}
} // namespace

CPKFXHeaderPane::Hooks& CPKFXHeaderPane::hooks()
{
    // Built on the first call and shared by all header panes, so replacing a hook affects each of
    // them.
    static Hooks h;
    return h;
}

CPKFXHeaderPane::CPKFXHeaderPane() : juce::Component ("PKFXHeaderPane")
{
    // Any of these may be null; the code tests a manager before using it, so the pane can be built
    // without them.
    guiManager = CPKGuiManager::instance();
    effectManager = CPKEffectManager::instance();
    libraryManager = CPKLibraryManager::instance();
    auditionManager = CPKAuditionManager::instance();
    snapshotManager = CPKSnapshotManager::instance();
    keyEventHandler = CPKKeyEventHandler::instance();

    programSelector = std::make_unique<CPKFXGuitarProgramSelector>();
    addAndMakeVisible (*programSelector);

    for (int i = 0; i < numButtons; ++i)
    {
        const auto& row = buttonRows[i];
        auto& b = buttons[i];
        b = std::make_unique<CPKTextButton> (row.name, juce::String());
        addAndMakeVisible (*b);
        // The two step buttons come first in keyboard traversal, up before down. They are also the
        // only buttons that setupImagesAndHints does not exclude from focus.
        if (i == programUpIndex || i == programDownIndex)
            b->setExplicitFocusOrder (i == programUpIndex ? 1 : 2);
        const auto caption = localised (row.textKey);
        b->setButtonText (caption.isNotEmpty() ? caption : juce::String (row.text));
        if (i != plektraIndex)
            b->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight
                                  | juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
        b->addListener (this);
        const bool clear = row.colours == Colours::clear;
        b->setColour (juce::TextButton::buttonColourId, juce::Colour (clear ? 0x00000000u : 0xFFBBBBBBu));
        b->setColour (juce::TextButton::buttonOnColourId, juce::Colour (clear ? 0x00000000u : 0xFF444444u));
        if (row.colours == Colours::pedal)
            b->setColour (juce::TextButton::textColourOffId, juce::Colour (0xFF222222u));
        else if (row.colours == Colours::normal)
            b->setColour (juce::TextButton::textColourOffId, juce::Colour (0xFFFFFFFFu));
    }

    setupImagesAndHints();
    // Sizing the pane calls resized() at once, which dereferences the selector and every button
    // and then refreshes their states. It must therefore stay after the creation loop and
    // setupImagesAndHints.
    setSize (width, height);

    if (guiManager != nullptr)
        guiManager->fxHeaderHeight = height;

    // Registration comes last, so that no notice reaches a pane whose buttons are still being
    // made.
    if (effectManager != nullptr)
        effectManager->addListener (this);
    if (guiManager != nullptr)
        guiManager->addListener (this);
    if (keyEventHandler != nullptr)
        keyEventHandler->addListener (this);
}

CPKFXHeaderPane::~CPKFXHeaderPane()
{
    // Listeners go first, so that no manager calls into the pane while its members are being
    // destroyed.
    if (keyEventHandler != nullptr)
        keyEventHandler->removeListener (this);
    if (effectManager != nullptr)
        effectManager->removeListener (this);
    if (guiManager != nullptr)
        guiManager->removeListener (this);
    // The about box may still be open when the window goes; its cover lies on the main pane.
    closeAboutWindow();
    programSelector.reset();
    for (auto& b : buttons)
        b.reset();
    // The about button refers to this look without owning it, so the look may go only after the
    // buttons have been deleted.
    plektraButtonLookAndFeel.reset();
}

void CPKFXHeaderPane::setupImagesAndHints()
{
    // paint() draws nothing, so the parent has to paint what lies behind the buttons.
    setOpaque (false);

    // The toolkit's look outlines a button and lightens it under the mouse, whatever its colours;
    // this one is an invisible click area.
    struct ClickAreaLookAndFeel : juce::LookAndFeel_V4
    {
        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
    };
    plektraButtonLookAndFeel = std::make_unique<ClickAreaLookAndFeel>();
    buttons[plektraIndex]->setLookAndFeel (plektraButtonLookAndFeel.get());

    auto* images = CPKImageManager::instance();
    // A missing image manager or strip is tolerated: the button then simply gets no image.
    for (int i = 0; i < numButtons; ++i)
        if (buttonRows[i].image != nullptr && images != nullptr)
            if (auto* strip = images->getImage (buttonImageGroup, buttonRows[i].image))
                buttons[i]->setButtonImage (strip, buttonRows[i].rows);

    const juce::Font caption = CPKFontManager::instance() != nullptr ? CPKFontManager::instance()->getFont (3)
                                                                    : juce::Font (11.5f, juce::Font::bold);
    for (int i = 0; i < numButtons; ++i)
        if (buttonRows[i].captionFont)
        {
            buttons[i]->setFont (caption);
            buttons[i]->setTextOffset (buttonRows[i].textDx, 0);
        }

    programSelector->setHintText (localised ("Hint_FXUtility_SelectProgramFromMenu"));
    const bool pedalShown = guiManager != nullptr && guiManager->isPedalSettingsShown();
    for (int i = 0; i < numButtons; ++i)
    {
        // The pedal row's null hint must not reach localised(), so its key is chosen here: the
        // closing text if the window is shown, the opening text if not.
        const char* key = i == pedalIndex ? (pedalShown ? "Hint_FXUtility_PedalButton_Close" : "Hint_FXUtility_PedalButton_Open")
                                          : buttonRows[i].hint;
        buttons[i]->setHintText (localised (key));
    }

    programSelector->setTooltipOffset (10 - programSelector->getWidth(), 10);
    for (int i = 0; i < numButtons; ++i)
        buttons[i]->setTooltipOffset (buttonRows[i].hintDx, buttonRows[i].hintDy);

    setComponentWantsFocus (this, false);
    setComponentWantsFocus (programSelector.get(), false);
    // Mouse clicks on these buttons should leave the keyboard focus where it is; the step buttons
    // are left out and get a focus outline below.
    for (int i = 0; i < numButtons; ++i)
        if (i != programUpIndex && i != programDownIndex)
            setComponentWantsFocus (buttons[i].get(), false);

    const juce::Colour focus = CPKWidgetClock::get().dragHoverColour.withAlpha (0.5f);
    for (int i : { programUpIndex, programDownIndex })
    {
        buttons[i]->setFocusOutlineColour (focus);
        // A held button starts repeating after 500 ms and then steps every 150 ms, about four
        // steps in the first second (500, 650, 800, 950). The -1 switches off JUCE's speeding up
        // of the repeat.
        buttons[i]->setRepeatSpeed (500, 150, -1);
    }
    auditionRiffsButton()->setImageRow (0);
}

void CPKFXHeaderPane::resized()
{
    programSelector->setBounds (12, 15, 326, 36);
    for (int i = 0; i < numButtons; ++i)
        buttons[i]->setBounds (buttonRows[i].bounds);
    // Each layout also refreshes the states; the one triggered by the constructor gives the
    // buttons their first valid look.
    updateButtonStates();
}

// Changes image row and text colour together, so the caption always matches the picture.
// runWindowCommand uses it to keep a button lit while its window is open.
void CPKFXHeaderPane::setLit (CPKTextButton* button, bool lit)
{
    button->setImageRow (lit ? 1 : 0);
    button->setTextColour (lit ? litTextColour : unlitTextColour);
    button->repaint();
}

void CPKFXHeaderPane::updateButtonStates()
{
    ButtonInputs in;
    // The holder stays in scope for the whole function because the program is still read after the
    // lock below has been released. A non-null program also implies a non-null effectManager, so
    // the block needs no further test.
    auto program = effectManager != nullptr ? effectManager->holdCurrentGuitarProgram() : nullptr;
    in.auditionPlaying = auditionManager != nullptr && auditionManager->isPlaying();
    in.pedalShown = guiManager != nullptr && guiManager->isPedalSettingsShown();
    if (program != nullptr)
    {
        in.hasProgram = true;
        {
            // A changer thread flips these flags under the engine lock.
            CMBXScopedLock guard (effectManager->getEngineLock());
            in.edited = program->isEdited;
            // Despite its name, isSaved is read as "compare is on": the stored version is being
            // heard. buttonClicked toggles compare by passing the opposite of this same flag.
            in.comparing = program->isSaved;
        }
        in.infoChanged = ! program->hasSameInfoAsSaved();
        in.online = effectManager->isCurrentGuitarProgramOnline();
    }
    applyButtonStates (in);
}

// Depends only on its argument and the buttons' present image rows, so it can be driven with
// made-up inputs. The cases are tested in order: no program, online program, then the ordinary
// one; the first two return early.
void CPKFXHeaderPane::applyButtonStates (const ButtonInputs& in)
{
    ++refreshCount;
    if (! in.hasProgram)
    {
        // Nothing to step, compare, save, describe, snapshot or upload.
        for (int i = 0; i < numButtons; ++i)
            if (i != plektraIndex)
                buttons[i]->setEnabled (false);
        // The loop above has switched these two off as well; they work without a program and are
        // turned on again.
        pedalButton()->setEnabled (true);
        auditionButton()->setEnabled (true);
        setLit (pedalButton(), in.pedalShown);
        setLit (auditionButton(), in.auditionPlaying);
        return;
    }

    if (in.online)
    {
        // An online program can be described and auditioned, but not stepped from, compared,
        // saved, snapshotted or uploaded.
        for (auto* b : { infoButton(), auditionButton(), pedalButton(), auditionRiffsButton() })
            b->setEnabled (true);
        for (auto* b : { programUpButton(), programDownButton(), compareButton(), saveButton(), saveAsButton(),
                         snapshotButton(), uploadButton(), snapshotHistoryButton() })
            b->setEnabled (false);
        setLit (auditionButton(), in.auditionPlaying);
        return;
    }

    // Image rows are set before the colour loop below, which derives each text colour from the row
    // it finds.
    compareButton()->setImageRow (in.comparing ? 1 : 0);
    pedalButton()->setImageRow (in.pedalShown ? 1 : 0);
    auditionButton()->setImageRow (in.auditionPlaying ? 1 : 0);

    for (auto* b : { programUpButton(), programDownButton(), infoButton(), snapshotButton(), auditionButton(), pedalButton(),
                     auditionRiffsButton(), snapshotHistoryButton() })
        b->setEnabled (true);
    // Compare stays enabled while comparing, even with no edits flagged, or the user could not
    // switch back.
    compareButton()->setEnabled (in.edited || in.comparing);
    // Changed information alone is enough to save. With edited true and comparing false both
    // Compare and Save are enabled; once comparing turns true, Save goes off and Compare stays on.
    saveButton()->setEnabled (! in.comparing && (in.edited || in.infoChanged));
    saveAsButton()->setEnabled (! in.comparing);
    uploadButton()->setEnabled (! in.comparing);

    // Info, Upload, Save As and Snapshot had no row set above, so they keep the one they have. A
    // refresh that runs while runWindowCommand has a button lit therefore leaves it lit.
    for (auto* b : { compareButton(), pedalButton(), infoButton(), uploadButton(), saveAsButton(), auditionButton(), snapshotButton() })
    {
        b->setTextColour (b->getImageRow() != 0 ? litTextColour : unlitTextColour);
        b->repaint();
    }
    // Save has a one-row strip and no lit look, so its caption keeps the unlit colour.
    saveButton()->setTextColour (unlitTextColour);
    saveButton()->repaint();
}

// Testing and clearing the flag is one atomic step. Ten notices before a tick cause one refresh,
// and a notice that lands just after the exchange raises the flag again for the next tick instead
// of being lost.
void CPKFXHeaderPane::guiTick (CPKGuiManager*)
{
    // Runs before the tick's deferred pass, so a notice between two ticks costs one refresh.
    if (refreshPending.exchange (false, std::memory_order_acq_rel))
    {
        deferredUpdateValue = 0;
        deferredUpdateRequested = true;
    }
}

// Completes the refresh that guiTick asked for. The value is ignored because the states are read
// afresh from the managers.
void CPKFXHeaderPane::deferredUpdate (int) { updateButtonStates(); }

void CPKFXHeaderPane::keyHandled (CPKKeyEventHandler*)
{
    // The shortcut uploads even while the button is disabled: while comparing, what goes out is the
    // program as heard, the stored version; an online program is stopped by the ownership check.
    uploadCurrentProgram (uploadButton());
}

//==================================================================================================
// About box

void CPKFXHeaderPane::openAboutWindow()
{
    // Only one about box exists at a time; a second click while it is open does nothing.
    if (aboutPane != nullptr)
        return;
    juce::Component* over = findParentComponentOfClass<CPKMainPane>();
    if (over == nullptr)
        over = getTopLevelComponent();
    aboutPane = std::make_unique<CPKAboutPane>();
    // The cover returned here becomes ours, while the about pane is passed as a plain pointer and
    // stays owned by aboutPane.
    aboutCover.reset (CPKModalBasePane::showOverMainPane (aboutPane.get(), over));
    // The about box asks from inside its own event handling; it is deleted once that has returned.
    aboutPane->closeRequested = [safe = SafePointer<CPKFXHeaderPane> (this)] {
        // The header may be deleted before the posted message runs, so the message carries a
        // SafePointer and checks it first.
        juce::MessageManager::callAsync ([safe] {
            if (safe != nullptr)
                safe->closeAboutWindow();
        });
    };
    // JUCE can give keyboard focus only to a component that is actually on screen.
    if (aboutPane->isShowing())
        aboutPane->grabKeyboardFocus();
}

// Does nothing when no box is open, so both the posted close request and the destructor may call
// it.
void CPKFXHeaderPane::closeAboutWindow()
{
    if (aboutPane != nullptr)
        aboutPane.reset();
    if (aboutCover != nullptr)
        aboutCover.reset();
}
