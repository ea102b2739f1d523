#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The debug window's content: a tabbed component with the developer tabs, the tab bar along the
// bottom. Stored tab indices keep their meaning: the first twelve tabs come first, in their order.
class CPKDebugPane : public juce::Component
{
public:
    static constexpr int numTabs = 15;

    CPKDebugPane();
    ~CPKDebugPane() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::TabbedComponent* getTabbedComponent() const noexcept { return tabs.get(); }
    // An index outside the tabs selects the first, so the window never opens on an empty page.
    void selectTab (int index);
    int getSelectedTab() const;

private:
    std::unique_ptr<juce::TabbedComponent> tabs;
};
