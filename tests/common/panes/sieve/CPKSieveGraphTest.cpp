/*
 * Checks the Sieve graph in two halves. The first builds CPKSieveGraphShape from plain input
 * values, with no engine, and compares its curve, row crossings and ball positions with worked
 * numbers and a Python oracle. The second puts a CPKSieveGraph on the real engine, sends mouse and
 * key events straight to its handlers and reads the result back as engine parameters: 2 is the
 * area, 3 the width, 4 the direction and 5 the gain. An edit starts from the engine's present
 * value, while the drawn shape waits for a tick, so the editing tests need no tick between steps.
 */
#include "SievePaneFixture.h"

#include "common/panes/sieve/CPKSieveGraph.h"
#include "common/panes/sieve/CPKSieveGraphShape.h"
#include "common/widgets/CPKLabel.h"

#include <sstream>

namespace
{
// Turns direction (-2 to 2) and width (0.1 to 1) into the 0 to 1 inputs of the shape: direction 0
// gives 0.5, and width 0.4 gives 0.3 / 0.9 = 0.333. The direction goes in raw as well, and both
// forms must describe the same value.
CPKSieveGraphShape shapeFor (int area, bool extraction, float direction, float width, float gain)
{
    CPKSieveGraphShape::Input in;
    in.areaType = area;
    in.extraction = extraction;
    in.normalisedDirection = (direction - -2.0f) / (2.0f - -2.0f);
    in.normalisedWidth = (width - 0.1f) / (1.0f - 0.1f);
    in.gain = gain;
    in.direction = direction;
    CPKSieveGraphShape s;
    s.build (in);
    return s;
}
} // namespace

TEST (CPKSieveGraphShape, WorkedBeamAnchorIsExact)
{
    const auto s = shapeFor (CPKSieveGraphShape::beam, true, 0.0f, 0.4f, 1.0f);
    EXPECT_NEAR (s.halfWidth, 23.2f, 1e-4f);
    EXPECT_FLOAT_EQ (s.centreX, 101.0f);
    EXPECT_FLOAT_EQ (s.curveY[101], 0.0f); // the bump peaks at the top edge
    // Row 55 is the middle of the 111 rows. Each ball stands 5 to the left of its crossing, 81 - 5
    // = 76 and 120 - 5 = 115, at y = 111 / 2 = 55.5.
    EXPECT_EQ (s.rowLeft[55], 81);
    EXPECT_EQ (s.rowRight[55], 120);
    EXPECT_EQ (s.ballPositions[0], juce::Point<float> (76.0f, 55.5f));
    EXPECT_EQ (s.ballPositions[1], juce::Point<float> (115.0f, 55.5f));
    EXPECT_TRUE (s.ballVisible[0] && s.ballVisible[1]);
}

TEST (CPKSieveGraphShape, RowsWithoutACrossingStayFiniteAndShelfBallsLeaveThePicture)
{
    // Gain 0: the beam is the bottom line and every row falls back to the centre's narrow pair.
    const auto flat = shapeFor (CPKSieveGraphShape::beam, true, 0.0f, 0.4f, 0.0f);
    for (int x = 0; x < 202; ++x)
        EXPECT_FLOAT_EQ (flat.curveY[(size_t) x], 111.0f);
    // 23.2 is the half-width that width 0.4 gives. 23.2 / 202 * 30 is about 3.45, so the pair lies
    // at 97.55 and 104.45, cut to columns 97 and 104.
    const int narrowLeft = (int) (101.0 - 23.2 / 202.0 * 30.0), narrowRight = (int) (101.0 + 23.2 / 202.0 * 30.0);
    for (int r = 0; r < 111; ++r)
    {
        EXPECT_EQ (flat.rowLeft[(size_t) r], narrowLeft) << r;
        EXPECT_EQ (flat.rowRight[(size_t) r], narrowRight) << r;
    }
    for (int type : { CPKSieveGraphShape::leftShelf, CPKSieveGraphShape::rightShelf })
    {
        const auto shelf = shapeFor (type, true, 0.0f, 0.4f, 0.0f);
        // The left shelf is judged by ball 0, the right shelf by ball 1. The limits lie about 100
        // beyond columns 0 to 201, so a ball that merely touches an edge does not pass.
        const auto& visible = shelf.ballPositions[type == CPKSieveGraphShape::leftShelf ? 0 : 1];
        EXPECT_TRUE (visible.x < -100.0f || visible.x > 300.0f) << type;
    }
    // Near the right end the right ball of a beam leaves the picture and is hidden.
    const auto right = shapeFor (CPKSieveGraphShape::beam, true, 1.95f, 0.8f, 1.0f);
    EXPECT_FALSE (right.ballVisible[1]);
    EXPECT_TRUE (right.ballVisible[0]);
}

