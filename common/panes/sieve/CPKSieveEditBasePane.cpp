/*
 * Builds the frame shared by the Sieve edit pages and ties its buttons to the effect engine, the
 * library and the GUI manager. Clicks change the engine or library, and the buttons are then
 * redrawn from the state the engine reports, so the pane keeps no copy of that state. Engine
 * notices go through messages the pane posts to itself, and the handler reads the state afresh.
 * Saving captures the engine's current program, writes it over its library item or adds it as a
 * new one, and applies the result. The managers may be absent, so the code checks the pointers it
 * got from them before use.
 */
#include "common/panes/sieve/CPKSieveEditBasePane.h"

#include <utility>

#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKAlerts.h"
#include "common/gui/CPKCommandManager.h"
#include "common/gui/CPKDialogService.h"
#include "common/gui/CPKKeyPressAdapter.h"
#include "common/gui/CPKLocalizationGui.h"
#include "common/gui/CPKPostedMessage.h"
#include "common/gui/CPKWindowHelpers.h"
#include "common/library/CPKLibraryManager.h"
#include "common/library/CPKSieveData.h"
#include "common/online/CPKAccountValidator.h"
#include "common/panes/sieve/CPKSieveProgramSelector.h"
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKImageManager.h"
#include "common/widgets/CPKTextButton.h"
#include "common/widgets/CPKWidgetClock.h"
#include "marlow_juce/common/CMBXResource.h"

namespace
{
// The parameter kind for reading and writing Sieve values, and also the filter that makes
// parameterChanged ignore notices about other effects.
constexpr int sieveKind = 4;
constexpr int buttonGroup = 29;
constexpr juce::uint32 litText = 0xFF00A0FFu, plainText = 0xFFFFFFFFu;

// Without a font manager the captions still get a usable font, bold at height 11.
juce::Font fontKind (int kind)
{
    auto* fonts = CPKFontManager::instance();
    return fonts != nullptr ? fonts->getFont (kind) : juce::Font (11.0f, juce::Font::bold);
}

juce::Image* buttonPicture (const char* name)
{
    auto* images = CPKImageManager::instance();
    return images != nullptr ? images->getImage (buttonGroup, name) : nullptr;
}

// Lit means picture row 1 and the blue caption, unlit means row 0 and white. The row is a plain
// field, so the repaint is what makes a new value show.
void light (CPKTextButton& b, bool on)
{
    b.pictureRow = on ? 1 : 0;
    b.setTextColour (on ? litText : plainText);
    b.repaint();
}

// Saves a copy of the program under a new ID as a new library item and applies it.
void saveCopyAsNewProgram (juce::Component*, CPKLibData*, int, int)
{
    // The arguments are ignored: what gets saved is the engine's current program, edits included,
    // and not the object passed in.
    auto* engine = CPKEffectManager::instance();
    auto* library = CPKLibraryManager::instance();
    if (engine == nullptr || library == nullptr)
        return;
    auto* copy = engine->captureSieveProgram (true);
    if (copy == nullptr)
        return;
    CPKLibData* target = nullptr;
    {
        // The tree lock covers just the search by name and is released before addItem runs.
        CMBXScopedLock tree (library->getTreeLock());
        target = library->findMasterLibrary ("Sieve");
    }
    auto* added = target != nullptr ? library->addItem (copy, target) : nullptr;
    if (added == nullptr)
    {
        // The captured copy still belongs to this function when there is no target or the add
        // fails, so it is released here. After a successful add it is not released here.
        copy->release();
        return;
    }
    engine->applySieveProgram (added, true);
}
} // namespace

// Returns a reference to one shared function object, so assigning to it replaces the dialog for
// both pages. It starts out as saveCopyAsNewProgram, and an empty function makes Save As open
// nothing.
std::function<void (juce::Component*, CPKLibData*, int, int)>& CPKSieveEditBasePane::itemInfoDialog()
{
    static std::function<void (juce::Component*, CPKLibData*, int, int)> dialog = saveCopyAsNewProgram;
    return dialog;
}

