/*
 * Saves and uploads a guitar program from its information page. The form's edits reach the engine
 * through setProgramInfo, and the saves then capture the engine's program and store that capture
 * in the library. An upload of an edited current program asks first whether to save, and each path
 * ends by sending a copy.
 */
#include "common/panes/iteminfo/CPKGetInfoEffectInfoPane.h"

#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKAlerts.h"
#include "common/gui/CPKDialogService.h"
#include "common/library/CPKFXData.h"
#include "common/library/CPKLibraryManager.h"
#include "common/panes/iteminfo/CPKItemInfoSupport.h"

CPKGetInfoEffectInfoPane::CPKGetInfoEffectInfoPane (CPKLibData* it, int current, int m)
    : CPKGetInfoProgramInfoPane ("PKGetInfoEffectInfoPane", true, it, current, m)
{
}

void CPKGetInfoEffectInfoPane::describeCurrentProgram()
{
    if (effectManager != nullptr && item != nullptr)
        effectManager->setProgramInfo (item->getXml());
}

void CPKGetInfoEffectInfoPane::saveAsNewProgram()
{
    // Only the value 1 of isCurrentProgram allows saving as new; other values leave library and
    // engine as they are.
    if (isCurrentProgram != 1 || effectManager == nullptr || libraryManager == nullptr)
        return;
    if (item != nullptr)
        effectManager->setProgramInfo (item->getXml());
    auto* added = addNewProgram (effectManager->captureGuitarProgram (true), "Effect");
    if (added == nullptr)
        return;
    // The library is saved before the engine switches to the added program. The selection then
    // follows the id of what the engine holds afterwards.
    libraryManager->saveUserChange();
    effectManager->applyGuitarProgram (added, true);
    if (auto current = effectManager->holdCurrentGuitarProgram())
        selectInLibrary (effectManager->getGuitarProgramList(), current->id);
}

bool CPKGetInfoEffectInfoPane::saveOverLibraryItem()
{
    // The target id is read from the held program before the capture. With no held program it is
    // null, which leads to the failure message below.
    auto current = effectManager->holdCurrentGuitarProgram();
    const auto targetId = current != nullptr ? current->getEffectiveOriginalId() : juce::Uuid::null();
    CPKFXData* captured = effectManager->captureGuitarProgram (false);
    bool replaced = false;
    if (captured != nullptr && captured->getXml() != nullptr && ! targetId.isNull())
    {
        auto& e = *captured->getXml();
        iteminfo::writeAuthor (e);
        replaced = libraryManager->replaceItemData (targetId, e);
    }
    // The capture is released on success and failure alike, but only after replaceItemData has
    // read the XML that belongs to it.
    iteminfo::releaseNode (captured);
    if (! replaced)
    {
        CPKDialogService::get().showMessage (juce::MessageBoxIconType::WarningIcon,
                                             iteminfo::text ("AlertDialogWindow_PlektraNETUploadFailed_Title"),
                                             iteminfo::text ("ItemInfo_SaveBeforeUploadFailed_Message"),
                                             iteminfo::text ("Common_Action_OK"));
        return false;
    }
    // The item is looked up again by its id after the replacement, then marked, and the library is
    // saved last.
    libraryManager->markItemModified (libraryManager->findItem (targetId, {}, nullptr, true), true);
    libraryManager->saveUserChange();
    return true;
}

void CPKGetInfoEffectInfoPane::uploadItem()
{
    if (item == nullptr)
        return;
    if (isCurrentProgram == 0)
    {
        uploadLibraryItem();
        return;
    }
    if (effectManager == nullptr || libraryManager == nullptr)
        return;
    auto current = effectManager->holdCurrentGuitarProgram();
    if (current != nullptr && current->isEdited)
    {
        // Answer 0 cancels the upload, 1 saves over the library item and 2 saves as a new program.
        // A failed save over stops the upload too.
        const int answer = askSaveBeforeUpload();
        if (answer == 0)
            return;
        effectManager->setProgramInfo (item->getXml());
        if (answer == 1 && ! saveOverLibraryItem())
            return;
        if (answer == 2)
            saveAsNewProgram();
    }
    else
        effectManager->setProgramInfo (item->getXml());

    if (auto* e = item->getXml())
        iteminfo::writeAuthor (*e);
    // The engine's program as it sounds now (after a save as new: the new program).
    CPKFXData* live = effectManager->captureGuitarProgram (false);
    // Without a capture the item's master is sent instead. The capture must stay alive until
    // uploadCopy returns.
    uploadCopy (live != nullptr ? static_cast<CPKLibData*> (live) : item->getMaster(), false);
    iteminfo::releaseNode (live);
}
