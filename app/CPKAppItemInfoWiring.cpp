#include "common/panes/effect/CPKFXHeaderPane.h"
#include "common/panes/iteminfo/CPKItemInfoWindow.h"
#include "common/panes/sieve/CPKSieveEditBasePane.h"

#include <functional>

namespace
{
// The Sieve panes' own save-as (a plain copy) comes back when the window is unwired.
std::function<void (juce::Component*, CPKLibData*, int, int)>& plainSieveSaveAs()
{
    static std::function<void (juce::Component*, CPKLibData*, int, int)> saved;
    return saved;
}
} // namespace

// The item information window behind the effect header's Info, Save As and Upload buttons and the
// Sieve edit window's Save As; the library views open it themselves (Get Info, Ctrl+I).
void wireItemInfoHooks (bool wire)
{
    auto& sieveDialog = CPKSieveEditBasePane::itemInfoDialog();
    if (! wire)
    {
        CPKFXHeaderPane::hooks().showItemInfo = nullptr;
        if (plainSieveSaveAs())
            sieveDialog = std::move (plainSieveSaveAs());
        plainSieveSaveAs() = nullptr;
        return;
    }
    CPKFXHeaderPane::hooks().showItemInfo = [] (CPKLibData* program, int mode) {
        CPKItemInfoWindow::showModal (nullptr, { program }, 1, mode);
    };
    if (! plainSieveSaveAs())
        plainSieveSaveAs() = sieveDialog;
    sieveDialog = [] (juce::Component*, CPKLibData* program, int isCurrentProgram, int mode) {
        CPKItemInfoWindow::showModal (nullptr, { program }, isCurrentProgram, mode);
    };
}
