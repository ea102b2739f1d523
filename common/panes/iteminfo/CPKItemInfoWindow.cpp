#include "common/panes/iteminfo/CPKItemInfoWindow.h"

#include "common/gui/CPKCommandManager.h"
#include "common/gui/CPKDialogService.h"
#include "common/gui/CPKGuiManager.h"
#include "common/gui/CPKWindowHelpers.h"
#include "common/library/CPKLibData.h"
#include "common/library/CPKListData.h"
#include "common/panes/iteminfo/CPKGetInfoMultiPane.h"
#include "common/panes/iteminfo/CPKGetInfoPane.h"
#include "common/panes/iteminfo/CPKItemInfoSupport.h"

juce::Component* CPKItemInfoWindow::createPage (CPKLibData* list, const juce::Array<CPKLibData*>& items, int isCurrentProgram,
                                                int mode, juce::String& titleKey)
{
    titleKey = {};
    if (items.isEmpty() || items.getFirst() == nullptr)
        return nullptr;
    auto* first = items.getFirst();
    auto* listData = dynamic_cast<CPKListData*> (list);
    if (mode == getInfoMode)
    {
        if (items.size() == 1)
        {
            titleKey = "DialogWindowTitle_GetInfo";
            return new CPKGetInfoPane (listData, first, isCurrentProgram, getInfoMode);
        }
        titleKey = "DialogWindowTitle_GetInfoMultiple";
        return new CPKGetInfoMultiPane (std::vector<CPKLibData*> (items.begin(), items.end()));
    }
    if (mode != saveAsNewMode && mode != uploadMode)
        return nullptr;
    const auto type = iteminfo::attributeOf (first, "Type");
    if (iteminfo::isGuitarProgramType (type))
        titleKey = mode == saveAsNewMode ? "DialogWindowTitle_SavingAsNewGuitarProgram" : "DialogWindowTitle_UploadingGuitarProgram";
    else if (iteminfo::isSieveProgramType (type))
        titleKey = mode == saveAsNewMode ? "DialogWindowTitle_SavingAsNewSieveProgram" : "DialogWindowTitle_UploadingSieveProgram";
    else
        return nullptr;
    return new CPKGetInfoPane (listData, first, isCurrentProgram, mode);
}

int CPKItemInfoWindow::showModal (CPKLibData* list, const juce::Array<CPKLibData*>& items, int isCurrentProgram, int mode)
{
    // The window runs its own modal loop on the message thread. It takes no message-manager lock:
    // held across the loop, that lock would stall every worker that posts to this thread.
    if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
        return 0;
    juce::String titleKey;
    std::unique_ptr<juce::Component> page (createPage (list, items, isCurrentProgram, mode, titleKey));
    if (page == nullptr)
    {
        if (! items.isEmpty() && (mode == saveAsNewMode || mode == uploadMode))
            CPKDialogService::get().showMessage (juce::MessageBoxIconType::WarningIcon, iteminfo::text ("DialogWindowTitle_GetInfo"),
                                                 iteminfo::text ("ItemInfo_OnlyProgramsCanBeSaved_Message"),
                                                 iteminfo::text ("Common_Action_OK"));
        return 0;
    }
    CPKItemInfoWindow window (page.release(), iteminfo::text (titleKey), true);
    return 0;
}

CPKItemInfoWindow::CPKItemInfoWindow (juce::Component* content, const juce::String& title, bool runModal)
    : juce::DialogWindow (title, juce::Colour (0xffd3d3d3u), false, false)
{
    setTitleBarButtonsRequired (juce::DocumentWindow::closeButton, false);
    setOpaque (true);
    if (auto* gui = CPKGuiManager::instance())
        gui->suspendFloatingWindows();
    page = content;
    const int w = page->getWidth(), h = page->getHeight();
    setContentOwned (page, true);
    setUsingNativeTitleBar (true);
    centreWithSize (w, h);
    // The first title is the dialog's own; the single-item page renames the window when it steps.
    setName (title);
    setWantsKeyboardFocus (false);
    // The program's keys that its fields do not use (Ctrl+, for the preferences) act from here as
    // they do from the main window.
    if (auto* commands = CPKCommandManager::instance())
        if (auto* mappings = commands->getApplicationCommandManager().getKeyMappings())
        {
            addKeyListener (mappings);
            keyMappingsAdded = true;
        }
    // On the desktop only now that it is placed: put there earlier, the change of title bar showed
    // it at the screen's top-left corner first.
    addToDesktop();
    // Kept above the main window by a window manager, as the box over it that it is, and a window
    // opened from it (Preferences) above it in turn: a main window raised meanwhile covered both.
    keepAboveMainWindow (*this);
    setVisible (true);
    toFront (false);
    if (runModal)
        runModalLoop();
}

CPKItemInfoWindow::~CPKItemInfoWindow()
{
    if (keyMappingsAdded)
        if (auto* commands = CPKCommandManager::instance())
            if (auto* mappings = commands->getApplicationCommandManager().getKeyMappings())
                removeKeyListener (mappings);
    if (auto* gui = CPKGuiManager::instance())
        gui->resumeFloatingWindows();
    clearContentComponent();
}

bool CPKItemInfoWindow::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    if (key.isKeyCode (juce::KeyPress::escapeKey) || (key.getModifiers().isCommandDown() && (code == 'w' || code == 'W')))
        exitModalState (0);
    return false;
}