TEST (CPKSieveGraphShape, CurveAndRowsMatchAFloat32Oracle)
{
    struct Case
    {
        int area;
        bool extraction;
        float direction, width, gain;
    };
    std::vector<Case> cases;
    for (int area = 0; area < 6; ++area)
        for (bool extraction : { false, true })
            for (float direction : { -1.7f, -0.35f, 0.0f, 0.8f, 2.0f })
                for (float width : { 0.1f, 0.4f, 1.0f })
                    for (float gain : { 0.0f, 0.3f, 1.0f, 1.5f, 2.0f })
                        cases.push_back ({ area, extraction, direction, width, gain });
    std::ostringstream input;
    // Nine significant digits carry a float through text and back unchanged, so the oracle works
    // on the same normalised inputs as the shape.
    input.precision (9);
    for (auto& c : cases)
        input << c.area << ' ' << (c.extraction ? 1 : 0) << ' ' << (c.direction + 2.0f) / 4.0f << ' '
              << (c.width - 0.1f) / (1.0f - 0.1f) << ' ' << c.gain << '\n';
    std::string out;
    const int status = plektra::test::runProgram ({ "/usr/bin/python3", PLEKTRA_SIEVE_TEST_DIR "/sieve_graph_oracle.py" }, &out,
                                                  input.str());
    ASSERT_EQ (status, 0) << "the oracle needs /usr/bin/python3 with numpy (scripts/deps.sh installs them)";
    std::istringstream lines (out);
    std::string line;
    size_t k = 0;
    // One line of output answers one case, in the order written: 202 curve heights, then 111 left
    // and 111 right columns. k counts the lines compared, so the check after the loop catches an
    // oracle that stops early.
    for (; std::getline (lines, line) && k < cases.size(); ++k)
    {
        const auto& c = cases[k];
        SCOPED_TRACE (testing::Message() << "area " << c.area << " extraction " << c.extraction << " direction " << c.direction
                                         << " width " << c.width << " gain " << c.gain);
        CPKSieveGraphShape::Input in;
        in.areaType = c.area;
        in.extraction = c.extraction;
        in.normalisedDirection = (c.direction + 2.0f) / 4.0f;
        in.normalisedWidth = (c.width - 0.1f) / (1.0f - 0.1f);
        in.gain = c.gain;
        in.direction = c.direction;
        CPKSieveGraphShape s;
        s.build (in);
        std::istringstream values (line);
        for (int x = 0; x < 202; ++x)
        {
            double expected = 0;
            values >> expected;
            EXPECT_NEAR (s.curveY[(size_t) x], expected, 1.0) << "column " << x;
        }
        for (auto* rows : { &s.rowLeft, &s.rowRight })
            for (int r = 0; r < 111; ++r)
            {
                long long expected = 0;
                values >> expected;
                // Crossings are whole columns, and a tiny rounding difference can tip one into its
                // neighbour, so one column either way is accepted.
                EXPECT_LE (std::llabs ((long long) (*rows)[(size_t) r] - expected), 1) << "row " << r;
            }
        // The outline starts and closes on the fill edge of the mode.
        juce::Path::Iterator it (s.curve);
        ASSERT_TRUE (it.next());
        EXPECT_EQ (it.elementType, juce::Path::Iterator::startNewSubPath);
        // Extraction starts at 112, just under the flat line's 111; the other mode starts at -1,
        // just above the top edge.
        EXPECT_EQ (it.y1, c.extraction ? 112.0f : -1.0f);
    }
    EXPECT_EQ (k, cases.size());
}