// The order matters. The resource is fetched before the first button because captions are
// translated through it, and all children exist before setupImagesAndHints dereferences them.
// setSize comes after that because it calls resized, which uses frameButtons. The listeners are
// added last, so notices find a finished frame.
CPKSieveEditBasePane::CPKSieveEditBasePane()
{
    setName ("PKSieveEditBasePane");
    resource = CMBXResource::instance();
    guiManager = CPKGuiManager::instance();
    effectManager = CPKEffectManager::instance();
    libraryManager = CPKLibraryManager::instance();

    // A focus order of 0 leaves the button without an explicit one. An empty caption matches no
    // key in modeCaption and stays empty.
    auto make = [this] (std::unique_ptr<CPKTextButton>& b, const char* name, const juce::String& caption, int focusOrder, int edges) {
        b = std::make_unique<CPKTextButton> (name, juce::String());
        b->setButtonText (modeCaption (caption));
        if (focusOrder > 0)
            b->setExplicitFocusOrder (focusOrder);
        b->setConnectedEdges (edges);
        b->addListener (this);
    };
    // Reduce and Extract are joined along the edge where they meet, so they look like two halves
    // of one switch.
    make (reduceButton, "reduceButton", "Reduce", 1, juce::Button::ConnectedOnRight);
    make (extractButton, "extractButton", "Extract", 2, juce::Button::ConnectedOnLeft);
    // 15 is the sum of JUCE's four connected-edge flags, 1 + 2 + 4 + 8, so the button counts as
    // joined on all sides.
    make (easyOrExpertButton, "easyOrExpertButtonExpertButton", "Expert", 0, 15);
    make (closeButton, "closeButton", {}, 0, 15);
    make (saveButton, "saveButton", "Save", 0, 15);
    make (saveAsButton, "saveAsButton", "Save As", 0, 15);
    make (powerButton, "powerButton", {}, 1, 15);
    for (auto* b : { easyOrExpertButton.get(), saveButton.get(), saveAsButton.get() })
        b->setColour (juce::TextButton::textColourOffId, juce::Colour (plainText));
    for (auto* b : { reduceButton.get(), extractButton.get(), easyOrExpertButton.get(), closeButton.get(), saveButton.get(),
                     saveAsButton.get(), powerButton.get() })
        addAndMakeVisible (*b);
    programSelector = std::make_unique<CPKSieveProgramSelector>();
    addAndMakeVisible (*programSelector);
    make (programUpButton, "ButtonProgramUp", {}, 1, 15);
    make (programDownButton, "ButtonProgramDown", {}, 2, 15);
    for (auto* b : { powerButton.get(), programUpButton.get(), programDownButton.get() })
    {
        b->setColour (juce::TextButton::buttonColourId, juce::Colour (0xFFBBBBBBu));
        b->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xFF444444u));
    }
    addAndMakeVisible (*programUpButton);
    addAndMakeVisible (*programDownButton);

    setupImagesAndHints();
    // This runs resized and, through it, updateControls. During construction the virtual call
    // reaches this class's version, not a page's override, so page controls are not touched before
    // they exist.
    setSize (paneWidth, paneHeight);
    if (guiManager != nullptr)
        guiManager->addListener (this);
    if (effectManager != nullptr)
        effectManager->addListener (this);
}

// Listeners go first, so that no notice is delivered to a pane whose buttons are already gone. The
// key listener removed here is the one setupImagesAndHints added.
CPKSieveEditBasePane::~CPKSieveEditBasePane()
{
    if (effectManager != nullptr)
        effectManager->removeListener (this);
    if (guiManager != nullptr)
        guiManager->removeListener (this);
    if (auto* commands = CPKCommandManager::instance())
        removeKeyListener (commands->getApplicationCommandManager().getKeyMappings());
    programSelector.reset();
    programUpButton.reset();
    programDownButton.reset();
    reduceButton.reset();
    extractButton.reset();
    easyOrExpertButton.reset();
    closeButton.reset();
    saveButton.reset();
    saveAsButton.reset();
    powerButton.reset();
    // These are plain pointers to the buttons just destroyed, so the list must not outlive them.
    frameButtons.clear();
}

