#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CPKLabel;
class CPKTabButtonComponent;

class CPKTabButtonComponentListener
{
public:
    virtual ~CPKTabButtonComponentListener() = default;
    virtual void tabButtonClicked (CPKTabButtonComponent*) {}
};

// One tab of the preferences window's row: a three-frame picture (normal, mouse over, pressed) above
// a white caption. It only reports clicks; the tab host decides which tab is drawn selected.
class CPKTabButtonComponent : public juce::Component
{
public:
    CPKTabButtonComponent();
    ~CPKTabButtonComponent() override;

    void mouseMove (const juce::MouseEvent&) override {}
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;
    void focusGained (FocusChangeType cause) override;
    void resized() override;

    CPKLabel& getLabel() noexcept { return *label; }

    CPKTabButtonComponentListener* listener = nullptr;
    const juce::Image* image = nullptr;   // lent by the tab host
    bool selected = false;
    int mouseState = 0;                   // 0 normal, 1 mouse over, 2 pressed: the frame drawn

private:
    void setMouseState (int state);
    std::unique_ptr<CPKLabel> label;
};
