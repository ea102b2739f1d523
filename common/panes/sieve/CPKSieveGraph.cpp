/*
 * Draws the Sieve curve and lets the mouse and the arrow keys edit it. Engine values pass through
 * buildCurve into shape, whose path and ball positions paint and resized use. Dragging the graph
 * or its label changes direction and gain, dragging a ball changes width, and each drag event ends
 * in a rebuild. Engine reports only set a flag, and deferredUpdate rebuilds later. dragTarget, 0
 * for the graph and 1 or 2 for a ball, selects the edited values, the label text and whether the
 * width band is drawn.
 */
#include "common/panes/sieve/CPKSieveGraph.h"

#include "common/engine/CPKEffectManager.h"
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKImageManager.h"
#include "common/widgets/CPKLabel.h"
#include "platform/vst/AudioEffectX.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int sieveKind = 4;
constexpr int widthParam = 3, directionParam = 4, gainParam = 5, modeParam = 0, areaParam = 2;
constexpr int mouseCursorGroup = 37;
// One colour at two strengths: alpha 0x5F for the fill and 0x9F for the outline and arrows, the
// same two alphas as the white curve.
const juce::Colour bandFill { 0x5F54A8C5u }, bandOutline { 0x9F54A8C5u };
} // namespace

//==================================================================================================

CPKChaffGraphBall::CPKChaffGraphBall() : juce::Button ("ChaffGraphBall")
{
    setSize (10, 10);
}

void CPKChaffGraphBall::mouseMove (const juce::MouseEvent& e)
{
    // Only x matters when a ball is dragged, which the left-right cursor shows.
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    juce::Button::mouseMove (e);
}

void CPKChaffGraphBall::paintButton (juce::Graphics& g, bool, bool)
{
    const auto area = getLocalBounds().toFloat();
    g.setColour (juce::Colour (0x5FFFFFFFu));
    // A radius of 5 on a 10 by 10 area gives a circle. Half of the 2 pixel outline falls outside
    // the component and is clipped.
    g.fillRoundedRectangle (area, 5.0f);
    g.setColour (juce::Colour (0x9FFFFFFFu));
    g.drawRoundedRectangle (area, 5.0f, 2.0f);
}

//==================================================================================================

CPKSieveGraph::CPKSieveGraph()
{
    setName ("CPKSieveGraph");
    effectManager = CPKEffectManager::instance();
    guiManager = CPKGuiManager::instance();
    // Looked up once and kept for buildCurve, which takes the normalised values from it. It stays
    // null without an engine, and buildCurve checks for that.
    canceller = effectManager != nullptr ? effectManager->getEffect (sieveKind, -1, -1) : nullptr;
    if (effectManager != nullptr)
        effectManager->addListener (this);
    if (guiManager != nullptr)
        guiManager->addListener (this);

    label = std::make_unique<CPKLabel> ("LabelInstruction", juce::String());
    auto* fonts = CPKFontManager::instance();
    label->setFont (fonts != nullptr ? fonts->getDefaultFont (17.0f).boldened() : juce::Font (17.0f, juce::Font::bold));
    label->setJustificationType (juce::Justification::centred);
    label->setEditable (false, false, false);
    label->setColour (juce::Label::textColourId, juce::Colour (0x9FFFFFFFu));
    addAndMakeVisible (*label);
    // Other methods index balls[0] and balls[1] directly, so both have to exist before the first
    // mouse event or paint.
    for (int i = 0; i < 2; ++i)
    {
        auto ball = std::make_unique<CPKChaffGraphBall>();
        addAndMakeVisible (*ball);
        ball->addListener (this);
        balls.push_back (std::move (ball));
    }

    // This sets off resized while shape is not built yet; updateFromEngine then builds it and
    // places the balls again.
    setSize (CPKSieveGraphShape::width, CPKSieveGraphShape::height);
    updateFromEngine();

    // The balls and the label cover parts of the graph, so their mouse events are sent here as
    // well. The handlers tell the source by eventComponent.
    balls[0]->addMouseListener (this, true);
    balls[1]->addMouseListener (this, true);
    label->addMouseListener (this, true);

    setTooltipOffset (80, 150);
    setWantsKeyboardFocus (true);
    setCursorPicture ("MouseCursor_DragAvailable");
}

