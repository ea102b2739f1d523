// X events that a request of the toolkit's read into Xlib's queue outside its own reader: handed on
// by the reader, without the server sending anything more.
// Google Test first: the X headers' macros (None, Bool, Status) would rewrite its names.
#include <gtest/gtest.h>

#include <functional>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "common/widgets/CPKXEventReader.h"
#include "tests/support/IgnoreXErrors.h"
#include "tests/support/TestSupport.h"

namespace
{
struct Clickable : juce::Component
{
    int presses = 0;
    int releases = 0;
    void mouseDown (const juce::MouseEvent&) override { ++presses; }
    void mouseUp (const juce::MouseEvent&) override { ++releases; }
};

struct QueuedEvents : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    Clickable window;

    void SetUp() override
    {
        ignoreXErrorsAsTheProgramDoes();
        window.setBounds (120, 140, 200, 100);
        window.addToDesktop (0);
        window.setVisible (true);
        ASSERT_TRUE (until ([this] { return window.isShowing(); }));
    }
    void TearDown() override { window.removeFromDesktop(); }

    // Waits with the message loop turning.
    static bool until (const std::function<bool()>& condition)
    {
        return plektra::test::waitUntil (condition, plektra::test::waitSeconds,
                                         [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (10); });
    }

    // A click on the window, sent through the server, and then a round trip (XSync) as the toolkit
    // makes them from its timers: the click comes back before the reply and is read with it into
    // Xlib's queue, and the socket holds nothing more. How many events Xlib's queue holds after it.
    int queueClick()
    {
        auto* display = juce::XWindowSystem::getInstance()->getDisplay();
        auto* x = juce::X11Symbols::getInstance();
        const auto w = (Window) (juce::pointer_sized_uint) window.getWindowHandle();
        juce::XWindowSystemUtilities::ScopedXLock lock;
        for (const int type : { ButtonPress, ButtonRelease })
        {
            XEvent e {};
            e.xbutton.type = type;
            e.xbutton.display = display;
            e.xbutton.window = w;
            e.xbutton.root = DefaultRootWindow (display);
            e.xbutton.x = 20;
            e.xbutton.y = 30;
            e.xbutton.x_root = 140;
            e.xbutton.y_root = 170;
            e.xbutton.button = Button1;
            e.xbutton.same_screen = True;
            // No event mask: the event goes to the client that made the window, this one.
            x->xSendEvent (display, w, False, 0, &e);
        }
        x->xSync (display, False);
        return x->xEventsQueued (display, QueuedAlready);
    }
};

TEST_F (QueuedEvents, AClickReadWithAReplyReachesTheWindowWhenTheReaderLooks)
{
    ASSERT_GE (queueClick(), 2) << "the round trip left the click in the socket, not in Xlib's queue";
    EXPECT_EQ (window.presses, 0);
    // Handed on at once, in the call: nothing came from the server that would wake the toolkit.
    EXPECT_TRUE (CPKXEventReader::readQueuedEvents());
    EXPECT_EQ (window.presses, 1);
    EXPECT_EQ (window.releases, 1);
    // Nothing is left for the next look.
    EXPECT_FALSE (CPKXEventReader::readQueuedEvents());
}

TEST_F (QueuedEvents, WhileAReaderLivesTheMessageLoopHandsQueuedClicksOn)
{
    CPKXEventReader reader;
    for (int click = 1; click <= 3; ++click)
    {
        SCOPED_TRACE (click);
        ASSERT_GE (queueClick(), 2);
        EXPECT_TRUE (until ([&] { return window.releases == click; }));
        EXPECT_EQ (window.presses, click);
    }
}
} // namespace
