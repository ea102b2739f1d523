// The in-place editor on a display of its own, driven with real keys and the wheel (xdotool).
#include "common/widgets/CPKOSTextEditor.h"
#include "tests/common/gui/OwnXServer.h"
#include "tests/common/gui/ScreenInput.h"
#include "tests/support/IgnoreXErrors.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using namespace plektra::test;

struct LabelListener : juce::Label::Listener
{
    std::vector<juce::String> heard;
    void labelTextChanged (juce::Label* l) override { heard.push_back (l->getText()); }
};

struct EditorListener : CPKOSTextEditorListener
{
    int returns = 0, escapes = 0, focusLosses = 0;
    void osTextEditorReturnKeyPressed (juce::TextEditor&) override { ++returns; }
    void osTextEditorEscapeKeyPressed (juce::TextEditor&) override { ++escapes; }
    void osTextEditorFocusLost (juce::TextEditor&) override { ++focusLosses; }
};

// A grey window with the label and a second component that can hold the keyboard focus.
struct Window : juce::Component
{
    int wheelsHeard = 0;
    Window() { setWantsKeyboardFocus (true); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xFF808080)); }
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheelsHeard; }
};

struct OnScreenLabel : ::testing::Test
{
    OwnXServer display;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
    std::unique_ptr<Window> window;
    std::unique_ptr<CPKOSTextEditor> label;
    std::unique_ptr<juce::Component> other;
    LabelListener heard;
    EditorListener told;

    void SetUp() override
    {
        display.start();
        ASSERT_TRUE (hasProgram ("xdotool")) << "scripts/deps.sh installs xdotool";
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        ignoreXErrorsAsTheProgramDoes();
        window = std::make_unique<Window>();
        window->setBounds (60, 80, 320, 120);
        label = std::make_unique<CPKOSTextEditor> ("Name", "Old name");
        label->setColour (juce::Label::textColourId, juce::Colours::black);
        label->setBounds (20, 30, 200, 22);
        label->addListener (&heard);
        label->listener = &told;
        window->addAndMakeVisible (*label);
        other = std::make_unique<juce::Component>();
        other->setWantsKeyboardFocus (true);
        other->setBounds (240, 30, 40, 22);
        window->addAndMakeVisible (*other);
        window->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window->setVisible (true);
        settle (200);
        window->grabKeyboardFocus();
        ASSERT_TRUE (settleUntil ([this] { return window->hasKeyboardFocus (true); }, 10));
    }
    void TearDown() override
    {
        label.reset();
        other.reset();
        window.reset();
        gui.reset();
        display.finish();
    }
    juce::TextEditor* openEditor()
    {
        label->showInPlaceEditor();
        auto* editor = label->getInPlaceEditor();
        EXPECT_NE (editor, nullptr);
        if (editor != nullptr)
        {
            EXPECT_TRUE (settleUntil ([editor] { return editor->hasKeyboardFocus (false); }, 10)) << "the editor took no keys";
        }
        return editor;
    }
    bool editing() const { return label->getInPlaceEditor() != nullptr; }
};
} // namespace

// The editor lies in a temporary window of its own, exactly over the label, and takes the keys; what
// is typed and confirmed becomes the label's text, its listeners hear it once, and the label's window
// has the keys again.
TEST_F (OnScreenLabel, TheEditorHasAWindowOfItsOwnOverTheLabelAndReturnCommits)
{
    auto* editor = openEditor();
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (editor->isOnDesktop());
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);
    EXPECT_NE (peer, window->getPeer());
    EXPECT_NE (peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary, 0);
    EXPECT_EQ (editor->getScreenBounds(), label->getScreenBounds());

    // The white of the editor where the label is, the window's grey beside it.
    const auto shot = screenArea (window->getScreenBounds(), "editor_window.png");
    ASSERT_TRUE (shot.isValid());
    EXPECT_EQ (shot.getPixelAt (label->getRight() - 8, label->getY() + 11).getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ (shot.getPixelAt (label->getRight() + 8, label->getY() + 11).getARGB(), 0xFF808080u);

    ASSERT_TRUE (typeText (*editor, "New name")) << "the editor's window never had the focus";
    ASSERT_TRUE (pressKey (*editor, "Return"));
    ASSERT_TRUE (settleUntil ([this] { return ! editing(); }, 10));
    EXPECT_EQ (label->getText(), "New name");
    EXPECT_EQ (heard.heard, std::vector<juce::String> { "New name" });
    EXPECT_EQ (told.returns, 1);
    EXPECT_TRUE (settleUntil ([this] { return window->hasKeyboardFocus (true); }, 10));
}

// Escape takes the edit back: the editor's listener is told, the label's listeners hear nothing.
TEST_F (OnScreenLabel, EscapeRestoresTheTextAndTellsNoLabelListener)
{
    auto* editor = openEditor();
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (typeText (*editor, "Thrown away")) << "the editor's window never had the focus";
    ASSERT_TRUE (pressKey (*editor, "Escape"));
    ASSERT_TRUE (settleUntil ([this] { return ! editing(); }, 10));
    EXPECT_EQ (label->getText(), "Old name");
    EXPECT_EQ (told.escapes, 1);
    EXPECT_TRUE (heard.heard.empty());
}

// The focus given to the label while it edits goes on to its editor; the label losing the focus ends
// the edit keeping the typed text, without telling its listeners.
TEST_F (OnScreenLabel, FocusOfTheLabelGoesToItsEditorAndItsLossEndsTheEdit)
{
    label->setWantsKeyboardFocus (true);
    auto* editor = openEditor();
    ASSERT_NE (editor, nullptr);
    label->grabKeyboardFocus();
    EXPECT_TRUE (settleUntil ([editor] { return editor->hasKeyboardFocus (false); }, 10));
    settle (100);
    ASSERT_TRUE (editing()) << "the focus passed through the label and came back";

    editor->setText ("Kept", false);
    other->grabKeyboardFocus();
    label->focusLost (juce::Component::focusChangedDirectly);
    settle (100);
    EXPECT_FALSE (editing());
    EXPECT_EQ (label->getText(), "Kept");
    EXPECT_TRUE (heard.heard.empty());
}

// Idle, the wheel over the label goes on to what holds it; while editing it ends the edit with the
// text the label had, which its listeners hear.
TEST_F (OnScreenLabel, TheWheelGoesToTheParentOrEndsTheEditUnchanged)
{
    const auto middle = label->getScreenBounds().getCentre();
    pointerTo (middle);
    pressButton (5, 3);
    EXPECT_TRUE (settleUntil ([this] { return window->wheelsHeard == 3; }, 10)) << window->wheelsHeard;

    auto* editor = openEditor();
    ASSERT_NE (editor, nullptr);
    editor->setText ("Half typed", false);
    // The pointer stays where it was: over the editor's window now.
    pressButton (5);
    ASSERT_TRUE (settleUntil ([this] { return ! editing(); }, 10));
    EXPECT_EQ (label->getText(), "Old name");
    EXPECT_EQ (heard.heard, std::vector<juce::String> { "Old name" });
    EXPECT_EQ (window->wheelsHeard, 3);
}
