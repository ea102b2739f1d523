/*
 * Finds the main window and the monitors, places and drags floating windows, answers the layout
 * questions and puts skin pictures on controls. The layout tests gather the live main window
 * height, the stored bounds and the first monitor's height, and leave the decision to the decide
 * functions. Apart from the monitor height override these functions keep no state; a drag's state
 * lives in its CPKWindowDrag.
 */
#include "common/gui/CPKWindowHelpers.h"

#include "common/app/CPKPreferences.h"
#include "common/app/CPKTextHelpers.h"
#include "common/widgets/CPKImageManager.h"
#include "common/widgets/CPKKnob.h"
#include "common/widgets/CPKSlider.h"
#include "common/widgets/CPKTextButton.h"
#include "marlow_juce/common/CMBXResource.h"
#include "platform/X11Windows.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
// Replaces the height alone, and only in firstMonitor: widths and the sums over all displays stay
// real.
std::optional<int> firstMonitorHeightOverride;

juce::Rectangle<int> firstMonitor()
{
    const auto& displays = juce::Desktop::getInstance().getDisplays().displays;
    // Without displays the area is empty, so its height of 0 makes isSmallDisplay true.
    auto area = displays.isEmpty() ? juce::Rectangle<int>() : displays.getReference (0).totalArea;
    if (firstMonitorHeightOverride)
        area.setHeight (*firstMonitorHeightOverride);
    return area;
}

// An empty result tells "no main window yet" apart from a window of some height.
std::optional<int> liveMainWindowHeight()
{
    if (auto* w = findMainWindow())
        return w->getHeight();
    return std::nullopt;
}

juce::String storedBounds()
{
    auto* prefs = CPKPreferences::instance();
    return prefs != nullptr ? prefs->getStringValue ("Window", "Settings", "PosAndSize", {}) : juce::String();
}
} // namespace

juce::Component* findMainWindow()
{
    // The mark is no component, so the cast goes across from the window to its other base: the
    // main window's class must derive from both.
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* w = juce::TopLevelWindow::getTopLevelWindow (i); dynamic_cast<CPKMainWindowMark*> (w) != nullptr)
            return w;
    return nullptr;
}

void keepAboveMainWindow (juce::Component& w)
{
    auto* main = findMainWindow();
    // Without a marked main window, the first other document window on the desktop serves as
    // owner. `w` itself is skipped, since a window cannot be its own owner.
    if (main == nullptr)
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents() && main == nullptr; ++i)
            if (auto* c = juce::Desktop::getInstance().getComponent (i); c != &w && dynamic_cast<juce::DocumentWindow*> (c) != nullptr)
                main = c;
    plektra::platform::x11::keepAboveOwnerOnly ((unsigned long) (juce::pointer_sized_uint) w.getWindowHandle(),
                                                (unsigned long) (juce::pointer_sized_uint) (main != nullptr ? main->getWindowHandle() : nullptr));
}

bool isFramedByWindowManager (juce::Component& window)
{
    auto* peer = window.getPeer();
    if (peer == nullptr)
        return false;
    const auto frame = peer->getFrameSizeIfPresent();
    // A frame size that is known but zero on all sides counts as unframed, just like one not yet
    // told.
    return frame && ((*frame).getTopAndBottom() != 0 || (*frame).getLeftAndRight() != 0);
}

std::optional<juce::Point<int>> pointerMovedSincePress (const juce::MouseEvent& e)
{
    const auto pointer = juce::Desktop::getMousePosition();
    // The total area is tested, not the user area, so a pointer over a desktop panel still counts.
    // A press at (300, 200) and a pointer at (340, 190) give (40, -10).
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        if (display.totalArea.contains (pointer))
            return pointer - e.getMouseDownScreenPosition();
    return std::nullopt;
}

std::optional<CPKWindowDrag::Step> CPKWindowDrag::dragged (const juce::MouseEvent& e, const std::function<juce::Point<int>()>& start)
{
    // Asked once per drag, even if the pointer cannot be read this time: later steps are all
    // measured from this same origin, not from the last step.
    if (! origin)
        origin = start();
    const auto moved = pointerMovedSincePress (e);
    if (! moved)
        return std::nullopt;
    return Step { *origin, *moved };
}

