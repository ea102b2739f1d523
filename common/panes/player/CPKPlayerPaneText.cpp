/*
 * Wraps the resource, image and font singletons so that panes need not test for them; image can
 * still return null, which its callers must expect.
 */
#include "common/panes/player/CPKPlayerPaneText.h"

#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKImageManager.h"
#include "marlow_juce/common/CMBXResource.h"

namespace CPKPlayerPaneText
{
juce::String text (const juce::String& key)
{
    auto* resources = CMBXResource::instance();
    return resources != nullptr ? resources->getString (key) : juce::String();
}

juce::Image* image (int group, const juce::String& name)
{
    auto* images = CPKImageManager::instance();
    return images != nullptr ? images->getImage (group, name) : nullptr;
}

juce::Font font (int kind)
{
    if (auto* fonts = CPKFontManager::instance())
        return fonts->getFont (kind);
    return literalFont ("Arial", 11.0f, false);
}

// Tries the family asked for, then the font manager's latin family, and last JUCE's default font
// in the same height and weight. The faces come from static functions, so this also works without
// a font manager instance, which font relies on for its fallback.
juce::Font literalFont (const juce::String& family, float height, bool bold)
{
    auto face = CPKFontManager::typefaceForFamily (family, bold);
    if (face == nullptr)
        face = CPKFontManager::typefaceForFamily (CPKFontManager::latinFamily(), bold);
    if (face != nullptr)
        return juce::Font (face).withHeight (height);
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
}

void setShown (juce::Component& c, bool shown)
{
    if (c.isVisible() != shown)
        c.setVisible (shown);
}

void refuseFocus (juce::Component& c)
{
    c.setWantsKeyboardFocus (false);
    c.setMouseClickGrabsKeyboardFocus (false);
}

juce::uint32 captionColourForRow (int row) noexcept { return row != 0 ? 0xFF00A0FFu : 0xFFFFFFFFu; }
} // namespace CPKPlayerPaneText
