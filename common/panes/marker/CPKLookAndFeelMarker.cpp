/*
 * Takes the popup menu font from the font manager, or a plain 12.5-unit font without one.
 */
#include "common/panes/marker/CPKLookAndFeelMarker.h"

#include "common/widgets/CPKFontManager.h"

juce::Font CPKLookAndFeelMarker::getPopupMenuFont()
{
    if (auto* fonts = CPKFontManager::instance())
        return fonts->getFont (20);
    return juce::Font (12.5f);
}
