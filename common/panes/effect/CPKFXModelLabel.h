#pragma once

#include "common/widgets/CPKLabel.h"

// The model name beside a module button in the routing view: a dark rounded box behind the text
// while the mouse is over it (with the hover highlight on) and a small triangle after the text that
// says a click offers other models.
class CPKFXModelLabel : public CPKLabel
{
public:
    CPKFXModelLabel (const juce::String& componentName, const juce::String& text);
    ~CPKFXModelLabel() override = default;

    void setShowsMenuArrow (bool shows) { showsMenuArrow = shows; }
    bool showsArrow() const noexcept { return showsMenuArrow; }
    bool hasHoverHighlight() const noexcept { return hoverHighlight; }
    const juce::Path& getMenuArrowPath() const noexcept { return menuArrowPath; }
    // True when the label was given less width than its text and arrow need: the text is then
    // squeezed, and drawn in a smaller face down to this height, into the room left of the arrow.
    static constexpr float minimumFaceHeight = 8.0f;
    bool isSqueezed() const noexcept { return squeezed; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::Path menuArrowPath;
    float menuArrowSize = 8.0f;
    bool showsMenuArrow = true;
    bool squeezed = false;
    juce::Colour menuArrowColour { 0xFFFFFFFFu };
};
