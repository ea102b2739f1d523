/*
 * Ties a model-name strip to the selected module: it supplies the module's catalog index and posts
 * a refresh when followsModelOf accepts the newly selected module.
 */
#include "common/panes/effect/CPKFXEffectSelectPane.h"

#include "common/engine/CPKEffectManager.h"

CPKFXEffectSelectPane::CPKFXEffectSelectPane()
    : CPKFXModelNamePane ({ "PKFXEffectSelectPane", "TEST\n", -1, 0.8235f, false, true, false })
{
    startListening();
}

// Each covered module gives its number less one, so 8 gives 7; a null engine yields -1.
int CPKFXEffectSelectPane::catalogIndexOf (int module) noexcept
{
    switch (module)
    {
        case 1: return 0;
        case 2: return 1;
        case 6: return 5;
        case 7: return 6;
        case 8: return 7;
        default: return -1;
    }
}

int CPKFXEffectSelectPane::getCatalogIndex() const
{
    return catalogIndexOf (engine != nullptr ? engine->getSelectedModule() : -1);
}

void CPKFXEffectSelectPane::selectedModuleChanged (CPKEffectManager*, int newModule, int)
{
    if (followsModelOf (newModule))
        messenger.post (CPKFXMessages::refresh);
}
