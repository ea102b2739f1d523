/*
 * Fetches shared resources for the side panes, asking the singletons anew on each call. Where one
 * is missing, the caller gets an empty text, a null picture or a 12-point bold font, so pictures
 * need a null test before drawing.
 */
#include "common/panes/side/CPKSideHelpers.h"

#include "common/gui/CPKGuiManager.h"
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKImageManager.h"
#include "common/widgets/CPKWidgetClock.h"
#include "marlow_juce/common/CMBXResource.h"

namespace CPKSide
{
juce::String text (const char* key)
{
    auto* r = CMBXResource::instance();
    return r != nullptr ? r->getString (key) : juce::String();
}

juce::Image* image (int group, const char* name)
{
    auto* images = CPKImageManager::instance();
    return images != nullptr ? images->getImage (group, name) : nullptr;
}

juce::Font font (int kind)
{
    auto* fonts = CPKFontManager::instance();
    return fonts != nullptr ? fonts->getFont (kind) : juce::Font (12.0f, juce::Font::bold);
}

juce::Colour focusColour()
{
    return CPKWidgetClock::get().dragHoverColour;
}

juce::Slider::SliderStyle knobStyle()
{
    auto* gui = CPKGuiManager::instance();
    const int style = gui != nullptr ? gui->getKnobMode (true) : (int) juce::Slider::RotaryVerticalDrag;
    // The stored mode is a plain integer, so it is checked against the first and last slider
    // styles before the cast; anything outside becomes a vertical-drag rotary.
    return style >= (int) juce::Slider::LinearHorizontal && style <= (int) juce::Slider::ThreeValueVertical
               ? (juce::Slider::SliderStyle) style
               : juce::Slider::RotaryVerticalDrag;
}
} // namespace CPKSide