void CPKSieveEditBasePane::setupImagesAndHints()
{
    if (auto* commands = CPKCommandManager::instance())
    {
        // JUCE asks the target for its commands during this call, so getAllCommands and
        // getCommandInfo run while the pane is still being constructed.
        commands->getApplicationCommandManager().registerAllCommandsForTarget (this);
        addKeyListener (commands->getApplicationCommandManager().getKeyMappings());
    }
    // The order is relied on elsewhere: updateModeButtons takes index 1 as Reduce and index 2 as
    // Extract. New buttons belong at the end.
    frameButtons = { powerButton.get(), reduceButton.get(), extractButton.get(), easyOrExpertButton.get(),
                     closeButton.get(), saveButton.get(), saveAsButton.get() };

    const auto focus = CPKWidgetClock::get().dragHoverColour.withAlpha ((juce::uint8) 0x80);
    programUpButton->setFocusOutlineColour (focus);
    programDownButton->setFocusOutlineColour (focus);
    for (auto* b : { reduceButton.get(), extractButton.get(), saveButton.get(), saveAsButton.get(), easyOrExpertButton.get() })
        b->setFont (fontKind (1));
    reduceButton->setTextOffset (-1, 0);
    extractButton->setTextOffset (1, 0);
    saveButton->setTextOffset (-7, 0);
    saveAsButton->setTextOffset (-6, 0);

    powerButton->setButtonImage (buttonPicture ("Button_PickupMetronome"), 2);
    reduceButton->setButtonImage (buttonPicture ("Button_SieveReduce"), 2);
    extractButton->setButtonImage (buttonPicture ("Button_SieveExtract"), 2);
    easyOrExpertButton->setButtonImage (buttonPicture ("Button_SieveEasyOrExpert"), 2);
    saveButton->setButtonImage (buttonPicture ("Button_SieveSave"), 1);
    saveAsButton->setButtonImage (buttonPicture ("Button_SieveSaveAs"), 2);
    closeButton->setButtonImage (buttonPicture ("Button_ClosePane"), 1);
    applyImageToControl (programUpButton.get(), buttonGroup, "Button_SieveProgramUp", 1);
    applyImageToControl (programDownButton.get(), buttonGroup, "Button_SieveProgramDown", 1);
    if (resource != nullptr)
        backgroundPicture = resource->loadImage ("PaneBack_SieveEditBase", "png");

    powerButton->setTooltip (text ("Hint_Sieve_SieveOnOffButton"));
    reduceButton->setTooltip (text ("Hint_Sieve_ReducerButton"));
    extractButton->setTooltip (text ("Hint_Sieve_ExtractorButton"));
    saveButton->setTooltip (text ("Hint_FXUtility_SaveButton"));
    saveAsButton->setTooltip (text ("Hint_FXUtility_SaveAsButton"));
    setLocalizedControlText (programUpButton.get(), "Hint_Sieve_SelectPrevProgramButton");
    setLocalizedControlText (programDownButton.get(), "Hint_Sieve_SelectNextProgramButton");
    programSelector->setHintText (text ("Hint_Sieve_SelectProgramFromMenu"));
    for (auto* b : { powerButton.get(), reduceButton.get(), extractButton.get(), saveButton.get(), saveAsButton.get(),
                     programUpButton.get(), programDownButton.get() })
        b->setTooltipOffset (6, 6);
    easyOrExpertButton->setTooltipOffset (-70, 18);
    programSelector->setTooltipOffset (-195, 10);

    setWantsKeyboardFocus (true);
    // The frame buttons refuse keyboard focus, even on a click, so that keys keep going to the
    // pane and its shortcuts. The program up and down buttons are not in this list.
    for (auto* b : frameButtons)
    {
        b->setWantsKeyboardFocus (false);
        b->setMouseClickGrabsKeyboardFocus (false);
    }
}

// An empty result means no resource or no translation. Callers that need visible words, such as
// modeCaption and the failure message in saveProgram, test for it and fall back to English.
juce::String CPKSieveEditBasePane::text (const juce::String& key) const
{
    return resource != nullptr ? resource->getString (key) : juce::String();
}

