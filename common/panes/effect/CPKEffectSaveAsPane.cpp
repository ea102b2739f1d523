/*
 * Builds a form from one constant table and keeps it laid out as the pane's width changes. The
 * constructor turns each table row into a child component, adds it to the pane and stores it in
 * the children vector at the row's index. resized() then pairs child i with row i again to place
 * it, so the vector must stay in table order. Buttons, the combo box and the toggle report to the
 * pane as their listener; labels and text editors are given none.
 */
#include "common/panes/effect/CPKEffectSaveAsPane.h"

namespace
{
// The centred label and the multi-line editor share their plain form's case in the constructor and
// differ there only in justification, or in line mode and wrapping.
enum class Kind
{
    button,
    label,
    centredLabel,
    editor,
    multiLineEditor,
    combo,
    toggle
};

// A coordinate that is either fixed or counted back from the pane's width.
struct Span
{
    int value;
    bool fromWidth;
    // In a pane 600 wide, back (240) used as an x gives 360, while fixed (16) stays 16 at any
    // width.
    int at (int width) const noexcept { return fromWidth ? width - value : value; }
};

constexpr Span fixed (int v) { return { v, false }; }
// Used as a width, the value is the sum of both margins: x fixed (16) with width back (32) leaves
// 16 on each side.
constexpr Span back (int v) { return { v, true }; }

struct Row
{
    Kind kind;
    // Read for buttons, labels and the toggle; editors and the combo box ignore it.
    const char* caption;
    Span x;
    int y;
    Span w;
    int h;
    // Only the two editor kinds pass this on, as the component name.
    const char* name;
};

// The size is fixed by numChildren: an extra row fails to compile, but a missing one leaves a
// zeroed row, which becomes a captionless button of zero size.
const Row rows[CPKEffectSaveAsPane::numChildren] = {
    { Kind::button, "Save", back (240), 560, fixed (104), 24, "" },
    { Kind::button, "Cancel", back (120), 560, fixed (104), 24, "" },
    { Kind::label, "Name", fixed (16), 16, back (32), 16, "" },
    { Kind::editor, "", fixed (16), 32, back (32), 24, "" },
    { Kind::label, "Artist", fixed (16), 64, back (32), 16, "" },
    { Kind::editor, "", fixed (16), 80, back (32), 24, "" },
    { Kind::label, "Year", back (104), 112, fixed (88), 16, "" },
    { Kind::editor, "", back (104), 128, fixed (88), 24, "" },
    { Kind::label, "Album Artist", fixed (16), 160, back (136), 16, "" },
    { Kind::editor, "", fixed (16), 176, back (136), 24, "" },
    { Kind::label, "Track Number", back (104), 160, fixed (88), 16, "" },
    { Kind::editor, "", back (104), 176, fixed (32), 24, "" },
    { Kind::editor, "", back (48), 176, fixed (32), 24, "" },
    { Kind::centredLabel, "/", back (72), 176, fixed (24), 24, "" },
    { Kind::label, "Album", fixed (16), 208, back (136), 16, "" },
    { Kind::editor, "", fixed (16), 224, back (136), 24, "" },
    { Kind::label, "Disc", back (104), 208, fixed (88), 16, "" },
    { Kind::editor, "", back (104), 224, fixed (32), 24, "" },
    { Kind::editor, "", back (48), 224, fixed (32), 24, "" },
    { Kind::centredLabel, "/", back (72), 224, fixed (24), 24, "" },
    { Kind::label, "Group", fixed (16), 256, fixed (464), 16, "" },
    { Kind::editor, "", fixed (16), 272, back (136), 24, "" },
    { Kind::label, "BPM", back (104), 256, fixed (88), 16, "" },
    { Kind::editor, "", back (104), 272, fixed (88), 24, "" },
    { Kind::label, "Composer", fixed (16), 304, back (32), 16, "" },
    { Kind::editor, "", fixed (16), 320, back (32), 24, "" },
    { Kind::label, "Comment", fixed (16), 352, back (32), 16, "" },
    { Kind::multiLineEditor, "", fixed (16), 368, back (32), 64, "new text editor" },
    { Kind::label, "Genre", fixed (16), 440, back (416), 16, "" },
    { Kind::combo, "", fixed (16), 456, back (232), 24, "" },
    { Kind::label, "Guitarist", fixed (16), 112, back (136), 16, "" },
    { Kind::editor, "", fixed (16), 128, back (136), 24, "new text editor" },
    { Kind::toggle, "Part of a compilation", back (184), 456, fixed (168), 24, "" },
};
} // namespace

