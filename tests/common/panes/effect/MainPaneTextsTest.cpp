#include "EffectPaneFixture.h"

#include "common/widgets/CPKLookAndFeel.h"
#include "marlow_juce/common/CMBXResource.h"
#include "tests/common/widgets/TextContrastAudit.h"

// Every text of the main window as the program draws it with its skin (header, effect section with
// each module's rack in turn, library, player, mixer, status strip) reads at 4.5 : 1 or more on
// what lies under it.
TEST_F (EffectPanes, EveryTextOfTheMainWindowReadsOnItsGroundWithEachRack)
{
    CPKLookAndFeel look (CMBXResource::instance());
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    buildMainPane();
    main->setSize (970, 681 + 133 + 41);
    pump();
    for (int module = 0; module < CPKEffectManager::numModules; ++module)
    {
        select (module);
        const auto audit = drawntext::auditTexts (*main);
        drawntext::saveArtefact (audit.with, "panes/effect", "texts_main_module" + juce::String (module) + ".png");
        EXPECT_GT (audit.all.size(), 10u) << "module " << module;
        EXPECT_TRUE (audit.below.empty()) << "module " << module << ":\n" << audit.report();
    }
    main.reset();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
