#include "app/CPKAppPedalCdWiring.h"

#include "app/CPKApp.h"
#include "common/gui/CPKCommandManager.h"
#include "common/gui/CPKGuiManager.h"
#include "common/gui/CPKKeyPressAdapter.h"
#include "common/panes/cdimport/CPKCDImporterPane.h"
#include "common/widgets/CPKModalBasePane.h"

void wirePedalAndCdHooks (CPKApp& app)
{
    CPKModalBasePane::mainPane = [&app] { return app.getMainPane(); };
    // A separate modal window (the login) takes the floating windows off the screen while it lasts,
    // and passes on the shortcuts it does not use.
    CPKModalNativeWindow::suspendFloatingWindows = [] {
        if (auto* gui = CPKGuiManager::instance())
            gui->suspendFloatingWindows();
    };
    CPKModalNativeWindow::resumeFloatingWindows = [] {
        if (auto* gui = CPKGuiManager::instance())
            gui->resumeFloatingWindows();
    };
    CPKModalNativeWindow::forwardKey = [] (const juce::KeyPress& key) { passKeyToShortcuts (key, nullptr); };
    // The command has switched the commands off; the window switches them on again as it goes.
    CPKCommandManager::hooks().importCd = [] { openCdImportWindow (juce::File()); };
}

void openCdImportWindow (const juce::File& image)
{
    auto* commands = CPKCommandManager::instance();
    if (commands != nullptr && image != juce::File())
    {
        // The window is modal over the main pane: while one is open no other is started.
        if (! commands->commandsEnabled)
            return;
        commands->commandsEnabled = false;
    }
    auto* pane = new CPKCDImporterPane();
    auto* cover = CPKModalBasePane::showOverMainPane (pane);
    if (cover->getParentComponent() == nullptr)
    {
        delete cover; // no main pane to show it on; the window gave the commands back as it went
        return;
    }
    pane->setCover (cover);
    pane->takeFloatingWindows();
    if (image != juce::File())
        pane->openImage (image);
}
