#pragma once

#include "common/debug/CPKDebugStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// The developer window's "Dialog" page: a title and four framed groups of buttons (General, Guitar
// Program, C-HAFF, Music) that stand for dialogs and do nothing when clicked.
class m_pDebugDialogPane : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int numChildren = 29;

    m_pDebugDialogPane();
    ~m_pDebugDialogPane() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button*) override {}

    // The children in member order (1 to 29 is 0 to 28 here).
    juce::Component* getChild (int index) const { return children.at (static_cast<size_t> (index)).get(); }

private:
    CPKDebugLookScope lookScope { *this };
    std::vector<std::unique_ptr<juce::Component>> children;
};