// Without an engine every parameter reads as 0, which updateModeButtons shows as Reduce.
float CPKSieveEditBasePane::sieveParameter (int index) const
{
    return effectManager != nullptr ? effectManager->getParameterValue (sieveKind, index, -1) : 0.0f;
}

void CPKSieveEditBasePane::setSieveParameter (int index, double value)
{
    if (effectManager != nullptr)
        effectManager->setParameterValue (sieveKind, index, value, -1, true);
}

// The message carries this pane's address, which handleMessage checks. JUCE takes ownership of the
// message and delivers it later on the message thread, or drops it if the pane has been destroyed
// by then.
void CPKSieveEditBasePane::postToSelf (int id) { postMessage (new CPKPostedMessage (id, 0, 0, this)); }

bool CPKSieveEditBasePane::hasCurrentProgram() const
{
    return effectManager != nullptr && effectManager->holdCurrentSieveProgram() != nullptr;
}

bool CPKSieveEditBasePane::currentProgramChanged() const
{
    auto program = effectManager != nullptr ? effectManager->holdCurrentSieveProgram() : nullptr;
    // The engine brings the edited state up to date after every Sieve parameter it sets.
    return program != nullptr && program->isChanged;
}

//==================================================================================================
// Layout, painting, refresh

void CPKSieveEditBasePane::layoutFrame()
{
    powerButton->setBounds (18, 12, 19, 19);
    reduceButton->setBounds (135, 13, 54, 19);
    extractButton->setBounds (189, 13, 54, 19);
    programSelector->setBounds (258, 12, 208, 24);
    programUpButton->setBounds (468, 12, 16, 13);
    programDownButton->setBounds (468, 25, 16, 13);
    closeButton->setBounds (487, 11, 13, 13);
    easyOrExpertButton->setBounds (20, 195, 71, 17);
    saveButton->setBounds (341, 195, 71, 17);
    saveAsButton->setBounds (411, 195, 71, 17);
}

// Besides real size changes, the mode manager calls this directly to lay out and refresh a page
// before showing it, so it must work when the size is unchanged. A page that overrides
// updateControls is refreshed through the virtual call.
void CPKSieveEditBasePane::resized()
{
    layoutFrame();
    updateControls();
}

void CPKSieveEditBasePane::paint (juce::Graphics& g)
{
    if (backgroundPicture.isValid())
        g.drawImageAt (backgroundPicture, 0, 0);
}

void CPKSieveEditBasePane::updateModeButtons()
{
    // Parameter 0 selects the mode. The cast drops the fraction, so 0.9 counts as 0 and lights
    // Reduce, while 1.0 lights Extract.
    const bool extract = (int) sieveParameter (0) != 0;
    // Both halves go dark first, so exactly one is lit afterwards whichever was lit before.
    light (*frameButtons[1], false);
    light (*frameButtons[2], false);
    light (extract ? *extractButton : *reduceButton, true);
}

void CPKSieveEditBasePane::updateControls()
{
    updateModeButtons();
    // The power picture is lit only when there is an engine and the Sieve is not bypassed.
    powerButton->pictureRow = effectManager != nullptr && ! effectManager->isSieveBypassed() ? 1 : 0;
    powerButton->repaint();
    updateSaveButtons();
}

// Save needs a current program that is not an online one and has unsaved edits; Save As needs only
// the first two. hasCurrentProgram is false without an engine, so the engine pointer is not
// dereferenced in that case.
void CPKSieveEditBasePane::updateSaveButtons()
{
    // Without a current program there is nothing to save over or copy.
    if (! hasCurrentProgram() || effectManager->isCurrentSieveProgramOnline())
    {
        saveButton->setEnabled (false);
        saveAsButton->setEnabled (false);
        return;
    }
    saveButton->setEnabled (currentProgramChanged());
    saveAsButton->setEnabled (true);
}