CPKSieveGraph::~CPKSieveGraph()
{
    for (auto it = balls.rbegin(); it != balls.rend(); ++it)
        it->reset();
    balls.clear();
    label.reset();
    // The managers were given a pointer to this graph, so without the removal they could call an
    // object that is gone.
    if (effectManager != nullptr)
        effectManager->removeListener (this);
    if (guiManager != nullptr)
        guiManager->removeListener (this);
}

// Without an engine every parameter reads as 0, which also stands for mode 0 and area type 0.
float CPKSieveGraph::param (int index) const
{
    return effectManager != nullptr ? effectManager->getParameterValue (sieveKind, index, -1) : 0.0f;
}

void CPKSieveGraph::setParam (int index, double value)
{
    if (effectManager != nullptr)
        effectManager->setParameterValue (sieveKind, index, value, -1, true);
}

void CPKSieveGraph::setCursorPicture (const char* name)
{
    auto* images = CPKImageManager::instance();
    auto* picture = images != nullptr ? images->getImage (mouseCursorGroup, name) : nullptr;
    // 8, 7 is the cursor's hot spot within the picture. If the picture is missing or invalid, the
    // cursor stays as it was.
    if (picture != nullptr && picture->isValid())
        setMouseCursor (juce::MouseCursor (*picture, 8, 7));
}

//==================================================================================================
// Following the unit

void CPKSieveGraph::updateFromEngine()
{
    // The curve comes first because paint and resized read shape. resized is called directly, as
    // the balls have to move although the graph's size stays the same.
    buildCurve();
    repaint();
    resized();
}

// Gain and direction go in as engine values, while the normalised direction and width come from
// the effect itself and keep Input's initial values if it is null. Any mode other than 0 counts as
// extraction.
void CPKSieveGraph::buildCurve()
{
    CPKSieveGraphShape::Input in;
    in.areaType = (int) param (areaParam);
    in.gain = param (gainParam);
    in.direction = param (directionParam);
    in.extraction = param (modeParam) != 0.0f;
    in.widthScale = widthScale;
    if (canceller != nullptr)
    {
        in.normalisedDirection = canceller->getParameter (directionParam);
        in.normalisedWidth = canceller->getParameter (widthParam);
    }
    shape.build (in);
}

// Changes the positions in shape and which balls show; the ball components themselves move at the
// next resized.
void CPKSieveGraph::placeBalls()
{
    shape.placeBalls (param (gainParam));
    updateBallVisibility();
}

// A hidden ball gets no mouse events, so ballVisible also decides which ends of the width can be
// dragged.
void CPKSieveGraph::updateBallVisibility()
{
    shape.updateBallVisibility (param (directionParam));
    for (size_t i = 0; i < balls.size(); ++i)
        balls[i]->setVisible (shape.ballVisible[i]);
}

void CPKSieveGraph::sieveProgramChanged (CPKEffectManager*) { requestDeferredUpdate (0); }

void CPKSieveGraph::parameterChanged (CPKEffectManager*, int kind, int, int, double, double)
{
    if (kind == sieveKind)
        requestDeferredUpdate (0);
}

// Only records the request. Several in a row leave one flag and the last value, so a burst of
// parameter reports can share one rebuild. deferredUpdate ignores the value.
void CPKSieveGraph::requestDeferredUpdate (int value)
{
    deferredUpdateValue = value;
    deferredUpdateRequested = true;
}

void CPKSieveGraph::deferredUpdate (int) { updateFromEngine(); }

//==================================================================================================
// Layout and painting

