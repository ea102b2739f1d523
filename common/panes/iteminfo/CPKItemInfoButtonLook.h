#pragma once

#include "common/widgets/CPKLookAndFeel.h"
#include "common/widgets/CPKTextButton.h"

// The window's text buttons draw their captions in their own font (the font manager's, which has
// the Japanese glyphs) rather than the look's default face.
template <typename Look>
class CPKItemInfoButtonLook : public Look
{
public:
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override
    {
        if (auto* own = dynamic_cast<CPKTextButton*> (&button))
            return own->getFont();
        return Look::getTextButtonFont (button, buttonHeight);
    }
};
