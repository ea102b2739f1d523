#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CPKTextButton;

// Small helpers the player panes share: localised texts, skin pictures and fonts looked up through
// the singletons, each harmless when its singleton is missing (tests build panes without some).
namespace CPKPlayerPaneText
{
juce::String text (const juce::String& key);
juce::Image* image (int group, const juce::String& name);
juce::Font font (int kind);
// A font named by its family, drawn through the font manager's faces: JUCE on Linux draws nothing
// for a family that is not installed.
juce::Font literalFont (const juce::String& family, float height, bool bold);
// Shows or hides the component only when its visibility differs (no needless notifications).
void setShown (juce::Component& c, bool shown);
// A button that neither wants the keyboard focus nor takes it on a click.
void refuseFocus (juce::Component& c);
// The caption colour of a two-state button for its picture row.
juce::uint32 captionColourForRow (int row) noexcept;
} // namespace CPKPlayerPaneText