void CPKSieveGraph::resized()
{
    // Positions are the top-left corners of the balls, cut to whole pixels. The 10 by 10 repeats
    // the size a ball gives itself.
    for (size_t i = 0; i < balls.size(); ++i)
        balls[i]->setBounds ((int) shape.ballPositions[i].x, (int) shape.ballPositions[i].y, 10, 10);
    if (label != nullptr)
    {
        // The label is a strip as high as its font along the bottom edge: a height of 17 gives the
        // lowest 17 pixels.
        const int fh = (int) label->getFont().getHeight();
        label->setBounds (0, CPKSieveGraphShape::height - fh, CPKSieveGraphShape::width, fh);
    }
}

void CPKSieveGraph::paint (juce::Graphics& g)
{
    // The focus tint is painted first so that it lies under the curve; alpha 38 of 255 is about 15
    // percent. Passing true counts focus on a child as well.
    if (hasKeyboardFocus (true) && guiManager != nullptr)
    {
        g.setColour (guiManager->getDragHoverColour().withAlpha ((juce::uint8) 38));
        g.fillAll();
    }
    g.setColour (juce::Colour (0x5FFFFFFFu));
    g.fillPath (shape.curve);
    g.setColour (juce::Colour (0x9FFFFFFFu));
    g.strokePath (shape.curve, juce::PathStrokeType (2.0f));
    // mouseMove also sets dragTarget, so the band can show while the pointer merely rests on a
    // ball.
    if (dragTarget != 0)
    {
        drawWidthBand (g);
        drawWidthArrows (g);
    }
}

void CPKSieveGraph::drawWidthBand (juce::Graphics& g)
{
    const int x0 = (int) shape.ballPositions[0].x, x1 = (int) shape.ballPositions[1].x;
    // Half of a ball's 10 pixels, which moves the band's edge from the left side of a ball to its
    // centre. With x0 = 40 and x1 = 100, the last case fills 45 to 105, from centre to centre.
    constexpr int k = 5;
    juce::Rectangle<float> filled, outlined;
    if (shape.areaType == CPKSieveGraphShape::leftShelf)
    {
        filled = { (float) (x0 + k), 0.0f, 212.0f, 111.0f };
        outlined = { (float) (x0 + k), -10.0f, 212.0f, 131.0f };
    }
    else if (shape.areaType == CPKSieveGraphShape::rightShelf)
    {
        filled = { 0.0f, 0.0f, (float) x1, 222.0f };
        outlined = { 0.0f, -10.0f, (float) x1, 202.0f };
    }
    else
    {
        filled = { (float) (x0 + k), 0.0f, (float) (x1 - x0), 111.0f };
        // The outline starts 10 pixels above the graph and ends at 121, below the graph's 111, so
        // its horizontal edges are clipped and only the upright ones show.
        outlined = { (float) (x0 + k), -10.0f, (float) (x1 - x0), 131.0f };
    }
    g.setColour (bandFill);
    g.fillRect (filled);
    g.setColour (bandOutline);
    g.drawRect (outlined, 2.0f);
}

