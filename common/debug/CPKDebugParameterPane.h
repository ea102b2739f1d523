#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// Every parameter of one effect unit as a row: its name, a slider over its range and the unit's
// text for its value. A slider move writes straight into the engine; the rows re-read the engine
// after every write and every resize. The rows are made once, from the count the engine gives
// when the pane is built.
class CPKDebugParameterPane : public juce::Component, public juce::Slider::Listener
{
public:
    // `kind` and `module` address the unit as the engine does; the current model is always meant.
    CPKDebugParameterPane (int kind, int module, const juce::String& componentName);
    ~CPKDebugParameterPane() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void sliderValueChanged (juce::Slider* slider) override;

    int getNumRows() const noexcept { return (int) sliders.size(); }
    juce::Slider* getSlider (int row) const { return sliders[(size_t) row].get(); }
    juce::Label* getNameLabel (int row) const { return nameLabels[(size_t) row].get(); }
    juce::Label* getValueLabel (int row) const { return valueLabels[(size_t) row].get(); }

private:
    void createParameterRows();
    void updateParameterRows();
    void deleteParameterRows();
    // The engine's current count: a model with fewer parameters leaves the last rows unread.
    int currentCount() const;

    const int kind;
    const int module;
    std::vector<std::unique_ptr<juce::Slider>> sliders;
    std::vector<std::unique_ptr<juce::Label>> nameLabels;
    std::vector<std::unique_ptr<juce::Label>> valueLabels;
};

// The Amp module's current model.
struct CPKDebugAmpPane : CPKDebugParameterPane
{
    CPKDebugAmpPane() : CPKDebugParameterPane (0, 3, "DebugAmpPane") {}
};

// The input and tuner stage.
struct CPKDebugTarnPane : CPKDebugParameterPane
{
    CPKDebugTarnPane() : CPKDebugParameterPane (0, 0, "DebugTarnPane") {}
};

struct CPKDebugMetronomePane : CPKDebugParameterPane
{
    CPKDebugMetronomePane() : CPKDebugParameterPane (3, -1, "DebugMetronomePane") {}
};

// The loudness unit on the music.
struct CPKDebugLoudnessPane : CPKDebugParameterPane
{
    CPKDebugLoudnessPane() : CPKDebugParameterPane (6, -1, "DebugLoudnessPane") {}
};