//==================================================================================================
// Editing on the real engine

struct SieveGraphEditing : SievePaneShell
{
    std::unique_ptr<CPKSieveGraph> graph;

    void SetUp() override
    {
        SievePaneShell::SetUp();
        setParam (2, 0); // beam
        setParam (5, 1.0);
        setParam (4, 0.0);
        setParam (3, 0.4);
        // Made after the parameters are set, so that its first shape already shows them: direction
        // 0, centre at column 101.
        graph = std::make_unique<CPKSieveGraph>();
    }
    void TearDown() override
    {
        // The graph goes first, while the services that the base class releases are still there.
        graph.reset();
        SievePaneShell::TearDown();
    }
    // One drag event on the area (not on a ball) at (x, y).
    void drag (int x, int y) { graph->mouseDrag (mouseEventAt (*graph, (float) x, (float) y)); }
    void dragBall (int ball, int x) { graph->mouseDrag (mouseEventAt (*graph->getBall (ball), (float) x, 0.0f)); }
};

TEST_F (SieveGraphEditing, FollowsTheEngineOnTheNextTickOnly)
{
    setParam (4, 1.0);
    EXPECT_FLOAT_EQ (graph->getShape().centreX, 101.0f); // nothing until the tick
    gui->tick();
    // Direction 1 normalises to 0.75, and 0.75 * 202 = 151.5.
    EXPECT_NEAR (graph->getShape().centreX, 151.5f, 1e-3f);
}

TEST_F (SieveGraphEditing, CentreDragHoldsDirectionAtZeroForSevenEvents)
{
    setParam (4, -0.2);
    // No mouseDown comes before these drags, so the position the first event is measured from is
    // set by hand.
    graph->lastX = 0;
    std::vector<float> seen;
    for (int x = 1; x <= 10; ++x)
    {
        drag (x, 0);
        seen.push_back (param (4));
    }
    // Each event steps by 0.05. The third would reach -0.05 but lands on 0, events 3 to 9 stay
    // there, and the tenth moves on to 0.05.
    const std::vector<float> expected { -0.15f, -0.1f, 0, 0, 0, 0, 0, 0, 0, 0.05f };
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (seen[i], expected[i], 1e-5) << "event " << i + 1;

    // With Shift there is no hold and the step is fine.
    graph->shiftDown = true;
    // Three fine steps of 0.01 lead from -0.02 through 0 to 0.01; a hold at 0 would leave the
    // value there.
    setParam (4, -0.02);
    drag (11, 0);
    drag (12, 0);
    drag (13, 0);
    EXPECT_NEAR (param (4), 0.01f, 1e-5);
}

TEST_F (SieveGraphEditing, GainWaitsForEightEventsThenHoldsAtUnityForSix)
{
    setParam (5, 0.9);
    graph->lastY = 0;
    graph->mouseDown (mouseEventAt (*graph, 50, 0));
    std::vector<float> seen;
    for (int i = 1; i <= 17; ++i)
    {
        // Taking x from the graph keeps the horizontal movement at zero, since a purely horizontal
        // event would freeze the gain again. The gain steps by 0.025 per event, and the eleventh,
        // due at 0.975, lands on 1.
        drag (graph->lastX, -i); // upwards: a rising area gains
        seen.push_back (param (5));
    }
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR (seen[(size_t) i], 0.9f, 1e-5) << "event " << i + 1;
    EXPECT_NEAR (seen[8], 0.925f, 1e-5);
    EXPECT_NEAR (seen[9], 0.95f, 1e-5);
    for (int i = 10; i < 16; ++i)
        EXPECT_NEAR (seen[(size_t) i], 1.0f, 1e-5) << "event " << i + 1;
    EXPECT_NEAR (seen[16], 1.025f, 1e-5);
    EXPECT_EQ (graph->axisLock, 2);

    // A purely horizontal event freezes the gain for itself and the seven events after it.
    const float before = param (5);
    drag (graph->lastX + 1, graph->lastY);
    int y = graph->lastY;
    for (int i = 0; i < 7; ++i)
    {
        drag (graph->lastX, --y);
        EXPECT_NEAR (param (5), before, 1e-5) << "frozen event " << i + 1;
    }
    drag (graph->lastX, --y);
    EXPECT_NEAR (param (5), before + 0.025f, 1e-5);
}

