#include "app/CPKApp.h"

#include "common/gui/CPKCommandManager.h"
#include "common/gui/CPKGuiManager.h"

// The shell's questions that only the application object answers: whether its main window exists,
// quitting, and the preferences window.
void wireGuiHooks (CPKApp& app)
{
    CPKGuiManager::hooks().hasMainWindow = [&app] { return app.hasMainWindow(); };
    auto& commands = CPKCommandManager::hooks();
    commands.quit = [] { juce::JUCEApplicationBase::quit(); };
    commands.isPreferencesWindowOpen = [&app] { return app.isPreferencesWindowOpen(); };
    commands.showPreferencesWindow = [&app] { app.showPreferencesWindow(); };
    commands.closePreferencesWindow = [&app] { app.closePreferencesWindow(); };
    commands.command9092 = [&app] { app.handleCommand9092(); };
}

void unwireGuiHooks()
{
    CPKGuiManager::hooks() = {};
    CPKCommandManager::hooks() = {};
}