CPKEffectSaveAsPane::CPKEffectSaveAsPane() : juce::Component ("EffectSaveAsPane")
{
    children.reserve (numChildren);
    for (const auto& row : rows)
    {
        std::unique_ptr<juce::Component> child;
        switch (row.kind)
        {
            case Kind::button:
            {
                auto b = std::make_unique<juce::TextButton> (juce::String(), juce::String());
                // The pane only refers to the child; ownership moves through child into the
                // vector, and the object itself stays at the same address.
                addAndMakeVisible (*b);
                b->setButtonText (row.caption);
                b->addListener (this);
                child = std::move (b);
                break;
            }
            case Kind::label:
            case Kind::centredLabel:
            {
                auto l = std::make_unique<juce::Label> (juce::String(), row.caption);
                addAndMakeVisible (*l);
                l->setFont (juce::Font (15.0f, juce::Font::plain));
                // The centred "/" exactly fills the gap between two short editors: the left one
                // ends at 104 - 32 = 72 from the right edge, and 72 - 24 = 48 is where the next
                // begins.
                l->setJustificationType (row.kind == Kind::centredLabel ? juce::Justification::centred
                                                                        : juce::Justification::centredLeft);
                l->setEditable (false, false, false);
                l->setColour (juce::Label::textWhenEditingColourId, juce::Colours::black);
                l->setColour (juce::Label::backgroundWhenEditingColourId, juce::Colour (0x00000000u));
                child = std::move (l);
                break;
            }
            case Kind::editor:
            case Kind::multiLineEditor:
            {
                auto e = std::make_unique<juce::TextEditor> (row.name);
                addAndMakeVisible (*e);
                const bool multi = row.kind == Kind::multiLineEditor;
                e->setMultiLine (multi, multi);
                // Holds for the multi-line editor too: typed text wraps there, but Return inserts
                // no line break.
                e->setReturnKeyStartsNewLine (false);
                e->setReadOnly (false);
                e->setScrollbarsShown (true);
                e->setCaretVisible (true);
                e->setPopupMenuEnabled (true);
                e->setText ({});
                child = std::move (e);
                break;
            }
            case Kind::combo:
            {
                auto c = std::make_unique<juce::ComboBox> (juce::String());
                addAndMakeVisible (*c);
                // No items are added here, so the user can type a value without a list to pick
                // from.
                c->setEditableText (true);
                c->setJustificationType (juce::Justification::centredLeft);
                c->setTextWhenNothingSelected ({});
                c->setTextWhenNoChoicesAvailable ("(no choices)");
                c->addListener (this);
                child = std::move (c);
                break;
            }
            case Kind::toggle:
            {
                auto t = std::make_unique<juce::ToggleButton> (juce::String());
                addAndMakeVisible (*t);
                t->setButtonText (row.caption);
                t->setToggleState (false, juce::dontSendNotification);
                t->addListener (this);
                child = std::move (t);
                break;
            }
        }
        // Every kind needs a case above: one without would store a null child here, which
        // resized() would dereference.
        children.push_back (std::move (child));
    }

    // Comes after the loop because the size change calls resized(), which can place only children
    // already in the vector.
    setSize (designWidth, designHeight);
    setOpaque (true);
    shadower = std::make_unique<juce::DropShadower> (juce::DropShadow (juce::Colours::black, 10, { 1, 5 }));
    shadower->setOwner (this);
}

CPKEffectSaveAsPane::~CPKEffectSaveAsPane()
{
    // The shadower is attached to this component, so it goes first, while its owner is still
    // whole.
    shadower.reset();
    for (auto& child : children)
        child.reset();
}

void CPKEffectSaveAsPane::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xA4D5D0D0u)); }

void CPKEffectSaveAsPane::resized()
{
    const int w = getWidth();
    // Only the width matters: y and height come straight from the table, so a taller pane just
    // gains room at the bottom.
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->setBounds (rows[i].x.at (w), rows[i].y, rows[i].w.at (w), rows[i].h);
}
