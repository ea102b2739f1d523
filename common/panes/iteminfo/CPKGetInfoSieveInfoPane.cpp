#include "common/panes/iteminfo/CPKGetInfoSieveInfoPane.h"

#include "common/engine/CPKEffectManager.h"
#include "common/library/CPKLibraryManager.h"
#include "common/library/CPKSieveData.h"
#include "common/panes/iteminfo/CPKItemInfoSupport.h"

CPKGetInfoSieveInfoPane::CPKGetInfoSieveInfoPane (CPKLibData* it, int current, int m)
    : CPKGetInfoProgramInfoPane ("PKGetInfoSieveInfoPane", false, it, current, m)
{
}

// The mode decides first, as on the guitar-program page: a Get Info of the engine's current Sieve
// program describes it and stores no new program.
void CPKGetInfoSieveInfoPane::describeCurrentProgram()
{
    if (effectManager != nullptr && item != nullptr)
        effectManager->setSieveProgramInfo (item->getXml());
}

void CPKGetInfoSieveInfoPane::uploadItem()
{
    if (isCurrentProgram == 0 || effectManager == nullptr || item == nullptr)
    {
        uploadLibraryItem();
        return;
    }
    effectManager->setSieveProgramInfo (item->getXml());
    if (auto* e = item->getXml())
        iteminfo::writeAuthor (*e);
    CPKSieveData* live = effectManager->captureSieveProgram (false);
    uploadCopy (live != nullptr ? static_cast<CPKLibData*> (live) : item->getMaster(), false);
    iteminfo::releaseNode (live);
}

void CPKGetInfoSieveInfoPane::saveAsNewProgram()
{
    if (isCurrentProgram != 1 || effectManager == nullptr || libraryManager == nullptr)
        return;
    if (item != nullptr)
        effectManager->setSieveProgramInfo (item->getXml());
    auto* added = addNewProgram (effectManager->captureSieveProgram (true), "Sieve");
    if (added == nullptr)
        return;
    effectManager->applySieveProgram (added, true);
    if (auto current = effectManager->holdCurrentSieveProgram())
        selectInLibrary (effectManager->getSieveProgramList(), current->id);
}
