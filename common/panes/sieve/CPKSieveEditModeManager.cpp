#include "common/panes/sieve/CPKSieveEditModeManager.h"

#include "common/app/CPKPreferences.h"
#include "common/gui/CPKPostedMessage.h"
#include "common/gui/CPKWindowHelpers.h"
#include "common/panes/sieve/CPKSieveEasyPane.h"
#include "common/panes/sieve/CPKSieveExpertPane.h"

CPKSieveEditModeManager::CPKSieveEditModeManager()
{
    auto* prefs = CPKPreferences::instance();
    editMode = sanitiseMode (prefs != nullptr ? prefs->getIntValue ("Sieve", "Settings", "EditMode", 0) : 0);
    panes.push_back (std::make_unique<CPKSieveEasyPane>());
    panes.push_back (std::make_unique<CPKSieveExpertPane>());
    for (auto& pane : panes)
    {
        // A window of its own without a title bar or a task-bar button that the window manager still
        // manages (and so focuses and stacks), kept above the main window.
        pane->addToDesktop (0);
        pane->setAlwaysOnTop (true);
    }
    postMessage (new CPKPostedMessage (layoutBothMessage, 0, 0, this));
}

CPKSieveEditModeManager::~CPKSieveEditModeManager()
{
    // The program's shutdown has stored the mode already, before the preferences' last save.
    if (auto* prefs = CPKPreferences::instance(); prefs != nullptr && ! prefs->isClosedAfterShutdownSave())
        saveEditMode();
    while (! panes.empty())
    {
        auto last = std::move (panes.back());
        panes.pop_back();
        last.reset();
    }
}

void CPKSieveEditModeManager::saveEditMode() const
{
    if (auto* prefs = CPKPreferences::instance())
        prefs->setIntValue ("Sieve", "Settings", "EditMode", editMode);
}

juce::Component* CPKSieveEditModeManager::getCurrentPane() const { return panes[(size_t) editMode].get(); }

CPKSieveEditBasePane* CPKSieveEditModeManager::getPane (int mode) const
{
    return mode >= 0 && mode < (int) panes.size() ? panes[(size_t) mode].get() : nullptr;
}

void CPKSieveEditModeManager::setEditMode (int mode)
{
    mode = sanitiseMode (mode);
    if (mode == editMode)
        return;
    const int previous = editMode;
    editMode = mode;
    postMessage (new CPKPostedMessage (showCurrentMessage, 0, 0, this));
    postMessage (new CPKPostedMessage (hidePaneMessage, previous, 0, this));
}

void CPKSieveEditModeManager::setPanesPosition (int x, int y)
{
    for (auto& pane : panes)
        pane->placeAt ({ x, y });
}

bool CPKSieveEditModeManager::isCurrentPaneVisible() const { return getCurrentPane()->isVisible(); }

void CPKSieveEditModeManager::setCurrentPaneVisible (bool visible)
{
    auto* pane = getPane (editMode);
    pane->resized();
    if (visible)
        showPane (*pane);
    pane->setVisible (visible);
}

void CPKSieveEditModeManager::showPane (CPKSieveEditBasePane& pane)
{
    // Each edition is a window of its own, stacked as the other floating windows are every time it
    // shows (a switch of editions shows the other one): before it is mapped, so that the window
    // manager maps it with that state, and after, for one that keeps the state of its last mapping.
    keepAboveMainWindow (pane);
    pane.setVisible (true);
    keepAboveMainWindow (pane);
    pane.toFront (true);
    pane.grabKeyboardFocus();
}

void CPKSieveEditModeManager::handleMessage (const juce::Message& m)
{
    auto* posted = dynamic_cast<const CPKPostedMessage*> (&m);
    if (posted == nullptr || posted->pointer != this)
        return;
    switch (posted->id)
    {
        case layoutBothMessage:
            for (auto& pane : panes)
                pane->resized();
            break;
        case showCurrentMessage:
        {
            auto* pane = getPane (editMode);
            pane->resized();
            showPane (*pane);
            break;
        }
        case hidePaneMessage:
            if (auto* pane = getPane (posted->a))
                pane->setVisible (false);
            break;
        default:
            break;
    }
}
