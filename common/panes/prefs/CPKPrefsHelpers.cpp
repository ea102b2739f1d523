/*
 * Gives the preferences pages one place to reach localised texts, fonts, pictures and the settings
 * store, with a fallback where the singleton behind a text, font or picture is missing. It also
 * holds the shared separator, label styling, web link and main window lookup.
 */
#include "common/panes/prefs/CPKPrefsHelpers.h"

#include "common/app/CPKPreferences.h"
#include "common/panes/shell/CPKMainWindow.h"
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKLabel.h"
#include "marlow_juce/common/CMBXResource.h"
#include "platform/Processes.h"

namespace CPKPrefs
{
juce::String text (const juce::String& key)
{
    auto* r = CMBXResource::instance();
    return r != nullptr ? r->getString (key) : juce::String();
}

juce::Font font (int kind)
{
    // Without a font manager the kind is ignored and a plain 15.5 pixel font is used.
    auto* fonts = CPKFontManager::instance();
    return fonts != nullptr ? fonts->getFont (kind) : juce::Font (15.5f);
}

juce::Image image (const juce::String& name)
{
    auto* r = CMBXResource::instance();
    return r != nullptr ? r->loadImage (name, "png") : juce::Image();
}

CPKPreferences* store() { return CPKPreferences::instance(); }

void paintSeparator (juce::Graphics& g, int width, double share, int y, int xShift)
{
    // For width 620 and share 0.95 the line is 589 long and starts at 310 - 294 = 16; both halves
    // round down.
    const int w = juce::roundToInt (width * share);
    g.setColour (juce::Colour (0xFF868686u));
    g.fillRect (width / 2 - w / 2 + xShift, y, w, 1);
}

void styleLabel (CPKLabel& label, int fontKind, juce::Justification justification, juce::Colour colour)
{
    label.setFont (font (fontKind));
    label.setJustificationType (justification);
    label.setColour (juce::Label::textColourId, colour);
    label.setEditable (false, false, false);
}

// The address goes in as the button is made: JUCE 7.0.5's setURL assigns through
// MemoryBlock::operator=, which hands memcpy null pointers for the empty post data.
Link::Link (const juce::String& name, const juce::String& urlKey)
    : juce::HyperlinkButton (name, juce::URL (CPKPrefs::text (urlKey)))
{
    // The tooltip shows the address itself, looked up with the same key as the link's URL.
    setTooltip (CPKPrefs::text (urlKey));
    setColour (juce::HyperlinkButton::textColourId, juce::Colour (0xFFFFF000u));
}

// Replaces JUCE's own launching of the link. The true keeps the URL's query parameters in the
// string.
void Link::clicked() { plektra::platform::processes::openUrl (getURL().toString (true)); }

int mainWindowHeight()
{
    // The first match in JUCE's list of top-level windows wins.
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* w = dynamic_cast<CPKMainWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            return w->getHeight();
    return -1;
}
} // namespace CPKPrefs