std::optional<CPKWindowDrag::Step> CPKWindowDrag::released (const juce::MouseEvent& e)
{
    if (! origin)
        return std::nullopt;
    // The empty function is never called, because `origin` is set here. Resetting it must come
    // after this call, and happens even without a step, so that the next drag asks for a new
    // start.
    const auto step = dragged (e, {});
    origin.reset();
    return step;
}

juce::Rectangle<int> screenAreaFor (juce::Rectangle<int> bounds)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (bounds);
    return display != nullptr ? display->userArea : juce::Rectangle<int>();
}

juce::Rectangle<int> pullOntoScreen (juce::Rectangle<int> bounds, juce::Rectangle<int> screen)
{
    if (screen.isEmpty())
        return bounds;
    // The right and bottom limits come first, the left and top ones last, so the latter win. On a
    // screen from 0 to 1920, a 400 wide window at x = 1800 moves to 1520; a 2000 wide one gets -80
    // here, then 0.
    int x = std::min (bounds.getX(), screen.getRight() - bounds.getWidth());
    int y = std::min (bounds.getY(), screen.getBottom() - bounds.getHeight());
    return bounds.withPosition (std::max (x, screen.getX()), std::max (y, screen.getY()));
}

juce::Rectangle<int> placeFloatingWindow (juce::Rectangle<int> wanted, juce::Rectangle<int> screen,
                                          const juce::Array<juce::Rectangle<int>>& earlier, juce::Rectangle<int> avoid)
{
    constexpr int band = 24;
    const int w = wanted.getWidth(), h = wanted.getHeight();
    // The places worth trying: the wanted one, and beside each earlier window and the screen's edges.
    juce::Array<int> xs { wanted.getX(), screen.getX(), screen.getRight() - w };
    juce::Array<int> ys { wanted.getY(), screen.getY(), screen.getBottom() - h, avoid.getBottom() };
    for (const auto& e : earlier)
    {
        // In order: left edges aligned, to the right of it, to the left of it, right edges
        // aligned. The rows below work likewise, plus one just under the title band, which leaves
        // that band visible when windows must overlap.
        xs.addArray (juce::Array<int> { e.getX(), e.getRight(), e.getX() - w, e.getRight() - w });
        ys.addArray (juce::Array<int> { e.getY(), e.getBottom(), e.getY() - h, e.getBottom() - h, e.getY() + band });
    }
    // Multiplied in 64 bits; rectangles that do not meet give 0.
    auto area = [] (juce::Rectangle<int> a, juce::Rectangle<int> b) { return (juce::int64) a.getIntersection (b).getWidth() * a.getIntersection (b).getHeight(); };
    juce::Rectangle<int> best = pullOntoScreen (wanted, screen);
    // Negative means nothing has been tried yet, as real costs are never below 0.
    double bestCost = -1.0;
    // For a 1000 x 800 screen, an empty `avoid`, and a wanted 200 x 150 window at (100, 100)
    // exactly over an earlier one: staying covers the band, (100, 124) still overlaps, (300, 100)
    // costs 200 and (100, 250) costs 150, so it opens right below.
    for (int x : xs)
        for (int y : ys)
        {
            // Pulled onto the screen before it is costed, so overlap and distance are those of the
            // place really used.
            const auto r = pullOntoScreen ({ x, y, w, h }, screen);
            juce::int64 bands = 0, covered = 0;
            for (const auto& e : earlier)
            {
                bands += area (r, e.withHeight (band));
                covered += area (r, e);
            }
            const auto dx = (double) (r.getX() - wanted.getX()), dy = (double) (r.getY() - wanted.getY());
            // A covered title band costs most, then any overlap with an earlier window, then the bars,
            // then the distance from the wanted place.
            const double cost = 1.0e12 * (double) bands + 1.0e6 * (double) covered + 1.0e3 * (double) area (r, avoid)
                              + std::sqrt (dx * dx + dy * dy);
            // Strictly less: on a tie the place tried first stays, and the wanted place is tried
            // first.
            if (bestCost < 0.0 || cost < bestCost)
            {
                bestCost = cost;
                best = r;
            }
        }
    return best;
}