// The English words act as the lookup key and must match the table exactly, including case. Words
// outside the table come back unchanged.
juce::String CPKSieveEditBasePane::modeCaption (const juce::String& english) const
{
    // A table without the caption's key keeps the English.
    static const std::pair<const char*, const char*> keys[] = {
        { "Reduce", "Common_Action_Reduce" }, { "Extract", "Common_Action_Extract" }, { "Expert", "Common_Action_Expert" },
        { "Easy", "Common_Action_Easy" },     { "Save", "Common_Action_Save" },       { "Save As", "Common_Action_SaveAs" },
    };
    for (const auto& [word, key] : keys)
        if (english == word)
        {
            const auto caption = text (key);
            return caption.isNotEmpty() ? caption : english;
        }
    return english;
}

void CPKSieveEditBasePane::setModeButtonText (const juce::String& english)
{
    // The comparison is made on the translated caption, so a page may call this on each refresh
    // without causing a needless repaint.
    const auto caption = modeCaption (english);
    if (easyOrExpertButton->getButtonText() != caption)
    {
        easyOrExpertButton->setButtonText (caption);
        easyOrExpertButton->repaint();
    }
}

void CPKSieveEditBasePane::setModeButtonHint (const juce::String& key) { easyOrExpertButton->setTooltip (text (key)); }

//==================================================================================================
// Buttons

void CPKSieveEditBasePane::buttonClicked (juce::Button* b)
{
    if (b == reduceButton.get())
        reduceButtonClicked (b);
    else if (b == extractButton.get())
        extractButtonClicked (b);
    else if (b == easyOrExpertButton.get())
    {
        // Switching pages and closing concern the whole window, so the pane only asks the GUI
        // manager and does not hide itself.
        if (guiManager != nullptr)
            guiManager->toggleSieveEditMode();
    }
    else if (b == closeButton.get())
    {
        if (guiManager != nullptr)
            guiManager->setSieveEditPanelShown (false);
    }
    else if (b == saveButton.get())
        saveProgram();
    else if (b == saveAsButton.get())
        saveProgramAs();
    else if (b == powerButton.get())
        togglePower (true);
    else if (b == programUpButton.get())
    {
        if (effectManager != nullptr)
            effectManager->selectPreviousSieveProgram();
    }
    else if (b == programDownButton.get())
    {
        if (effectManager != nullptr)
            effectManager->selectNextSieveProgram();
    }
}

// The pair acts as one switch: a click on either half flips the mode. From 0 the parameter becomes
// 1 and Extract lights; from any other value it becomes 0 and Reduce lights.
void CPKSieveEditBasePane::reduceButtonClicked (juce::Button*)
{
    const float v = sieveParameter (0);
    setSieveParameter (0, v == 0.0f ? 1.0 : 0.0);
    // The lamps are updated here because a parameter notice only refreshes the save buttons.
    updateModeButtons();
}

// The qualified name skips virtual dispatch, so a page's override of reduceButtonClicked does not
// run for a click on Extract.
void CPKSieveEditBasePane::extractButtonClicked (juce::Button* b) { CPKSieveEditBasePane::reduceButtonClicked (b); }

void CPKSieveEditBasePane::togglePower (bool fromButton)
{
    if (effectManager == nullptr)
        return;
    const bool bypassed = effectManager->isSieveBypassed();
    if (fromButton)
    {
        // A click on the button itself shows the expected state before the engine is called. The
        // updateControls call at the end then replaces it with the state the engine reports.
        powerButton->pictureRow = bypassed ? 1 : 0;
        powerButton->repaint();
    }
    if (bypassed)
        effectManager->enableSieve (false);
    else
        effectManager->bypassSieve (false);
    updateControls();
}