void CPKSieveGraph::drawWidthArrows (juce::Graphics& g)
{
    // The width of a ball: x0 + W is the right side of ball 0 and x1 the left side of ball 1, so
    // an arrow between them spans the free gap.
    constexpr float W = 10.0f;
    const float x0 = shape.ballPositions[0].x, x1 = shape.ballPositions[1].x;
    const float y0 = shape.ballPositions[0].y + 4.0f, y1 = shape.ballPositions[1].y + 4.0f;
    const float d = param (directionParam), w = param (widthParam);
    auto arrow = [&g] (float ax, float ay, float bx, float by) {
        juce::Path p;
        p.addArrow ({ ax, ay, bx, by }, 2.0f, 10.0f, 10.0f);
        g.fillPath (p);
    };
    auto pair = [&] {
        // Two arrows form one line with a head at each end. With x0 = 40 and x1 = 100, a width up
        // to 0.8 draws 50 to 100 and back. Above that they run 60 to 100 and 90 to 50, so the tips
        // stay put and each tail ends 10 pixels short of the other tip.
        if (w <= 0.8f)
        {
            arrow (x0 + W, y0, x1, y0);
            arrow (x1, y0, x0 + W, y0);
        }
        else
        {
            arrow (x0 + 2 * W, y0, x1, y0);
            arrow (x1 - W, y0, x0 + W, y0);
        }
    };
    g.setColour (bandOutline);
    if (shape.areaType == CPKSieveGraphShape::rightShelf)
        arrow (0.0f, y1, x1, y1);
    else if (shape.areaType == CPKSieveGraphShape::leftShelf)
    {
        if (d < 0.0f)
            arrow (202.0f, y0, x0 + W, y0);
        else
            arrow (x0, y0, 202.0f, y0);
    }
    else if (d > 0.0f)
    {
        // With ball 1 hidden, a single arrow runs from the right edge at 202 to ball 0. For a
        // negative direction the mirror case below starts from 0 and ends at ball 1.
        if (shape.ballVisible[1])
            pair();
        else
            arrow (202.0f, y0, x0 + W, y0);
    }
    else if (d < 0.0f)
    {
        if (shape.ballVisible[0])
            pair();
        else
            arrow (0.0f, y1, x1, y1);
    }
    else
        pair();
}

//==================================================================================================
// Editing

int CPKSieveGraph::targetFor (const juce::Component* c) const noexcept
{
    // A null component matches neither ball. The label and the graph itself both give 0, so a drag
    // that starts on the label works like one on the graph.
    if (c != nullptr && c == balls[0].get())
        return 1;
    if (c != nullptr && c == balls[1].get())
        return 2;
    return 0;
}

void CPKSieveGraph::showValueText()
{
    if (effectManager == nullptr || label == nullptr)
        return;
    juce::String a, b;
    if (dragTarget == 0)
    {
        effectManager->getParameterValueText (a, sieveKind, directionParam, -1);
        effectManager->getParameterValueText (b, sieveKind, gainParam, -1);
        label->setText ("Direction : " + a + "   Gain : " + b, false);
    }
    else
    {
        effectManager->getParameterValueText (a, sieveKind, widthParam, -1);
        label->setText ("Width : " + a, false);
    }
}

void CPKSieveGraph::mouseMove (const juce::MouseEvent& e)
{
    dragTarget = targetFor (e.eventComponent);
    showValueText();
}

void CPKSieveGraph::mouseEnter (const juce::MouseEvent&) { setCursorPicture ("MouseCursor_DragAvailable"); }

void CPKSieveGraph::mouseExit (const juce::MouseEvent&)
{
    if (label != nullptr)
        label->setText ({}, false);
    // Leaving a ball arrives here too, so the width band goes away with the repaint.
    dragTarget = 0;
    repaint();
}

void CPKSieveGraph::mouseDown (const juce::MouseEvent&)
{
    setCursorPicture ("MouseCursor_Dragging");
    moveHistory.clear();
    // The axis and the history belong to one drag; a lock left over would hold the next Alt drag
    // to the old axis.
    axisLock = 0;
    repaint();
}

