/*
 * Carries out the commands behind the header's buttons. buttonClicked finds the command by
 * comparing button pointers; saving, the item window, snapshots and riffs each have a method of
 * their own, and the upload shortcut enters through uploadCurrentProgram. Captured programs and
 * library items are reference counted, so each one obtained here is released here. Modal windows
 * and menus run the message loop, during which the pane itself may be deleted.
 */
#include "common/panes/effect/CPKFXHeaderPane.h"

#include "common/app/CPKLocalization.h"
#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKAlerts.h"
#include "common/panes/shell/CPKMainPane.h"
#include "common/import/CPKSnapshotManager.h"
#include "common/library/CPKFXData.h"
#include "common/library/CPKLibraryManager.h"
#include "common/online/CPKAccountValidator.h"
#include "common/panes/effect/CPKFXGuitarProgramSelector.h"
#include "common/panes/iteminfo/CPKItemInfoWindow.h"
#include "common/panes/prefs/CPKLoginPane.h"
#include "common/player/CPKAuditionManager.h"
#include "common/widgets/CPKTextButton.h"
#include "marlow_juce/common/CMBXResource.h"

namespace
{
juce::String localised (const juce::String& key)
{
    auto* r = CMBXResource::instance();
    return r != nullptr ? r->getString (key) : juce::String();
}

juce::String programNameOf (const CPKLibData& program)
{
    return getLocalizedAttribute (program.getXml(), "LocalizedKey", "Name");
}

// The popup menu of a list of entries the managers keep.
juce::PopupMenu menuOf (const std::vector<CPKSnapshotManager::MenuEntry>& entries)
{
    juce::PopupMenu menu;
    for (const auto& entry : entries)
    {
        // The separator belongs to the entry that follows it, so it has to be added first.
        if (entry.separatorBefore)
            menu.addSeparator();
        // The entry's id is what showAt returns when it is chosen. JUCE keeps 0 for a dismissed
        // menu, which is why callers act only on results from 1 upwards.
        menu.addItem (entry.id, entry.text, entry.enabled);
    }
    return menu;
}
} // namespace

void CPKFXHeaderPane::buttonClicked (juce::Button* button)
{
    // Tested ahead of the null check because the about box needs no effect manager.
    if (button == plektraButton())
        openAboutWindow();
    else if (effectManager == nullptr)
        return;
    else if (button == programUpButton())
        effectManager->selectPreviousGuitarProgram();
    else if (button == programDownButton())
        effectManager->selectNextGuitarProgram();
    else if (button == compareButton())
    {
        // Passes the opposite of the current compare state: isSaved true means the stored version
        // is being heard, so the click switches back to the edited one.
        if (auto program = effectManager->holdCurrentGuitarProgram())
            effectManager->setGuitarProgramCompare (! program->isSaved, false);
        // Refreshes at once, so the button shows its new state without waiting for the next GUI
        // tick.
        updateButtonStates();
    }
    else if (button == saveButton())
        saveProgram();
    else if (button == saveAsButton())
        saveProgramAsNew (saveAsButton());
    else if (button == infoButton())
        showProgramInfo (infoButton());
    else if (button == snapshotButton())
        takeSnapshot();
    else if (button == uploadButton())
        uploadCurrentProgram (uploadButton());
    else if (button == auditionButton())
    {
        if (auditionManager != nullptr)
        {
            // What the listener hears decides, not the button's look: a riff that plays stops even
            // before the next refresh has lit the button.
            if (auditionManager->isPlaying())
                auditionManager->stopAudition();
            else
                auditionManager->startAudition();
        }
        updateButtonStates();
    }
    else if (button == pedalButton())
    {
        if (guiManager != nullptr)
            guiManager->togglePedalSettingsShown();
        updateButtonStates();
    }
    else if (button == auditionRiffsButton())
        showRiffMenu();
    else if (button == snapshotHistoryButton())
        showSnapshotMenu();
}

//==================================================================================================
// Save

void CPKFXHeaderPane::showSaveFailedAlert()
{
    juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::WarningIcon, localised ("AlertDialogWindow_GuitarProgramNotSaved_Title"),
                                       localised ("AlertDialogWindow_GuitarProgramNotSaved_Message"),
                                       localised ("Common_Action_OK"));
}