// Saves over the program's library item in steps: confirm with the user, capture the edited state,
// write it into the item, then fetch the item again and apply it. Each early return before the
// write leaves the library as it was.
void CPKSieveEditBasePane::saveProgram()
{
    if (effectManager == nullptr || libraryManager == nullptr)
        return;
    auto current = effectManager->holdCurrentSieveProgram();
    if (current == nullptr)
        return;
    // The XML may be missing, in which case the confirmation uses the type "Sieve" and an empty
    // name.
    const auto* currentXml = current->getXml();
    const auto type = currentXml != nullptr ? currentXml->getStringAttribute ("Type", "Sieve") : juce::String ("Sieve");
    if (! confirmProgramOverwrite (type, currentXml != nullptr ? currentXml->getStringAttribute ("Name") : juce::String()))
        return;

    auto showFailure = [this] {
        auto title = text ("AlertDialogWindow_SieveProgramNotSaved_Title");
        auto message = text ("AlertDialogWindow_SieveProgramNotSaved_Message");
        CPKDialogService::get().showMessage (juce::MessageBoxIconType::WarningIcon,
                                             title.isNotEmpty() ? title : juce::String ("The Sieve program was not saved."),
                                             message.isNotEmpty() ? message
                                                                  : juce::String ("The program is no longer in the library."),
                                             text ("Common_Action_OK").isNotEmpty() ? text ("Common_Action_OK") : juce::String ("OK"));
    };

    // The item to overwrite is found by the program's effective original ID, not by the ID of the
    // captured copy.
    const juce::Uuid target = current->getEffectiveOriginalId();
    // The capture hands over a reference that must be given back. The deleter releases it on each
    // way out of the method, including the failure returns below.
    std::unique_ptr<CPKSieveData, void (*) (CPKSieveData*)> copy (effectManager->captureSieveProgram (false),
                                                                  [] (CPKSieveData* d) {
                                                                      if (d != nullptr)
                                                                          d->release();
                                                                  });
    // The element belongs to the copy, so it is valid only while the copy is held. If there is no
    // copy or no XML, the save ends without a message.
    auto* element = copy != nullptr ? copy->getXml() : nullptr;
    if (element == nullptr)
        return;
    // A program keeps the author it was made by; only an anonymous one takes the user's name.
    if (element->getStringAttribute ("Author").isEmpty())
        if (auto* account = CPKAccountValidator::instance())
            element->setAttribute ("Author", account->getUserName());

    // The search runs under the tree lock, but the lock is gone before the data is replaced, so
    // the item may still disappear in between. That is why the result of replaceItemData is
    // checked too, and both failures show the same message.
    bool found = false;
    {
        CMBXScopedLock tree (libraryManager->getTreeLock());
        found = libraryManager->findItem (target, {}, nullptr, true) != nullptr;
    }
    if (! found || ! libraryManager->replaceItemData (target, *element))
    {
        showFailure();
        return;
    }
    libraryManager->markItemModified (copy.get(), true);
    CPKLibData* item = nullptr;
    {
        CMBXScopedLock tree (libraryManager->getTreeLock());
        item = libraryManager->findItem (copy->id, {}, nullptr, true);
        // The item is retained while the tree is still locked, so it stays alive after the lock
        // ends and until applySieveProgram has returned. The release below balances this.
        if (item != nullptr)
            item->retain();
    }
    if (item != nullptr)
    {
        effectManager->applySieveProgram (item, true);
        item->release();
    }
    postToSelf (refreshMessage);
}

// The button stays lit while the dialog call runs and goes dark even if there was no program or no
// dialog. The program is held in a local for the length of that call.
void CPKSieveEditBasePane::saveProgramAs()
{
    light (*saveAsButton, true);
    if (effectManager != nullptr)
    {
        auto current = effectManager->holdCurrentSieveProgram();
        if (current != nullptr)
            if (auto& dialog = itemInfoDialog())
                dialog (nullptr, current.get(), 1, 1);
    }
    light (*saveAsButton, false);
    postToSelf (refreshMessage);
}

//==================================================================================================
// Mouse and keys

void CPKSieveEditBasePane::mouseDown (const juce::MouseEvent& e)
{
    const int x = e.x, y = e.y;
    if (x < 16 || x >= 500)
        return;
    if (x <= 94)
    {
        if (y >= 12 && y <= 31)
            togglePower (false);
        if (x < 34)
            return;
    }
    if (y >= 10 && y <= 212)
    {
        // Raising the window and taking focus lets the shortcuts work after a click on the
        // background.
        toFront (true);
        grabKeyboardFocus();
    }
}