void CPKSieveGraph::mouseDrag (const juce::MouseEvent& e)
{
    auto* c = e.eventComponent;
    const int x = e.x, y = e.y;
    if (! dragging)
    {
        // Lets the drag continue past the screen edge with the cursor hidden. mouseUp ends this
        // and puts the pointer at the position saved here.
        e.source.enableUnboundedMouseMovement (true, false);
        dragging = true;
        if (targetFor (c) != 0)
        {
            // A ball's getX and getY are already in the graph's coordinates, the ones mouseUp
            // converts from.
            savedCursorX = c->getX();
            savedCursorY = c->getY();
        }
        else
        {
            // The label reports in its own coordinates; the pointer comes back in the graph's.
            const auto p = e.getEventRelativeTo (this).getPosition();
            savedCursorX = p.x;
            savedCursorY = p.y;
        }
    }
    dragTarget = targetFor (c);
    if (dragTarget != 0 && effectManager != nullptr)
    {
        const float w = param (widthParam);
        const float lo = effectManager->getParameterMin (sieveKind, widthParam, -1, -1);
        const float hi = effectManager->getParameterMax (sieveKind, widthParam, -1, -1);
        // The balls mirror each other: ball 1 moving right or ball 2 moving left narrows the
        // width. An event counts as one step of 0.01 whatever the distance, and a step that would
        // pass a limit is dropped, not clipped.
        const bool narrower = dragTarget == 1 ? x > lastX : x < lastX;
        const bool wider = dragTarget == 1 ? x < lastX : x > lastX;
        if (narrower && w - 0.01f >= lo)
            setParam (widthParam, w - 0.01f);
        else if (wider && w + 0.01f <= hi)
            setParam (widthParam, w + 0.01f);
        showValueText();
    }
    else
        dragCentre (x, y);
    // Updated only after the edit, because the code above compares against the previous position.
    lastX = x;
    lastY = y;
    updateFromEngine();
}

void CPKSieveGraph::dragCentre (int x, int y)
{
    if (effectManager == nullptr)
        return;
    // Shift selects fine steps: 0.01 in place of 0.05 for direction and 0.025 for gain.
    double directionStep = shiftDown ? 0.01 : 0.05;
    const double gainBase = shiftDown ? 0.01 : 0.025;
    const double gain = param (gainParam), direction = param (directionParam);
    // Runs before the Alt test because it may set axisLock, and once per event because each call
    // adds to moveHistory.
    double gainStep = classifyMovement (x, y, gainBase);
    // Alt keeps the drag on the axis it first took. Until there is one, both steps are 0.
    if (altDown)
    {
        if (axisLock == 1)
            gainStep = 0.0;
        else if (axisLock == 2)
            directionStep = 0.0;
        else
            gainStep = directionStep = 0.0;
    }

    // A value that crosses the sticky point is held there for a number of drag events.
    auto sticky = [this] (double v, bool increasing, double held, double band, bool& active, int& count, int holdEvents) {
        if (shiftDown)
            return v;
        // Direction at -0.10 moving up by 0.05 gives -0.05, which lies between -0.06 and 0, so it
        // is held at 0 for this and the next six events that change x. After that, 0 + 0.05 is
        // beyond the point and no longer caught, so the value moves on.
        if (! active && ((increasing && v >= held - band && v <= held) || (! increasing && v >= held && v <= held + band)))
        {
            active = true;
            count = holdEvents;
        }
        if (active && count > 0)
        {
            v = held;
            if (--count == 0)
                active = false;
        }
        return v;
    };

    if (x != lastX)
    {
        const double lo = effectManager->getParameterMin (sieveKind, directionParam, -1, -1);
        const double hi = effectManager->getParameterMax (sieveKind, directionParam, -1, -1);
        const bool increasing = x > lastX;
        double v = increasing ? std::min (direction + directionStep, hi) : std::max (direction - directionStep, lo);
        v = sticky (v, increasing, 0.0, 0.06, directionSnapActive, directionSnapCount, 7);
        setParam (directionParam, v);
    }
    const int type = (int) param (areaParam);
    // Types outside 0 to 5 leave the gain alone. For hanging types the sense is reversed, so
    // moving down raises the gain.
    if (y != lastY && type >= 0 && type <= 5)
    {
        const double lo = effectManager->getParameterMin (sieveKind, gainParam, -1, -1);
        const double hi = effectManager->getParameterMax (sieveKind, gainParam, -1, -1);
        const bool down = y > lastY;
        const bool increasing = CPKSieveGraphShape::isHanging (type) ? down : ! down;
        double v = increasing ? std::min (gain + gainStep, hi) : std::max (gain - gainStep, lo);
        // Gain at 0.95 moving up by 0.025 gives 0.975, within 0.04 of 1.0, and is held at 1.0 for
        // six events that change y.
        v = sticky (v, increasing, 1.0, 0.04, gainSnapActive, gainSnapCount, 6);
        setParam (gainParam, v);
    }
    showValueText();
}

