#include "app/CPKAppPedalCdWiring.h"

#include "app/CPKApp.h"
#include "common/gui/CPKCommandManager.h"
#include "common/panes/cdimport/CPKCDImporterPane.h"
#include "common/widgets/CPKModalBasePane.h"

void wirePedalAndCdHooks (CPKApp& app)
{
    CPKModalBasePane::mainPane = [&app] { return app.getMainPane(); };
    // The command has switched the commands off; the window switches them on again as it goes.
    CPKCommandManager::hooks().importCd = [] {
        auto* pane = new CPKCDImporterPane();
        auto* cover = CPKModalBasePane::showOverMainPane (pane);
        if (cover->getParentComponent() == nullptr)
        {
            delete cover; // no main pane to show it on
            return;
        }
        pane->setCover (cover);
    };
}