// 649 is small, 650 is not.
bool isSmallDisplay() { return firstMonitor().getHeight() < 650; }

void overrideFirstMonitorHeight (std::optional<int> height) { firstMonitorHeightOverride = height; }

bool isCompactSidePaneLayout()
{
    return decideCompactSidePaneLayout (liveMainWindowHeight(), storedBounds(), firstMonitor().getHeight());
}

bool isShortMainWindow() { return decideShortMainWindow (liveMainWindowHeight(), storedBounds()); }

int getMainDisplayWidth() { return firstMonitor().getWidth(); }

int getTotalDisplayHeight()
{
    // A plain sum, whatever the arrangement: two 1080 high monitors side by side give 2160.
    int sum = 0;
    for (auto& d : juce::Desktop::getInstance().getDisplays().displays)
        sum += d.totalArea.getHeight();
    return sum;
}

int getTotalDisplayWidth()
{
    int sum = 0;
    for (auto& d : juce::Desktop::getInstance().getDisplays().displays)
        sum += d.totalArea.getWidth();
    return sum;
}

juce::Component* getRightmostComponent (juce::Component* a, juce::Component* b)
{
    if (a == nullptr)
        return b;
    if (b == nullptr)
        return a;
    // Equal positions give `a`. Each x is relative to the component's own parent, so the
    // comparison means something only for components sharing one.
    return b->getX() > a->getX() ? b : a;
}

void setComponentWantsFocus (juce::Component* c, bool flag)
{
    if (c == nullptr)
        return;
    c->setWantsKeyboardFocus (flag);
    c->setMouseClickGrabsKeyboardFocus (flag);
}

int getColumnJustification (const juce::String& type)
{
    // The match is case-sensitive: "time" gets 33.
    return (type == "Time" || type == "Int" || type == "Float") ? 34 : 33;
}

void applyImageToControl (juce::Component* component, int imageGroup, const juce::String& imageName, int count)
{
    auto* images = CPKImageManager::instance();
    if (component == nullptr || images == nullptr)
        return;
    auto* picture = images->getImage (imageGroup, imageName);
    if (picture == nullptr)
        return;
    if (auto* button = dynamic_cast<CPKTextButton*> (component))
        button->setButtonImage (picture, count);
    else if (auto* knob = dynamic_cast<CPKKnob*> (component))
        knob->setKnobImage (picture, count);
}

void applySliderImages (juce::Component* component, const juce::Array<int>& imageGroups, const juce::StringArray& imageNames)
{
    auto* images = CPKImageManager::instance();
    // The sizes are checked before the loop indexes both lists.
    if (images == nullptr || imageGroups.size() != 3 || imageNames.size() != 3)
        return;
    juce::Image* pictures[3] {};
    for (int i = 0; i < 3; ++i)
        pictures[i] = images->getImage (imageGroups[i], imageNames[i]);
    // A null component also ends up as a null slider here, so it needs no test of its own.
    auto* slider = dynamic_cast<CPKSlider*> (component);
    if (slider == nullptr || pictures[0] == nullptr || pictures[1] == nullptr || pictures[2] == nullptr)
        return;
    // The lists name background, thumb and level picture in that order.
    slider->setSliderImages (pictures[1], pictures[0], pictures[2]);
}

juce::Image* loadImageNamedByAttribute (const juce::XmlElement* element, const juce::String& attributeName)
{
    if (element == nullptr)
        return nullptr;
    const auto name = element->getStringAttribute (attributeName);
    if (name.isEmpty())
        return nullptr;
    auto* resources = CMBXResource::instance();
    if (resources == nullptr)
        return nullptr;
    auto image = resources->loadImage (name, "png");
    // The caller owns the returned image and must delete it.
    return image.isValid() ? new juce::Image (image) : nullptr;
}
