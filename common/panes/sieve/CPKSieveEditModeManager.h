#pragma once

#include "common/gui/CPKSieveEditWindows.h"
#include "marlow_juce/common/CMBXSingleton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class CPKSieveEditBasePane;

// Owns the two pages of the Sieve edit window, the easy one (0) and the expert one (1), as floating
// desktop windows at one place, and the edit mode: which of them is current. At most the current page
// is on screen; the GUI manager decides whether it is. The mode is stored when the manager goes.
//
// Threads: message thread; switching goes through messages the manager posts to itself.
class CPKSieveEditModeManager : public CMBXSingleton<CPKSieveEditModeManager>, public juce::MessageListener,
                                public CPKSieveEditWindows
{
public:
    static constexpr int layoutBothMessage = 0x342F29F;
    static constexpr int showCurrentMessage = 0x362FCD6;
    static constexpr int hidePaneMessage = 0x2134538;

    CPKSieveEditModeManager();
    ~CPKSieveEditModeManager() override;

    juce::Component* getCurrentPane() const override;
    CPKSieveEditBasePane* getPane (int mode) const;
    int getEditMode() const noexcept override { return editMode; }
    void setEditMode (int mode) override;
    // [message] Stores the mode in the preferences (Sieve/Settings/EditMode).
    void saveEditMode() const;
    void setPanesPosition (int x, int y) override;
    bool isCurrentPaneVisible() const override;
    void setCurrentPaneVisible (bool visible) override;

    void handleMessage (const juce::Message&) override;

    // A stored mode outside the two pages counts as the easy page.
    static int sanitiseMode (int stored) noexcept { return stored == 1 ? 1 : 0; }

private:
    // Shows one edition's window above the main window, raised and focused.
    static void showPane (CPKSieveEditBasePane& pane);

    std::vector<std::unique_ptr<CPKSieveEditBasePane>> panes;
    int editMode = 0;
};