double CPKSieveGraph::classifyMovement (int x, int y, double gainBase)
{
    const bool horizontal = std::abs (x) != std::abs (lastX);
    const bool vertical = std::abs (y) != std::abs (lastY);
    // 0 is no change, 1 horizontal only, 2 vertical only and 3 both. Only 1 and 2 can set
    // axisLock, and the first of them stays until the drag ends.
    const int code = horizontal && vertical ? 3 : (horizontal ? 1 : (vertical ? 2 : 0));
    if (code == 1 && axisLock == 0)
        axisLock = 1;
    else if (code == 2 && axisLock == 0)
        axisLock = 2;
    moveHistory.push_back (code);
    // The first eight calls of a drag give a gain step of 0, so the ninth is the first that can
    // move it. From then on, one purely horizontal move among the last eight stops the gain again,
    // which keeps small vertical slips in a sideways drag from changing it. The size test also
    // makes end() - 8 valid.
    if (moveHistory.size() <= 8)
        return 0.0;
    const bool recentHorizontal = std::find (moveHistory.end() - 8, moveHistory.end(), 1) != moveHistory.end();
    return recentHorizontal ? 0.0 : gainBase;
}

void CPKSieveGraph::mouseUp (const juce::MouseEvent& e)
{
    axisLock = 0;
    moveHistory.clear();
    shiftDown = altDown = false;
    if (dragging)
    {
        // Unbounded movement is switched off first, so that the pointer is placed under normal
        // cursor handling.
        e.source.enableUnboundedMouseMovement (false);
        juce::Desktop::setMousePosition (localPointToGlobal (juce::Point<int> (savedCursorX, savedCursorY)));
        dragging = false;
    }
    if (dragTarget == 0)
        setCursorPicture ("MouseCursor_DragAvailable");
    else
    {
        repaintRequested = true;
        requestDeferredUpdate (0);
    }
}

void CPKSieveGraph::modifierKeysChanged (const juce::ModifierKeys& mods)
{
    // Only stored here; dragCentre reads both flags at its next event.
    shiftDown = mods.isShiftDown();
    altDown = mods.isAltDown();
}

bool CPKSieveGraph::keyPressed (const juce::KeyPress& key)
{
    // Returning false lets JUCE offer the key to the parent component. Only the four arrow keys
    // are consumed, with or without modifiers.
    if (! isEnabled() || effectManager == nullptr)
        return false;
    const bool hanging = CPKSieveGraphShape::isHanging ((int) param (areaParam));
    int index = -1;
    double sign = 0.0;
    if (key.isKeyCode (juce::KeyPress::upKey))
        index = gainParam, sign = hanging ? -1.0 : 1.0;
    else if (key.isKeyCode (juce::KeyPress::downKey))
        index = gainParam, sign = hanging ? 1.0 : -1.0;
    else if (key.isKeyCode (juce::KeyPress::rightKey))
        index = directionParam, sign = 1.0;
    else if (key.isKeyCode (juce::KeyPress::leftKey))
        index = directionParam, sign = -1.0;
    else
        return false;
    const double step = effectManager->getParameterStepSize (sieveKind, index, -1);
    const double lo = effectManager->getParameterMin (sieveKind, index, -1, -1);
    const double hi = effectManager->getParameterMax (sieveKind, index, -1, -1);
    // One engine step per press, clipped so that a press close to a limit lands on it. The curve
    // is not rebuilt here; that is left to parameterChanged.
    setParam (index, juce::jlimit (lo, hi, (double) param (index) + sign * step));
    showValueText();
    return true;
}