TEST_F (SieveGraphEditing, AltLocksTheDragToTheFirstPureAxis)
{
    setParam (4, 0.5);
    setParam (5, 0.5);
    graph->mouseDown (mouseEventAt (*graph, 0, 0));
    graph->lastX = graph->lastY = 0;
    graph->altDown = true;
    drag (3, 3); // diagonal before any pure axis: nothing moves
    EXPECT_NEAR (param (4), 0.5f, 1e-6);
    EXPECT_NEAR (param (5), 0.5f, 1e-6);
    drag (4, 3); // horizontal only: locks to direction
    EXPECT_NEAR (param (4), 0.55f, 1e-5);
    EXPECT_EQ (graph->axisLock, 1);
    // The first of these events repeats (4, 3) and the rest are diagonal. Twelve events outlast
    // the eight-event gain freeze, so it is the lock that keeps the gain at 0.5.
    for (int i = 0; i < 12; ++i)
        drag (4 + i, 3 - i);
    EXPECT_NEAR (param (5), 0.5f, 1e-6);
}

TEST_F (SieveGraphEditing, BallsStepTheWidthAndSkipAStepPastItsLimit)
{
    setParam (3, 0.105);
    graph->lastX = 0;
    // A step past the minimum is dropped, not cut to 0.1. The event still counts as the last
    // position: the next one, at 2, is a move to the left only when measured from 5.
    dragBall (0, 5); // left ball to the right narrows: 0.095 is below the minimum, skipped
    EXPECT_NEAR (param (3), 0.105f, 1e-6);
    dragBall (0, 2); // to the left widens
    EXPECT_NEAR (param (3), 0.115f, 1e-5);
    dragBall (1, 9); // right ball to the right widens
    EXPECT_NEAR (param (3), 0.125f, 1e-5);
    EXPECT_EQ (graph->dragTarget, 2);
    EXPECT_TRUE (graph->getLabel()->getText().startsWith ("Width : "));
    graph->mouseUp (mouseEventAt (*graph->getBall (1), 9, 0));
    EXPECT_FALSE (graph->dragging);
    EXPECT_TRUE (graph->deferredUpdateRequested);
}

TEST_F (SieveGraphEditing, ArrowKeysStepAndHangingAreasInvertUpAndDown)
{
    setParam (5, 1.0);
    EXPECT_TRUE (graph->keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_NEAR (param (5), 1.01f, 1e-5);
    // No tick follows, yet the next key press must already go by the new area, so the drawn shape
    // cannot be what decides the direction of the step.
    setParam (2, 1); // dip hangs from the top
    graph->keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_NEAR (param (5), 1.0f, 1e-5);
    graph->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_NEAR (param (5), 1.01f, 1e-5);
    // Here a step past the end is cut to the limit, unlike the ball's width step: 1.995 + 0.01 =
    // 2.005 becomes 2.
    setParam (4, 1.995);
    graph->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    EXPECT_FLOAT_EQ (param (4), 2.0f); // limited to the range
    EXPECT_TRUE (graph->getLabel()->getText().startsWith ("Direction : R200"));
    // Returning false tells the toolkit that the key was not used, so it can offer it to the
    // parent components. A disabled graph must do so for its own arrow keys too.
    EXPECT_FALSE (graph->keyPressed (juce::KeyPress ('a')));
    graph->setEnabled (false);
    EXPECT_FALSE (graph->keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
}
