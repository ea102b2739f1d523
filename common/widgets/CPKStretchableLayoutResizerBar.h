#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CPKStretchableLayoutResizerBar;

class CPKStretchableLayoutResizerBarListener
{
public:
    virtual ~CPKStretchableLayoutResizerBarListener() = default;
    virtual void resizerBarMoved (CPKStretchableLayoutResizerBar*) = 0;
};

// The bar between the effect section and the player area: tells one listener when the user lets
// go of it or the pointer leaves it, dragged or not.
class CPKStretchableLayoutResizerBar : public juce::StretchableLayoutResizerBar
{
public:
    CPKStretchableLayoutResizerBar (juce::StretchableLayoutManager* layout, int itemIndex, bool vertical)
        : juce::StretchableLayoutResizerBar (layout, itemIndex, vertical)
    {
    }
    void setListener (CPKStretchableLayoutResizerBarListener* l) { listener = l; }
    void mouseUp (const juce::MouseEvent& e) override
    {
        juce::StretchableLayoutResizerBar::mouseUp (e);
        tell();
    }
    void mouseExit (const juce::MouseEvent& e) override
    {
        juce::StretchableLayoutResizerBar::mouseExit (e);
        tell();
    }

private:
    void tell()
    {
        if (listener != nullptr)
            listener->resizerBarMoved (this);
    }
    CPKStretchableLayoutResizerBarListener* listener = nullptr;
};
