#include "common/widgets/CPKFade.h"

namespace CPKFade
{
juce::ComponentAnimator& defaultAnimator() { return juce::Desktop::getInstance().getAnimator(); }

void showAgain (juce::Component& c, juce::ComponentAnimator& animator)
{
    animator.cancelAnimation (&c, false);
    c.setAlpha (1.0f);
    c.setVisible (true);
}

void fadeOut (juce::Component& c, int ms, juce::ComponentAnimator& animator)
{
    // The fade works on the component's own alpha; one that an earlier fade left transparent
    // would leave a picture of nothing.
    animator.cancelAnimation (&c, false);
    c.setAlpha (1.0f);
    animator.fadeOut (&c, ms);
    c.setVisible (false);
}

void flash (juce::Component& c, int ms, juce::ComponentAnimator& animator)
{
    showAgain (c, animator);
    fadeOut (c, ms, animator);
}
} // namespace CPKFade
