#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CPKPreferences;
class CPKLabel;

// What every preferences page takes from the application's singletons, each of which may be missing
// in a test: localised texts, fonts, skin pictures, the store, the browser.
namespace CPKPrefs
{
// The localised text of a key; empty when the table or the key is missing.
juce::String text (const juce::String& key);
juce::Font font (int kind);
// A skin picture of type "png"; a null image when it is missing.
juce::Image image (const juce::String& name);
CPKPreferences* store();

// The 1-pixel group separator (colour 0xFF868686) centred across `share` of `width`.
void paintSeparator (juce::Graphics& g, int width, double share, int y, int xShift = 0);

// A read-only label in a font kind, justification and colour.
void styleLabel (CPKLabel& label, int fontKind, juce::Justification justification, juce::Colour colour);

// The page opens through the platform's opener (http and https only), never through a shell.
class Link : public juce::HyperlinkButton
{
public:
    Link (const juce::String& name, const juce::String& urlKey);
    void clicked() override;
};

// The main window's height, or -1 when there is none.
int mainWindowHeight();
} // namespace CPKPrefs
