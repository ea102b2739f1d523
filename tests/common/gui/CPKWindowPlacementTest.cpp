// The helper that puts a window back where the program put it when the window manager moves it as
// it takes the window: its rule fed the window manager's notices one by one, and a window on a display
// of the test's own, whose window manager the test plays (xdotool's moves, xprop's frame and state
// properties) or openbox is. Needs Xvfb, xdotool, xprop, xwininfo and openbox.
#include "common/gui/CPKModalFocus.h"
#include "common/gui/CPKWindowHelpers.h"
#include "common/gui/CPKWindowManagerNotices.h"
#include "common/gui/CPKWindowPlacement.h"
#include "common/widgets/CPKXEventReader.h"
#include "platform/X11Windows.h"
#include "tests/common/gui/OwnXServer.h"
#include "tests/common/gui/ScreenInput.h"
#include "tests/support/IgnoreXErrors.h"

#include <gtest/gtest.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace
{
using Keeps = CPKWindowPlacement::Keeps;
using Standing = CPKWindowPlacement::Standing;
using Bounds = juce::Rectangle<int>;
using Kind = CPKWindowPlacement::Notice::Kind;

struct RuleNotice
{
    Standing now;
    std::optional<Bounds> putBack;
};

struct RuleCase
{
    const char* name;
    Keeps keeps;
    std::vector<Bounds> asked; // in order: where the window showed, then the program's own places
    bool forgotten;            // hidden before the notices come
    std::vector<RuleNotice> notices;
    // The window manager's side's notices, heard in order before the toolkit's standing is looked at.
    std::vector<CPKWindowPlacement::Notice> heard = {};
};

TEST (CPKWindowPlacementRule, PutsTheWindowBackOnceWhereItWasAsked)
{
    const Bounds asked (100, 120, 400, 300);
    // The window manager put the frame where the content was asked to be.
    const auto forFrame = asked.translated (4, 27);
    const Bounds screen (0, 0, 1280, 1000);
    const Standing framed { forFrame, true, false }, frameUnknown { forFrame, false, false };
    const std::vector<RuleCase> cases {
        { "moved for its frame, then by the user", Keeps::place, { asked }, false,
          { { framed, asked }, { { { 50, 60, 400, 300 }, true, false }, std::nullopt } } },
        { "its frame's size told after the move", Keeps::place, { asked }, false,
          { { frameUnknown, std::nullopt }, { frameUnknown, std::nullopt }, { framed, asked } } },
        { "framed where it was asked, the move still to be read", Keeps::place, { asked }, false,
          { { { asked, true, false }, std::nullopt }, { framed, asked } } },
        { "placed by the window manager's own rule", Keeps::place, { asked }, false,
          { { { { 0, 0, 400, 300 }, true, false }, asked } } },
        { "held while maximised, the restore told before the state", Keeps::placeAndSize, { asked }, false,
          { { { screen, true, true }, std::nullopt }, { { forFrame, true, true }, std::nullopt }, { framed, asked } } },
        { "the program's own place meanwhile", Keeps::place, { asked, { 300, 200, 400, 300 } }, false,
          { { { { 300, 200, 400, 300 }, true, false }, std::nullopt }, { framed, Bounds (300, 200, 400, 300) } } },
        { "a resize alone leaves a kept place", Keeps::place, { asked }, false,
          { { { asked.withHeight (500), true, false }, std::nullopt } } },
        { "a resize is put back where the size is kept", Keeps::placeAndSize, { asked }, false,
          { { { asked.withHeight (500), true, false }, asked } } },
        { "a kept place keeps the size the window has now", Keeps::place, { asked }, false,
          { { { { 0, 0, 400, 500 }, true, false }, Bounds (100, 120, 400, 500) } } },
        { "never asked", Keeps::place, {}, false, { { framed, std::nullopt } } },
        // A slow program reads the window manager's placement and the user's move in one go: the
        // toolkit tells only the user's place.
        { "moved by the user, read in one go with the placement", Keeps::placeAndSize, { asked }, false,
          { { { { 37, 41, 400, 300 }, true, false }, std::nullopt } },
          { { Kind::framed, {} }, { Kind::configured, forFrame }, { Kind::mapped, {} }, { Kind::configured, { 37, 41, 400, 300 } } } },
        { "framed and placed before the helper heard, then moved by the user", Keeps::placeAndSize, { asked }, false,
          { { { { 37, 41, 400, 300 }, true, false }, std::nullopt } },
          { { Kind::mapped, {} }, { Kind::framedAndPlaced, {} }, { Kind::configured, forFrame }, { Kind::configured, { 37, 41, 400, 300 } } } },
        // A window whose place alone is kept goes where the program puts it: a busy window
        // manager's late placement looks as a user's move would.
        { "a kept place, moved after the placement, is put back", Keeps::place, { asked }, false,
          { { { { 37, 41, 400, 300 }, true, false }, asked } },
          { { Kind::mapped, {} }, { Kind::framedAndPlaced, {} }, { Kind::configured, forFrame }, { Kind::configured, { 37, 41, 400, 300 } } } },
        { "without a title bar, moved by the program alone", Keeps::place, { asked }, false,
          { { { { 37, 41, 400, 300 }, true, false, false }, asked } },
          { { Kind::framed, {} }, { Kind::configured, forFrame }, { Kind::mapped, {} }, { Kind::configured, { 37, 41, 400, 300 } } } },
        // A window manager that frames a window already mapped: its first notice after the frame is
        // its placement, however late.
        { "framed after the map, the placement's move put back", Keeps::place, { asked }, false, { { framed, asked } },
          { { Kind::mapped, {} }, { Kind::framed, {} }, { Kind::configured, forFrame } } },
        // A maximise and a resize are no moves of the user's.
        { "maximised before it was put back", Keeps::placeAndSize, { asked }, false,
          { { { screen, true, true }, std::nullopt }, { framed, asked } },
          { { Kind::framed, {} }, { Kind::configured, forFrame }, { Kind::mapped, {} }, { Kind::configured, screen }, { Kind::configured, forFrame } } },
        { "the placement's move before the map, the map's own notice", Keeps::place, { asked }, false, { { framed, asked } },
          { { Kind::framed, {} }, { Kind::configured, forFrame }, { Kind::mapped, {} }, { Kind::configured, forFrame } } },
        { "hidden before the window manager moved it", Keeps::place, { asked }, true, { { framed, std::nullopt } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CPKWindowPlacement::Rule rule (c.keeps);
        for (const auto& bounds : c.asked)
            rule.want (bounds);
        if (c.forgotten)
            rule.forget();
        for (const auto& notice : c.heard)
            rule.heard (notice);
        for (size_t i = 0; i < c.notices.size(); ++i)
        {
            SCOPED_TRACE ("notice " + std::to_string (i + 1));
            const auto back = rule.noticed (c.notices[i].now);
            EXPECT_EQ (back.has_value(), c.notices[i].putBack.has_value());
            if (back && c.notices[i].putBack)
            {
                EXPECT_EQ (*back, *c.notices[i].putBack) << back->toString();
            }
        }
        // Once put back, hidden, or never asked, the window waits for nothing more.
        const bool putBack = std::any_of (c.notices.begin(), c.notices.end(), [] (const RuleNotice& n) { return n.putBack.has_value(); });
        if (putBack || c.asked.empty() || c.forgotten)
        {
            EXPECT_FALSE (rule.isWaiting());
        }
    }
}

// A top-level window with the helper, as the program's windows have it: with a title bar of the
// system's (framed by a window manager), or without one (the floating windows). It draws itself all
// the while, as the program's main window does: the toolkit lets the picture of a window idle for
// three seconds go, and as it paints one again it puts the native window where it last knew it, which
// without a window manager to frame the window moves it by the frame's size the test told.
struct PlacedWindow : juce::DocumentWindow, private juce::Timer
{
    PlacedWindow (bool titled, std::function<bool()> held)
        : juce::DocumentWindow ("Placed", juce::Colours::darkgrey, 0, false), placement (*this, Keeps::place, std::move (held))
    {
        setUsingNativeTitleBar (titled);
        setSize (300, 200);
        // Without a title bar, as the floating windows go on the desktop: no task-bar entry, no shadow.
        if (titled)
            addToDesktop();
        else
            addToDesktop (0);
        startTimer (50);
    }
    void paint (juce::Graphics& g) override
    {
        juce::DocumentWindow::paint (g);
        ++paints;
    }
    void timerCallback() override { repaint(); }

    CPKWindowPlacement placement;
    int paints = 0;
};

struct PlacedOnADisplay : ::testing::Test
{
    static constexpr juce::Point<int> asked { 200, 150 };
    // The frame the test tells as a window manager does: left, right, top, bottom.
    static constexpr int left = 3, right = 3, top = 24, bottom = 3;

    plektra::test::OwnXServer display;
    std::unique_ptr<plektra::test::RunningWindowManager> windowManager;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
    // As in the program, which hands the toolkit the events its own requests read into Xlib's queue.
    std::unique_ptr<CPKXEventReader> reader;
    std::unique_ptr<PlacedWindow> window;

    void start (bool withWindowManager)
    {
        display.start();
        for (const char* tool : { "xdotool", "xprop", "xwininfo" })
            ASSERT_TRUE (plektra::test::hasProgram (tool)) << "scripts/deps.sh installs " << tool;
        if (withWindowManager)
        {
            windowManager = std::make_unique<plektra::test::RunningWindowManager>();
            ASSERT_TRUE (windowManager->isReady()) << "openbox did not claim the screen (scripts/deps.sh installs it)";
        }
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        ignoreXErrorsAsTheProgramDoes();
        reader = std::make_unique<CPKXEventReader>();
    }
    void TearDown() override
    {
        window.reset();
        reader.reset();
        gui.reset();
        windowManager.reset();
        display.finish();
    }

    // Made and shown at the asked place, once X shows it and it has drawn itself.
    void showWindow (bool titled, std::function<bool()> held = {})
    {
        window = std::make_unique<PlacedWindow> (titled, std::move (held));
        window->placement.placeAt (asked);
        window->setVisible (true);
        ASSERT_TRUE (until ([this] {
            const auto area = onScreen();
            return area && area->viewable && window->paints > 0;
        })) << "the window never came on the screen";
    }

    // Turns of the message loop until the condition holds, waking openbox meanwhile when it runs.
    bool until (const std::function<bool()>& condition) const { return plektra::test::settleUntil (condition, windowManager.get()); }

    std::string id() const { return plektra::test::windowOf (*window); }
    std::optional<plektra::test::WindowArea> onScreen() const { return plektra::test::windowArea (id()); }
    juce::Point<int> placeOnScreen() const
    {
        const auto area = onScreen();
        return area ? juce::Point<int> (area->x, area->y) : juce::Point<int> (-1, -1);
    }

    // The window manager's notices, played by the test through the server.
    void moveAsAWindowManager (juce::Point<int> to) const
    {
        plektra::test::runProgram ({ "xdotool", "windowmove", "--sync", id(), std::to_string (to.x), std::to_string (to.y) });
    }
    void tellFrame() const
    {
        const auto extents = std::to_string (left) + ", " + std::to_string (right) + ", " + std::to_string (top) + ", " + std::to_string (bottom);
        plektra::test::runProgram ({ "xprop", "-id", id(), "-f", "_NET_FRAME_EXTENTS", "32c", "-set", "_NET_FRAME_EXTENTS", extents });
    }
    // The state a window manager writes as it maximises the window and restores it (xprop sets one
    // atom only: the program's own writer of the state sets both).
    void tellMaximised (bool maximised) const
    {
        if (maximised)
            plektra::platform::x11::askToMaximise (std::stoul (id()));
        else
            plektra::test::runProgram ({ "xprop", "-id", id(), "-remove", "_NET_WM_STATE" });
    }
    bool saysMaximised() const { return plektra::platform::x11::isMaximised (std::stoul (id())); }

    // The toolkit has read a move to `place`, and every message posted until then has been handled,
    // the helper's look at the move among them.
    bool toolkitHasSeen (juce::Point<int> place) const
    {
        if (! until ([this, place] { return window->getPosition() == place; }))
            return false;
        auto handled = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([handled] { *handled = true; });
        return until ([handled] { return *handled; });
    }

    // Where the helper puts the window back: its frame's corner where the content was asked to be,
    // less the frame. With no window manager to put the content inside the frame, the window itself
    // stands there.
    static juce::Point<int> putBackWithoutAWindowManager() { return asked - juce::Point<int> (left, top); }
};

// Without a window manager, the test tells the frame's size before or after its move for the frame.
struct PlayedWindowManager : PlacedOnADisplay, ::testing::WithParamInterface<bool>
{
};

TEST_P (PlayedWindowManager, TheMoveForTheFrameIsPutBackOnceTheFrameIsKnownAndALaterMoveStands)
{
    const bool frameFirst = GetParam();
    start (false);
    showWindow (true);
    const auto forFrame = asked + juce::Point<int> (left, top);
    if (frameFirst)
    {
        tellFrame();
        ASSERT_TRUE (plektra::test::settleUntil ([this] { return isFramedByWindowManager (*window); }));
        ASSERT_TRUE (toolkitHasSeen (asked));
        EXPECT_TRUE (window->placement.isWaiting()) << "framed where it was asked, it waits for the move to come";
        moveAsAWindowManager (forFrame);
    }
    else
    {
        // Before the frame's size is known, putting the content back would put the frame there.
        moveAsAWindowManager (forFrame);
        ASSERT_TRUE (toolkitHasSeen (forFrame));
        EXPECT_EQ (placeOnScreen(), forFrame);
        EXPECT_TRUE (window->placement.isWaiting());
        tellFrame();
    }
    EXPECT_TRUE (plektra::test::settleUntil ([this] { return placeOnScreen() == putBackWithoutAWindowManager(); }))
        << "the window stands at " << placeOnScreen().toString();
    EXPECT_FALSE (window->placement.isWaiting());

    // Once put back, a move (the user's) stands.
    const juce::Point<int> usersPlace (400, 300);
    moveAsAWindowManager (usersPlace);
    ASSERT_TRUE (toolkitHasSeen (usersPlace));
    EXPECT_EQ (placeOnScreen(), usersPlace);
}

INSTANTIATE_TEST_SUITE_P (Orders, PlayedWindowManager, ::testing::Values (false, true),
                          [] (const ::testing::TestParamInfo<bool>& info) { return info.param ? "FrameFirst" : "MoveFirst"; });

// Maximised, as the main window may open: the restore's move waits until the state is told.
TEST_F (PlacedOnADisplay, AWindowHeldMaximisedGoesBackOnceTheStateIsCleared)
{
    start (false);
    showWindow (true, [this] { return window != nullptr && saysMaximised(); });
    tellFrame();
    tellMaximised (true);
    ASSERT_TRUE (plektra::test::settleUntil ([this] { return isFramedByWindowManager (*window) && saysMaximised(); }));
    const auto restored = asked + juce::Point<int> (left, top);
    moveAsAWindowManager (restored);
    ASSERT_TRUE (toolkitHasSeen (restored));
    EXPECT_EQ (placeOnScreen(), restored);
    EXPECT_TRUE (window->placement.isWaiting());
    tellMaximised (false);
    EXPECT_TRUE (plektra::test::settleUntil ([this] { return placeOnScreen() == putBackWithoutAWindowManager(); }))
        << "the window stands at " << placeOnScreen().toString();
    EXPECT_FALSE (window->placement.isWaiting());
}

// The notices' connection stays out of the toolkit's run loop while placed windows come and go and
// the modal boxes' watch runs: a descriptor added to or taken from that loop while a modal loop runs
// inside one of its callbacks frees a callback the outer pass still calls. The helper still hears
// the window manager's notices (the move for the frame put back).
TEST_F (PlacedOnADisplay, TheNoticesConnectionNeverJoinsTheToolkitsRunLoop)
{
    start (false);
    CPKModalFocus::watch();
    ASSERT_TRUE (CPKModalFocus::isWatching());
    auto* notices = CPKWindowManagerNotices::getWithoutOpening();
    ASSERT_NE (notices, nullptr) << "the watch opened no connection";
    EXPECT_FALSE (notices->isInToolkitLoop());
    const auto toolkits = juce::LinuxEventLoopInternal::getRegisteredFds();
    for (int showing = 0; showing < 2; ++showing)
    {
        showWindow (true);
        EXPECT_EQ (juce::LinuxEventLoopInternal::getRegisteredFds(), toolkits) << "showing " << showing;
        EXPECT_FALSE (notices->isInToolkitLoop());
        tellFrame();
        moveAsAWindowManager (asked + juce::Point<int> (left, top));
        EXPECT_TRUE (until ([this] { return ! window->placement.isWaiting() && placeOnScreen() == putBackWithoutAWindowManager(); }))
            << "showing " << showing << ": the window stands at " << placeOnScreen().toString();
        window.reset();
        EXPECT_EQ (juce::LinuxEventLoopInternal::getRegisteredFds(), toolkits) << "showing " << showing;
    }
    EXPECT_EQ (CPKWindowManagerNotices::getWithoutOpening(), notices) << "the connection was made again";
}

// Under openbox: the window framed, placed, moved by the user and shown again stands where it was put.
struct UnderOpenbox : PlacedOnADisplay, ::testing::WithParamInterface<bool>
{
    // The user drags the window by its title bar, which openbox draws above the content, until
    // openbox has moved it; whether it did.
    bool dragByTheTitleBar (juce::Point<int> by)
    {
        const auto from = placeOnScreen();
        const auto grip = from + juce::Point<int> (window->getWidth() / 2, -6);
        plektra::test::pointerTo (grip);
        plektra::test::runXInput ({ "xdotool", "mousedown", "1" });
        for (const auto step : { by / 2, by })
            plektra::test::pointerTo (grip + step);
        const bool moved = until ([this, from] { return placeOnScreen() != from; });
        plektra::test::runXInput ({ "xdotool", "mouseup", "1" });
        return moved;
    }
};

TEST_P (UnderOpenbox, TheWindowStandsWhereItWasPutAndAgainWhenShownAgain)
{
    const bool titled = GetParam();
    start (true);
    showWindow (titled);
    // openbox puts a titled window's frame where its content was asked to be, and the helper puts
    // the content back once openbox has told the frame's size; the wait of one without a title bar
    // lasts while it shows, for a move of openbox's own.
    EXPECT_TRUE (until ([this, titled] { return placeOnScreen() == asked && (! titled || ! window->placement.isWaiting()); }))
        << "at " << placeOnScreen().toString();
    auto place = asked;
    if (titled)
    {
        // The user's move stands.
        ASSERT_TRUE (dragByTheTitleBar ({ 150, 100 })) << "openbox did not move the window";
        ASSERT_TRUE (until ([this] { return placeOnScreen() != asked && window->getPosition() == placeOnScreen(); }))
            << placeOnScreen().toString() << " / " << window->getPosition().toString();
        place = placeOnScreen();
        ASSERT_TRUE (toolkitHasSeen (place));
        EXPECT_EQ (placeOnScreen(), place);
    }
    window->setVisible (false);
    ASSERT_TRUE (until ([this] { return onScreen() && ! onScreen()->viewable; }));
    window->setVisible (true);
    EXPECT_TRUE (until ([this, place] { return onScreen() && onScreen()->viewable && placeOnScreen() == place; }))
        << "shown again at " << placeOnScreen().toString();
}

INSTANTIATE_TEST_SUITE_P (Frames, UnderOpenbox, ::testing::Values (true, false),
                          [] (const ::testing::TestParamInfo<bool>& info) { return info.param ? "TitleBar" : "NoTitleBar"; });
} // namespace
