#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The plain look every developer tab shares: black literal texts on white, no skin.
namespace CPKDebugStyle
{
// A label that is read, never edited: the given font, left and vertically centred, black on clear.
void dressLabel (juce::Label& label, float fontHeight, bool bold);
std::unique_ptr<juce::Label> makeLabel (const juce::String& name, const juce::String& text, float fontHeight,
                                        bool bold = false);
// Single line, the return key does not break the line, editable, scroll bars, caret, pop-up menu.
void dressTextEditor (juce::TextEditor& editor);
// Adds the child and shows it, keeping it in `member` (which owns it).
template <typename T>
T& adopt (juce::Component& parent, std::unique_ptr<T>& member, std::unique_ptr<T> child)
{
    member = std::move (child);
    parent.addAndMakeVisible (*member);
    return *member;
}
} // namespace CPKDebugStyle

// The toolkit's light scheme: the tabs are white pages, whatever look the window around them has.
class CPKDebugLook : public juce::LookAndFeel_V4
{
public:
    CPKDebugLook() : juce::LookAndFeel_V4 (getLightColourScheme()) {}
};

// Gives a tab the shared light look for its lifetime; a tab declares it before its children.
class CPKDebugLookScope
{
public:
    explicit CPKDebugLookScope (juce::Component& tab) : owner (tab) { owner.setLookAndFeel (&look.get()); }
    ~CPKDebugLookScope() { owner.setLookAndFeel (nullptr); }
    CPKDebugLookScope (const CPKDebugLookScope&) = delete;
    CPKDebugLookScope& operator= (const CPKDebugLookScope&) = delete;

private:
    juce::SharedResourcePointer<CPKDebugLook> look;
    juce::Component& owner;
};

// A text link that opens its address through the program's dialog service (which starts the
// desktop's browser without a shell), never through the toolkit's own launcher.
class CPKDebugLink : public juce::HyperlinkButton
{
public:
    // `open` replaces the browser for a target that is not a web page (a folder).
    CPKDebugLink (const juce::String& caption, const juce::String& address, std::function<void()> open = {});
    const juce::String& getAddress() const noexcept { return address; }
    void clicked() override;
    // The toolkit's hyperlink look (14 high, underlined, centred), scaled down until the whole
    // caption fits: the toolkit's own drawing squeezes it only so far and then cuts it with an
    // ellipsis ("JUCE ..." in 50 pixels).
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    juce::String address;
    std::function<void()> open;
};
