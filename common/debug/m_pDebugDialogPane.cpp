#include "common/debug/m_pDebugDialogPane.h"

#include "common/debug/CPKDebugStyle.h"

namespace
{
enum class Kind
{
    group,
    label,
    button
};

struct DialogChild
{
    Kind kind;
    const char* name;
    const char* text;
    int x, y, w, h; // w < 0: the title, whose width follows the page
};

// Several buttons share a name; the one named "GuitarButtonSaveAs" in the Music group shows "Reserved".
constexpr DialogChild dialogChildren[m_pDebugDialogPane::numChildren] = {
    { Kind::group, "GroupGuitarProgram", "Guitar Program", 16, 120, 416, 80 },
    { Kind::group, "GroupGeneral", "General", 16, 33, 416, 80 },
    { Kind::label, "LabelTitle", "Dialog", 5, 5, -1, 25 },
    { Kind::button, "ButtonPreference", "Preference", 24, 49, 128, 23 },
    { Kind::button, "GuitarButtonSaveAs", "Save As", 296, 136, 128, 24 },
    { Kind::button, "GuitarButtonInfo", "Info", 160, 136, 128, 24 },
    { Kind::button, "GuitarButtonUpload", "Upload", 24, 136, 128, 24 },
    { Kind::button, "ButtonReserved", "Reserved", 24, 81, 128, 24 },
    { Kind::button, "ButtonReserved", "Reserved", 160, 49, 128, 24 },
    { Kind::button, "ButtonReserved", "Reserved", 296, 49, 128, 24 },
    { Kind::button, "ButtonReserved", "Reserved", 160, 81, 128, 24 },
    { Kind::button, "ButtonReserved", "Reserved", 296, 81, 128, 24 },
    { Kind::button, "ButtonReserved", "Reserved", 160, 168, 128, 24 },
    { Kind::button, "ButtonReserved", "Reserved", 24, 168, 128, 24 },
    { Kind::button, "ButtonReserved", "Reserved", 296, 168, 128, 24 },
    { Kind::group, "GroupChaff", "C-HAFF", 16, 207, 416, 80 },
    { Kind::button, "GuitarButtonSaveAs", "Save As", 296, 223, 128, 24 },
    { Kind::button, "GuitarButtonInfo", "Info", 160, 223, 128, 24 },
    { Kind::button, "GuitarButtonUpload", "Upload", 24, 223, 128, 24 },
    { Kind::button, "ButtonReserved", "Reserved", 160, 255, 128, 24 },
    { Kind::button, "ButtonReserved", "Reserved", 24, 255, 128, 24 },
    { Kind::button, "ButtonReserved", "Reserved", 296, 255, 128, 24 },
    { Kind::group, "GroupMusic", "Music", 16, 295, 416, 80 },
    { Kind::button, "GuitarButtonSaveAs", "Reserved", 296, 311, 128, 24 },
    { Kind::button, "GuitarButtonInfo", "Info", 160, 311, 128, 24 },
    { Kind::button, "GuitarButtonUpload", "Upload", 24, 311, 128, 24 },
    { Kind::button, "ButtonReserved", "Reserved", 160, 343, 128, 24 },
    { Kind::button, "ButtonReserved", "Reserved", 24, 343, 128, 24 },
    { Kind::button, "ButtonReserved", "Reserved", 296, 343, 128, 24 },
};
} // namespace

m_pDebugDialogPane::m_pDebugDialogPane() : juce::Component ("DebugDialogPane")
{
    for (const auto& c : dialogChildren)
    {
        std::unique_ptr<juce::Component> child;
        switch (c.kind)
        {
            case Kind::group: child = std::make_unique<juce::GroupComponent> (c.name, c.text); break;
            case Kind::label: child = CPKDebugStyle::makeLabel (c.name, c.text, 18.0f, true); break;
            case Kind::button:
            {
                auto button = std::make_unique<juce::TextButton> (c.name, juce::String());
                button->setButtonText (c.text);
                button->addListener (this);
                button->setColour (juce::TextButton::buttonColourId, juce::Colour (0xffbbbbbb));
                button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff444444));
                child = std::move (button);
                break;
            }
        }
        addAndMakeVisible (*child);
        children.push_back (std::move (child));
    }
    setSize (450, 450);
}

m_pDebugDialogPane::~m_pDebugDialogPane()
{
    for (auto& child : children)
        child.reset();
}

void m_pDebugDialogPane::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

void m_pDebugDialogPane::resized()
{
    for (size_t i = 0; i < children.size(); ++i)
    {
        const auto& c = dialogChildren[i];
        children[i]->setBounds (c.x, c.y, c.w < 0 ? proportionOfWidth (0.2218f) : c.w, c.h);
    }
}
