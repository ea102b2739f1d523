#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The handle over the time bar that marks the play position: a 4 x 8 picture centred in an 8 x 8
// button. The time line pane places it and seeks when it is dragged; it handles no key.
class CPKPlayerDisplayTimePosPoint : public juce::Button
{
public:
    // The picture's name among the program's own pictures.
    static constexpr const char* pictureName = "PlayerDisplayTimePosPoint";

    CPKPlayerDisplayTimePosPoint();

    bool keyPressed (const juce::KeyPress&) override { return false; }
    void resized() override {}
    void paintButton (juce::Graphics& g, bool mouseOver, bool pressed) override;

private:
    // One decoded picture, shared through the image cache by every point.
    static juce::Image cachedPicture();

    juce::Image normalImage, overImage, downImage;
};
