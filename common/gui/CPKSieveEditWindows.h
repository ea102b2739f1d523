#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The Sieve editing windows as the GUI manager drives them: which page is current, where the pages
// stand and whether the current one is on screen. The Sieve panes implement it.
class CPKSieveEditWindows
{
public:
    virtual ~CPKSieveEditWindows() = default;
    virtual juce::Component* getCurrentPane() const = 0;
    virtual int getEditMode() const = 0;
    virtual void setEditMode (int mode) = 0;
    virtual void setPanesPosition (int x, int y) = 0;
    virtual bool isCurrentPaneVisible() const = 0;
    virtual void setCurrentPaneVisible (bool visible) = 0;
};