// Works in a fixed order: confirm, find the library item, sign, capture, replace the item's data,
// write the library, then apply the stored item to the engine again. Each failure returns before
// the later steps.
void CPKFXHeaderPane::saveProgram()
{
    if (effectManager == nullptr || libraryManager == nullptr)
        return;
    auto program = effectManager->holdCurrentGuitarProgram();
    if (program == nullptr)
        return;
    // Asked before anything is touched, so a refusal leaves program and library as they were.
    if (! confirmProgramOverwrite ("Effect", programNameOf (*program)))
        return;

    // The library item the program was loaded from: a reference's master, found by the original ID
    // and, for a program whose original ID names no item, by the entry's own ID.
    juce::Uuid target = program->getEffectiveOriginalId();
    if (libraryManager->findItem (target, {}, nullptr, true) == nullptr)
        target = program->id;

    // Only an unsigned program takes the user's name: signing someone else's program would let it
    // pass the ownership check before an upload.
    if (auto* e = program->getXml(); e != nullptr && e->getStringAttribute ("Author").isEmpty())
    {
        auto* validator = CPKAccountValidator::instance();
        e->setAttribute ("Author", validator != nullptr ? validator->getUserName() : juce::String());
    }

    // Captured after the author has been set, so that the data written to the library can include
    // it. The result may be null and otherwise holds a reference that must be released below.
    CPKFXData* captured = effectManager->captureGuitarProgram (false);
    const bool replaced = captured != nullptr && captured->getXml() != nullptr
                          && libraryManager->replaceItemData (target, *captured->getXml());
    // The id is copied out now because captured must not be used after its release; the lookup
    // further down needs it.
    const juce::Uuid capturedId = captured != nullptr ? captured->id : juce::Uuid::null();
    if (captured != nullptr)
        captured->release();
    if (! replaced)
    {
        showSaveFailedAlert();
        return;
    }
    // A library file that cannot be written is said where every write of the library is.
    if (! libraryManager->saveUserChange())
        return;

    // Suppression spans the whole reload and has to be lifted again below, so no return may be
    // added between the two calls.
    programSelector->setStatusTextSuppressed (true);
    CPKLibData* item = nullptr;
    {
        CMBXScopedLock guard (libraryManager->getTreeLock());
        item = libraryManager->findItem (capturedId, {}, nullptr, true);
        // Retained while the tree lock is still held, so the item cannot be deleted between the
        // lookup and its use. The lock is then let go, and the engine call below runs without it.
        if (item != nullptr)
            item->retain();
    }
    if (item != nullptr)
    {
        effectManager->applyGuitarProgram (item, true);
        // Giving up the reference may delete the item, so the tree lock is taken again for it.
        CMBXScopedLock guard (libraryManager->getTreeLock());
        item->release();
    }
    programSelector->setStatusTextSuppressed (false);
    programSelector->showSaving();
}

//==================================================================================================
// The item information window

void CPKFXHeaderPane::runWindowCommand (CPKTextButton* button, int mode)
{
    // Common path of Save As, Info and Upload, which differ only in mode and in the button lit.
    // The holder stays in scope until the window has closed, so the program outlasts the modal
    // call.
    auto program = effectManager != nullptr ? effectManager->holdCurrentGuitarProgram() : nullptr;
    if (program == nullptr)
        return;
    setLit (button, true);
    const juce::Component::SafePointer<CPKFXHeaderPane> safe (this);
    bool goOn = true;
    if (mode == uploadMode)
    {
        // Login comes first, and the ownership check runs only if it succeeds. Either refusal
        // skips the window, but the button is still unlit below.
        goOn = checkUserLoggedIn (true) && confirmProgramOwnership (program.get(), true, true);
    }
    if (goOn)
    {
        // hooks() is static, so this step touches no member of a pane that may have gone during
        // the questions above.
        if (hooks().showItemInfo)
            hooks().showItemInfo (program.get(), mode);
        else
            CPKItemInfoWindow::showModal (nullptr, { program.get() }, 1, mode);
    }
    // The button is a child of this pane and dies with it, so the one test covers both.
    if (safe != nullptr)
        setLit (button, false);
}

void CPKFXHeaderPane::saveProgramAsNew (CPKTextButton* button) { runWindowCommand (button, saveAsNewMode); }
void CPKFXHeaderPane::showProgramInfo (CPKTextButton* button) { runWindowCommand (button, getInfoMode); }
void CPKFXHeaderPane::uploadCurrentProgram (CPKTextButton* button) { runWindowCommand (button, uploadMode); }

//==================================================================================================
// Snapshots

void CPKFXHeaderPane::takeSnapshot()
{
    // Captures the current program, hands it to the snapshot manager and drops the reference held
    // here. With a null capture nothing is added.
    if (effectManager == nullptr || snapshotManager == nullptr)
        return;
    CPKFXData* captured = effectManager->captureGuitarProgram (false);
    if (captured == nullptr)
        return;
    snapshotManager->addSnapshot (captured);
    captured->release();
    // The header may stand outside a main pane, in which case there is no layout to redo.
    if (auto* mainPane = findParentComponentOfClass<CPKMainPane>())
        mainPane->relayoutWithShutter();
}

void CPKFXHeaderPane::showSnapshotMenu()
{
    if (snapshotManager == nullptr || effectManager == nullptr || effectManager->getCurrentGuitarProgram() == nullptr)
        return;
    const juce::Component::SafePointer<CPKFXHeaderPane> safe (this);
    // Blocks until the menu closes and returns the chosen entry's id, or 0 if it was dismissed.
    const int result = menuOf (snapshotManager->snapshotMenu).showAt (snapshotHistoryButton());
    // The pane is tested before any member is used again, since it may have been deleted while the
    // menu was open.
    if (safe == nullptr || result < 1)
        return;
    // A null result leaves the current program alone. Otherwise the item arrives with a reference
    // that is released once its content has been loaded.
    if (CPKLibData* item = snapshotManager->loadSnapshot (result))
    {
        effectManager->loadGuitarProgramContent (item);
        item->release();
    }
}

//==================================================================================================
// Audition riffs

void CPKFXHeaderPane::showRiffMenu()
{
    if (auditionManager == nullptr)
        return;
    juce::PopupMenu menu;
    for (const auto& riff : auditionManager->getRiffMenuItems())
        menu.addItem (riff.menuId, riff.name, true, riff.ticked);
    const int result = menu.showAt (auditionRiffsButton());
    // Whether something plays is asked after the menu has closed, so the choice follows the state
    // at that moment, not the one when the menu opened.
    if (result >= 1)
        auditionManager->selectRiff (result, auditionManager->isPlaying(), true);
}
