#include "common/widgets/CPKLabel.h"
#include "common/widgets/CPKLookAndFeel.h"
#include "common/widgets/CPKTextEditor.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace
{
// A key as X hands it over: the key's own text with the modifiers held (Ctrl+, gives a comma).
juce::KeyPress key (int code, int modifiers, juce::juce_wchar text)
{
    return juce::KeyPress (code, juce::ModifierKeys (modifiers), text);
}

// The two kinds of label the widgets edit in place: the program's label and a slider's text box
// in the program's look.
struct LabelsEditedInPlace
{
    CPKLookAndFeel look;
    CPKLabel label { "EditTextTempo", "120.0" };
    juce::Slider slider;

    LabelsEditedInPlace()
    {
        label.setEditable (true, false, false);
        slider.setLookAndFeel (&look);
        slider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 60, 20);
        slider.setTextBoxIsEditable (true);
    }
    ~LabelsEditedInPlace() { slider.setLookAndFeel (nullptr); }

    juce::Label& sliderBox()
    {
        for (auto* child : slider.getChildren())
            if (auto* l = dynamic_cast<juce::Label*> (child))
                return *l;
        throw std::runtime_error ("the slider shows no text box");
    }
};
} // namespace

// Every kind of text field the widgets make, one line or many, keeps the one key rule: a printable
// key with Ctrl or Alt (not both, which is AltGr) is a command: nothing is typed and the key is left
// to the field's window, unless it is one of the field's own (Ctrl+A and the rest).
TEST (CPKTextField, EveryKindOfFieldTypesLettersAndLeavesCommandsToItsWindow)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    LabelsEditedInPlace labels;
    CPKTextField manyLines;
    manyLines.setMultiLine (true, true);
    manyLines.setReturnKeyStartsNewLine (true);
    CPKTextEditor oneLine;

    // Where each field's editor comes from: the field itself, or the editor a label opens.
    auto editorOfLabel = [] (juce::Label& l) {
        l.showEditor();
        return l.getCurrentTextEditor();
    };
    const std::pair<const char*, std::function<juce::TextEditor*()>> fields[] = {
        { "a field of many lines", [&] { return &manyLines; } },
        { "the one-line editor", [&] { return &oneLine; } },
        { "a label edited in place", [&] { return editorOfLabel (labels.label); } },
        { "a slider's text box", [&] { return editorOfLabel (labels.sliderBox()); } },
    };
    const auto ctrl = juce::ModifierKeys::ctrlModifier, alt = juce::ModifierKeys::altModifier;
    struct Row
    {
        const char* what;
        juce::KeyPress press;
        bool used;
        const char* text; // the field's text after "ab" and the key
    };
    const Row rows[] = {
        { "a letter", key ('c', juce::ModifierKeys::noModifiers, 'c'), true, "abc" },
        { "Ctrl+,", key (',', ctrl, ','), false, "ab" },
        { "Ctrl+1", key ('1', ctrl, '1'), false, "ab" },
        { "Alt+1", key ('1', alt, '1'), false, "ab" },
        { "Alt+x", key ('x', alt, 'x'), false, "ab" },
        { "AltGr+q", key ('q', ctrl | alt, '@'), true, "ab@" },
        { "Ctrl+Z, the field's own", key ('z', ctrl, 'z'), true, "" },
    };
    for (const auto& [name, editorOf] : fields)
    {
        SCOPED_TRACE (name);
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.what);
            auto* editor = editorOf();
            ASSERT_NE (editor, nullptr);
            editor->setText ({}, false);
            editor->insertTextAtCaret ("ab");
            EXPECT_EQ (editor->keyPressed (row.press), row.used);
            EXPECT_EQ (editor->getText(), juce::String (row.text));
        }
        // Ctrl+A selects all the text: the next letter takes its place.
        auto* editor = editorOf();
        editor->setText ("abc", false);
        EXPECT_TRUE (editor->keyPressed (key ('a', ctrl, 'a')));
        EXPECT_TRUE (editor->keyPressed (key ('z', juce::ModifierKeys::noModifiers, 'z')));
        EXPECT_EQ (editor->getText(), "z");
    }
}

// A label edited in place holds its window (the toolkit makes it modal, so that a click elsewhere
// ends the edit), and the toolkit raised the held window over any window that came to the front,
// handing it the focus back: the preferences that Ctrl+, typed in the field brought up went behind
// the main window at once. A command key lets the hold go before it goes on; the next key the field
// takes holds the window again.
TEST (CPKTextField, ACommandKeyLetsALabelsHoldOnItsWindowGo)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    LabelsEditedInPlace labels;
    juce::Component elsewhere; // a window of its own
    const auto ctrl = juce::ModifierKeys::ctrlModifier, alt = juce::ModifierKeys::altModifier;
    for (auto* edited : { static_cast<juce::Label*> (&labels.label), &labels.sliderBox() })
    {
        SCOPED_TRACE (edited == &labels.label ? "a label" : "a slider's text box");
        edited->showEditor();
        auto* editor = edited->getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        EXPECT_TRUE (elsewhere.isCurrentlyBlockedByAnotherModalComponent());
        for (const auto& command : { key (',', ctrl, ','), key ('1', alt, '1') })
        {
            EXPECT_FALSE (editor->keyPressed (command));
            EXPECT_FALSE (edited->isCurrentlyModal (false));
            EXPECT_FALSE (elsewhere.isCurrentlyBlockedByAnotherModalComponent());
            EXPECT_TRUE (edited->isBeingEdited()) << "the edit ends only as the focus goes";
            EXPECT_TRUE (editor->keyPressed (key ('9', juce::ModifierKeys::noModifiers, '9')));
            EXPECT_TRUE (edited->isCurrentlyModal (false));
            EXPECT_TRUE (elsewhere.isCurrentlyBlockedByAnotherModalComponent());
        }
        edited->hideEditor (false);
        EXPECT_FALSE (elsewhere.isCurrentlyBlockedByAnotherModalComponent());
    }
}
