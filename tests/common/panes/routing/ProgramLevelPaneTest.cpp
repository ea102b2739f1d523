#include "tests/common/panes/routing/RoutingFixture.h"

#include "common/widgets/CPKTextButton.h"
#include "tests/support/TestSupport.h"

#include <thread>

// The level field over the real engine: the engine holds 0..200, the field shows a tenth of it.
struct ProgramLevel : RoutingPanes
{
    CPKFXProgramLevelPane* pane() const { return routing->getProgramLevelPane(); }
    double level() const { return engine->getParameterValue (CPKFXProgramLevelPane::levelKind, 0, -1); }
    void setLevel (double v)
    {
        engine->setParameterValue (CPKFXProgramLevelPane::levelKind, 0, v, -1, true);
        pane()->refreshLevel();
    }
    juce::String shown() const { return pane()->getLevelEditor()->getText(); }
    // What the label hands its listeners after the user typed and confirmed a text.
    void type (const juce::String& text)
    {
        auto* editor = pane()->getLevelEditor();
        editor->showEditor();
        auto* field = editor->getCurrentTextEditor();
        ASSERT_NE (field, nullptr);
        field->setText (text, false);
        editor->textEditorReturnKeyPressed (*field);
        pump();
    }
};

// Building the field must leave the program's level alone: its range was once set with a notice that
// sent the field's first value, 0, to the engine as if typed.
TEST_F (ProgramLevel, ANewFieldShowsTheProgramsLevelAndChangesNothing)
{
    setLevel (50.0);
    CPKFXProgramLevelPane fresh;
    pump();
    EXPECT_EQ (level(), 50.0);
    EXPECT_EQ (fresh.getLevelEditor()->getText(), "5.0");
}

TEST_F (ProgramLevel, TypedLevelsReachTheEngineAsTenTimesTheNumber)
{
    EXPECT_EQ (pane()->getLevelMin(), 0.0);
    EXPECT_EQ (pane()->getLevelMax(), 200.0);
    struct Case
    {
        const char* typed;
        double engine;
        const char* shown;
    };
    const Case cases[] = {
        { "7.5", 75.0, "7.5" }, { "25", 200.0, "20.0" }, { "-3", 0.0, "0.0" }, { "0", 0.0, "0.0" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        setLevel (100.0);
        type (c.typed);
        EXPECT_EQ (level(), c.engine);
        if (c.shown != nullptr)
        {
            EXPECT_EQ (shown(), c.shown);
        }
    }
}

TEST_F (ProgramLevel, ATypedLevelIsNotSnappedToTheFieldsStep)
{
    // 5.25 goes to the engine as 52.5, as the engine itself would take 52.5; the field's own step
    // would have made it 5.3, that is 53.
    setLevel (52.5);
    const double engineTakes = level();
    setLevel (100.0);
    type ("5.25");
    EXPECT_EQ (level(), engineTakes);
    EXPECT_NE (level(), 53.0);
}

TEST_F (ProgramLevel, ATextThatIsNoNumberChangesNothing)
{
    for (const char* typed : { "abc", "", ".", "-" })
    {
        SCOPED_TRACE (typed);
        setLevel (75.0);
        type (typed);
        EXPECT_EQ (level(), 75.0);
        EXPECT_EQ (shown(), "7.5");
    }
}

TEST_F (ProgramLevel, ButtonsStepByATenthAndStopAtTheEnds)
{
    auto* up = pane()->getLevelUpButton();
    auto* down = pane()->getLevelDownButton();
    setLevel (199.0);
    click (*up);
    EXPECT_EQ (level(), 200.0);
    EXPECT_EQ (shown(), "20.0");
    click (*up);
    EXPECT_EQ (level(), 200.0);
    setLevel (1.0);
    click (*down);
    EXPECT_EQ (level(), 0.0);
    EXPECT_EQ (shown(), "0.0");
    click (*down);
    EXPECT_EQ (level(), 0.0);
    EXPECT_EQ (up->getTooltip(), "0.0");
}

// A hold stands for the steps of its length, however few repeats the program's timer ran in it:
// a busy program (here one whose timer never comes round between the press and the release) once
// stepped once for a hold of 1.2 s, where a quick one stepped 16 times.
TEST_F (ProgramLevel, AHeldButtonStepsAsOftenAsTheTimeHeldGivesWithoutItsRepeats)
{
    struct Case
    {
        int heldMs;
        double steps; // the release's step and the repeats from 500 ms on, 50 ms apart and narrowing
    };
    const Case cases[] = { { 80, 1.0 }, { 500, 2.0 }, { 549, 2.0 }, { 550, 3.0 }, { 1200, 16.0 }, { 5000, 146.0 } };
    auto* up = pane()->getLevelUpButton();
    auto* down = pane()->getLevelDownButton();
    const auto pressedAt = juce::Time::getCurrentTime();
    auto event = [&] (juce::Component& button, int ms) {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f }, juce::ModifierKeys::leftButtonModifier,
                                 1.0f, 0, 0, 0, 0, &button, &button, pressedAt + juce::RelativeTime::milliseconds (ms), { 5.0f, 5.0f },
                                 pressedAt, 1, false);
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.heldMs);
        setLevel (20.0);
        up->mouseDown (event (*up, 0));
        up->mouseUp (event (*up, c.heldMs));
        pump();
        EXPECT_EQ (level(), 20.0 + c.steps);
        down->mouseDown (event (*down, 0));
        down->mouseUp (event (*down, c.heldMs));
        pump();
        EXPECT_EQ (level(), 20.0);
    }
    // A plain click is one step.
    setLevel (100.0);
    click (*up);
    EXPECT_EQ (level(), 101.0);
}

TEST_F (ProgramLevel, ANewProgramShowsItsLevel)
{
    setLevel (40.0);
    engine->setParameterValue (CPKFXProgramLevelPane::levelKind, 0, 130.0, -1, true);
    EXPECT_EQ (shown(), "4.0");
    pane()->guitarProgramChanged (engine);
    pump();
    EXPECT_EQ (shown(), "13.0");
    EXPECT_EQ (pane()->getLevelEditor()->getTooltip(), "13.0");
}

// The engine tells from another thread, often faster than the message thread takes the refreshes:
// a flood of notices is one refresh in the queue, which shows the latest level, and the next notice
// after it is shown posts again. Each notice once queued a message of its own, and the queue grew
// until the message thread spent its time copying it.
TEST_F (ProgramLevel, NoticesFromAnotherThreadWaitAsOneRefreshThatShowsTheLatestLevel)
{
    setLevel (40.0);
    pump();
    const int before = pane()->getRefreshCount();
    engine->setParameterValue (CPKFXProgramLevelPane::levelKind, 0, 130.0, -1, true);
    std::thread notifier ([this] {
        for (int i = 0; i < 20000; ++i)
            pane()->guitarProgramEdited (engine);
    });
    notifier.join();
    auto showsWithPump = [this] (const char* text) {
        return plektra::test::waitUntil ([&] { return shown() == text; }, 30, [] { pump (5); });
    };
    ASSERT_TRUE (showsWithPump ("13.0")) << shown();
    pump();
    EXPECT_EQ (pane()->getRefreshCount(), before + 1);

    engine->setParameterValue (CPKFXProgramLevelPane::levelKind, 0, 70.0, -1, true);
    std::thread ([this] { pane()->guitarProgramEdited (engine); }).join();
    ASSERT_TRUE (showsWithPump ("7.0")) << shown();
    EXPECT_EQ (pane()->getRefreshCount(), before + 2);
}