void CPKSieveEditBasePane::mouseDrag (const juce::MouseEvent& e)
{
    // The position lookup below and dragTo both use the GUI manager without a check of their own,
    // so this test guards them.
    if (guiManager == nullptr)
        return;
    const auto step = windowDrag.dragged (e, [this] {
        int x = 0, y = 0;
        guiManager->getSieveEditWindowPosition (x, y);
        return juce::Point<int> (x, y);
    });
    if (step)
        dragTo (*step);
}

// The end of a drag can yield one last step, which gets the same limits as the others.
void CPKSieveEditBasePane::mouseUp (const juce::MouseEvent& e)
{
    if (const auto step = windowDrag.released (e))
        dragTo (*step);
}

// Keeps part of the window reachable on screen. At 512 by 300, x may go down to 60 - 512 = -452,
// leaving 60 pixels showing, and y down to 110 - 300 = -190, leaving 110. On a 1920 by 1080
// display the upper limits are 1850 and 1030.
void CPKSieveEditBasePane::dragTo (const CPKWindowDrag::Step& step)
{
    int x = step.place().x, y = step.place().y;
    const int minX = 60 - getWidth(), maxX = getTotalDisplayWidth() - 70;
    const int minY = 110 - getHeight(), maxY = getTotalDisplayHeight() - 50;
    x = x < minX ? minX : (x > maxX ? maxX : x);
    y = y < minY ? minY : (y > maxY ? maxY : y);
    // The GUI manager gets the limited position, not the raw one, because mouseDrag reads the
    // window's position back from it. The window is then placed at the same point.
    guiManager->setSieveEditWindowPosition (x, y);
    placeAt ({ x, y });
}

bool CPKSieveEditBasePane::keyPressed (const juce::KeyPress& key) { return passKeyToShortcuts (key, this); }

// The mode manager puts the pages on the desktop without a parent, so for them the search finds
// nothing and the command chain ends at this pane.
juce::ApplicationCommandTarget* CPKSieveEditBasePane::getNextCommandTarget() { return findFirstTargetParentComponent(); }

// The IDs come from the application's menu, so the floating window answers the same commands.
// Without a command manager the list is left as it was.
void CPKSieveEditBasePane::getAllCommands (juce::Array<juce::CommandID>& ids)
{
    if (auto* commands = CPKCommandManager::instance())
        commands->collectCommandIds (commands->getMenu(), ids);
}

void CPKSieveEditBasePane::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    if (auto* commands = CPKCommandManager::instance())
        commands->getCommandInfo (commands->getMenu(), id, info);
}

// Returns false when there is no command manager or it did not carry out the command.
bool CPKSieveEditBasePane::perform (const InvocationInfo& info)
{
    auto* commands = CPKCommandManager::instance();
    return commands != nullptr && commands->performCommand (info.commandID, info.isKeyDown);
}

//==================================================================================================
// Engine notices

void CPKSieveEditBasePane::sieveProgramChanged (CPKEffectManager*) { postToSelf (refreshMessage); }
// The notice may arrive on another thread, so it touches no control. Several refreshes in the
// queue do no harm, as each one reads the current state again.
void CPKSieveEditBasePane::sieveEnabled (CPKEffectManager*) { postToSelf (refreshMessage); }
void CPKSieveEditBasePane::sieveBypassed (CPKEffectManager*) { postToSelf (refreshMessage); }

// The new value is not passed on, because updateSaveButtons asks the engine itself. Parameter
// notices do not refresh the mode lamps or the page's controls.
void CPKSieveEditBasePane::parameterChanged (CPKEffectManager*, int kind, int, int, double, double)
{
    // The setter may be any thread: Save follows on the message thread.
    if (kind == sieveKind)
        postToSelf (saveStateMessage);
}

void CPKSieveEditBasePane::handleMessage (const juce::Message& m)
{
    // Messages of another type, or carrying another object's address, are ignored.
    auto* posted = dynamic_cast<const CPKPostedMessage*> (&m);
    if (posted == nullptr || posted->pointer != this)
        return;
    // The full refresh is virtual and includes the page's own controls, while the other message
    // touches only Save and Save As.
    if (posted->id == refreshMessage)
        updateControls();
    else if (posted->id == saveStateMessage)
        updateSaveButtons();
}
