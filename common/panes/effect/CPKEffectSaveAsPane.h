#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// A form for saving a guitar program under a new name with its descriptive fields, drawn with the
// toolkit's own widgets and English captions. It reads and writes nothing: the effect header's
// Save As goes through the item information window.
class CPKEffectSaveAsPane : public juce::Component, public juce::Button::Listener, public juce::ComboBox::Listener
{
public:
    static constexpr int designWidth = 544;
    static constexpr int designHeight = 600;
    static constexpr int numChildren = 33;

    CPKEffectSaveAsPane();
    ~CPKEffectSaveAsPane() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button*) override {}
    void comboBoxChanged (juce::ComboBox*) override {}

    // The children in member order (1-based numbering of the layout table is index + 1).
    juce::Component* getChild (int index) const { return children[static_cast<size_t> (index)].get(); }

private:
    std::unique_ptr<juce::DropShadower> shadower;
    std::vector<std::unique_ptr<juce::Component>> children;
};
