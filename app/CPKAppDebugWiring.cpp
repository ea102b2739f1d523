#include "app/CPKApp.h"

#include "common/debug/CPKDebugWindow.h"

void CPKApp::handleCommand9092() { setDebugWindowShown (true); }

void CPKApp::setDebugWindowShown (bool shown)
{
    if (shown)
        CPKDebugWindow::showShared();
    else
        CPKDebugWindow::hideShared();
}

// The close button hides the window through the application, as the menu command shows it.
void wireDebugWindowHooks (CPKApp* app)
{
    if (app == nullptr)
    {
        CPKDebugWindow::closeRequest() = {};
        return;
    }
    CPKDebugWindow::closeRequest() = [app] { app->setDebugWindowShown (false); };
}
