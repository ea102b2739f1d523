#include "common/panes/iteminfo/CPKGetInfoSieveInfoPane.h"

#include "common/engine/CPKEffectManager.h"
#include "common/library/CPKLibraryManager.h"
#include "common/library/CPKSieveData.h"
#include "common/panes/iteminfo/CPKItemInfoSupport.h"

CPKGetInfoSieveInfoPane::CPKGetInfoSieveInfoPane (CPKLibData* it, int current, int m)
    : CPKGetInfoProgramInfoPane ("PKGetInfoSieveInfoPane", false, it, current, m)
{
}

// By the mode first: a Get Info of the engine's current Sieve program describes it and stores no
// new program.
void CPKGetInfoSieveInfoPane::applyChanges()
{
    const bool changed = storeForm();
    if (mode == 1)
        saveAsNewProgram();
    else if (mode == 2)
    {
        if (isCurrentProgram == 1 && effectManager != nullptr && item != nullptr)
        {
            effectManager->setSieveProgramInfo (item->getXml());
            const auto authorName = uploadAuthor();
            item->getXml()->setAttribute ("Author", authorName);
            CPKSieveData* live = effectManager->captureSieveProgram (false);
            uploadCopy (live != nullptr ? static_cast<CPKLibData*> (live) : item->getMaster(), false, authorName);
            iteminfo::releaseNode (live);
        }
        else
            uploadLibraryItem();
    }
    else if (changed && item != nullptr)
    {
        if (isCurrentProgram == 0)
            commitLibraryEdit();
        else if (effectManager != nullptr)
            effectManager->setSieveProgramInfo (item->getXml());
    }
}

void CPKGetInfoSieveInfoPane::saveAsNewProgram()
{
    if (isCurrentProgram != 1 || effectManager == nullptr || libraryManager == nullptr)
        return;
    if (item != nullptr)
        effectManager->setSieveProgramInfo (item->getXml());
    auto* target = iteminfo::chooseTargetLibrary (*libraryManager, "Sieve");
    CPKSieveData* captured = effectManager->captureSieveProgram (true);
    if (captured == nullptr)
        return;
    if (auto* e = captured->getXml())
        e->setAttribute ("Author", iteminfo::userName());
    auto* added = libraryManager->addItem (captured, target, { true, true });
    if (added == nullptr)
    {
        iteminfo::releaseNode (captured);
        return;
    }
    effectManager->applySieveProgram (added, true);
    if (auto current = effectManager->holdCurrentSieveProgram())
        selectInLibrary (effectManager->getSieveProgramList(), current->id);
}
